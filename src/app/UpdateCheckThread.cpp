#include "app/UpdateCheckThread.h"

#include <system_error>

#include "update/UnreadPageService.h"
#include "update/UpdateCheck.h"

namespace dp::app {

void UpdateCheckThread::Start(const std::string& versionHost, UpdateView& view,
                              UnreadPageService* rules) {
    if (m_thread.joinable())
        return;
    try {
        m_thread = std::thread([this, versionHost, &view, rules] {
            UpdateCheck(versionHost, view, m_cancel);
            // The rules' update shares the page jobs' pause: a page that
            // meets a changed page meanwhile asks once with it.
            if (rules != nullptr && !m_cancel.Cancelled()) {
                rules->Update(m_cancel);
                if (!m_cancel.Cancelled())
                    view.ShowRuleInUse();
            }
        });
    } catch (const std::system_error&) {
        // No thread: the status bar keeps its empty part.
    }
}

void UpdateCheckThread::Close() {
    if (m_thread.joinable())
        m_thread.join();
}

}  // namespace dp::app
