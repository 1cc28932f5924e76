#pragma once
// The update check on a thread of its own, cancelled and joined at the
// window's close; nothing else waits for it.
#include <string>
#include <thread>

#include "net/CancelToken.h"

namespace dp {
class UnreadPageService;
class UpdateView;
}  // namespace dp

namespace dp::app {

class UpdateCheckThread {
  public:
    UpdateCheckThread() = default;
    UpdateCheckThread(const UpdateCheckThread&) = delete;
    UpdateCheckThread& operator=(const UpdateCheckThread&) = delete;
    ~UpdateCheckThread() { Close(); }

    // Starts the check once, then the page rules' update through `rules`
    // (nullptr: none); without a thread the status bar keeps its empty part.
    void Start(const std::string& versionHost, UpdateView& view,
               UnreadPageService* rules = nullptr);
    // Cancels the check; Close() then waits for its thread.
    void Cancel() { m_cancel.Cancel(); }
    void Close();

  private:
    CancelToken m_cancel;
    std::thread m_thread;
};

}  // namespace dp::app
