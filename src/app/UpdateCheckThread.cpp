#include "app/UpdateCheckThread.h"

#include <system_error>

#include "update/UpdateCheck.h"

namespace dp::app {

void UpdateCheckThread::Start(const std::string& versionHost, UpdateView& view) {
    if (m_thread.joinable())
        return;
    try {
        m_thread =
            std::thread([this, versionHost, &view] { UpdateCheck(versionHost, view, m_cancel); });
    } catch (const std::system_error&) {
        // No thread: the status bar keeps its empty part.
    }
}

void UpdateCheckThread::Close() {
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace dp::app
