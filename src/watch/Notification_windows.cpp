// windows.h before shellapi.h, which needs its types.
#include <windows.h>

#include <shellapi.h>

#include "text/PathText.h"
#include "watch/Notification.h"

namespace dp {

OpenFile DesktopOpener() {
    return [](const std::string& path) {
        ShellExecuteW(nullptr, L"open", PathFromUtf8(path).c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
    };
}

NotificationOutcome NotifyRun(const RunNotification&, std::chrono::milliseconds, const OpenFile&) {
    // The tray's balloon needs a window of the process to belong to; the
    // command has none yet, so the report's path on the console and the
    // window's line at its next start say what was found.
    NotificationOutcome outcome;
    outcome.error = "the system tray's notification is not built for the command yet";
    return outcome;
}

}  // namespace dp
