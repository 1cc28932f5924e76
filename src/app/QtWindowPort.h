#pragma once
// The window as the core's listener: the press runner's events and the
// update check's outcome reach the window here. Calls from the UI thread act
// at once; a message or a status-bar access from another thread is carried
// out on the UI thread while the caller waits, and a state change is posted
// (the window reads the runner's state when it shows it). After Shutdown()
// every call returns at once with an empty value and message boxes answer
// Cancel, so no worker can hold up the exit.
#include <QPointer>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/ItemTableModel.h"
#include "press/PressListener.h"
#include "update/UpdateCheck.h"

namespace dp::app {

class MainWindow;

class QtWindowPort final : public PressListener,
                           public UpdateView,
                           public std::enable_shared_from_this<QtWindowPort> {
  public:
    // Made on the UI thread, by make_shared.
    QtWindowPort();

    void Attach(MainWindow* window);  // UI thread
    void Shutdown();                  // UI thread; releases every waiting caller
    bool IsShutDown() const { return m_closed.load(); }

    // Lives as long as the window's item table, so the table never reports
    // to a listener that is gone.
    ItemTableRelay& TableRelay() { return m_relay; }

    // A message box that blocks only the calling thread; the window stays usable.
    int ShowMessage(const std::string& text, const std::string& title, int buttons) override;

    // PressListener
    void PressStarted(uint64_t serial, const CollectRequest& request,
                      const std::vector<RowId>& rows) override;
    void Completed(const PressOutcome& outcome) override;
    void StateChanged(PressState state) override;

    // UpdateView: status-bar part 1 read now, part 3 written.
    std::string RunningVersionText() override;
    void ShowNewestVersion(const std::string& text) override;
    void OpenUrl(const std::string& url) override;
    void ShowRuleInUse() override;

  private:
    using Done = std::function<void()>;
    struct CallState {
        bool done = false;  // guarded by m_mutex
    };

    bool OnUiThread() const { return QThread::currentThread() == m_uiThread; }
    // From a worker: runs `task` on the UI thread and waits until it calls
    // done. False when the window went away first; then nothing may be read
    // from what the task would have written.
    bool RunOnUi(std::function<void(MainWindow&, Done)> task);
    void Finish(CallState& call);

    template <class R>
    R Call(const std::function<R(MainWindow&)>& fn);
    void CallVoid(const std::function<void(MainWindow&)>& fn);

    QThread* m_uiThread;
    QPointer<MainWindow> m_window;  // read on the UI thread only
    ItemTableRelay m_relay;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QObject* m_context = nullptr;  // guarded by m_mutex; null once shut down
    std::atomic<bool> m_closed{false};
};

}  // namespace dp::app
