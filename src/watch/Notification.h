#pragma once
// The desktop notification after a watch run with something to act on, one
// side per platform: org.freedesktop.Notifications over the session's D-Bus
// (Notification_posix.cpp, with libsystemd's sd-bus: a plain C client that
// needs no event loop of a toolkit in a command without a window), the
// system tray's balloon on Windows (Notification_windows.cpp).
#include <chrono>
#include <functional>
#include <string>

namespace dp {

struct RunNotification {
    std::string summary;  // UTF-8
    std::string body;
    std::string reportPath;  // opened by a click on the notification
};

struct NotificationOutcome {
    bool shown = false;
    bool clicked = false;  // the report was opened
    std::string error;     // why it was not shown (the bus's words), UTF-8
};

// Opens a file with the desktop's program for it.
using OpenFile = std::function<void(const std::string& path)>;
OpenFile DesktopOpener();

// Shows the notification; then, for up to `waitForClick`, waits for its
// click (which opens the report through `open`) or its closing. A zero wait
// shows it without a click action.
NotificationOutcome NotifyRun(const RunNotification& notification,
                              std::chrono::milliseconds waitForClick, const OpenFile& open);

}  // namespace dp
