/*
 * Carries the core's calls to the window across threads. A call made on the UI thread reaches the
 * window at once. A worker's call is queued onto the window's thread through RunOnUi, and the
 * worker sleeps on m_wake until the task calls its Done or Shutdown releases it. m_mutex guards
 * m_context and each call's done flag, while m_window is read on the UI thread only.
 */
#include "app/QtWindowPort.h"

#include <QUrl>

#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/QtText.h"

namespace dp::app {

// The constructing thread must be the UI thread, since OnUiThread compares every later caller with
// it.
QtWindowPort::QtWindowPort() : m_uiThread(QThread::currentThread()) {}

void QtWindowPort::Attach(MainWindow* window) {
    // Set outside the lock because only the UI thread reads m_window; m_context, which workers
    // read, is set only if Shutdown has not run yet.
    m_window = window;
    std::lock_guard lock(m_mutex);
    if (!m_closed)
        m_context = window;
}

void QtWindowPort::Shutdown() {
    {
        std::lock_guard lock(m_mutex);
        // Closing under the lock means a RunOnUi holding it either posts before the close or sees
        // it; notify_all then wakes every waiter.
        m_closed = true;
        m_context = nullptr;
    }
    m_wake.notify_all();
}

void QtWindowPort::Finish(CallState& call) {
    {
        std::lock_guard lock(m_mutex);
        // Written under the mutex so a waiter cannot test the predicate between this write and the
        // notify and then sleep for good.
        call.done = true;
    }
    m_wake.notify_all();
}

bool QtWindowPort::RunOnUi(std::function<void(MainWindow&, Done)> task) {
    // Shared, so the flag outlives this frame when shutdown releases the worker before the posted
    // lambda runs.
    auto call = std::make_shared<CallState>();
    std::unique_lock lock(m_mutex);
    if (m_closed || !m_context)
        return false;
    std::weak_ptr<QtWindowPort> weak = weak_from_this();
    // Posting under the lock: Shutdown() cannot clear the context, and so the
    // window cannot go away, while the call is being queued.
    QMetaObject::invokeMethod(
        m_context,
        [weak, call, task = std::move(task)] {
            auto self = weak.lock();
            if (!self)
                return;
            Done done = [weak, call] {
                if (auto port = weak.lock())
                    port->Finish(*call);
            };
            MainWindow* window = self->m_window.data();
            // A missing window or a shutdown still finishes the call so the worker wakes; its
            // result then stays at the default.
            if (!window || self->IsShutDown()) {
                done();
                return;
            }
            task(*window, std::move(done));
        },
        Qt::QueuedConnection);
    // The wait releases the mutex while asleep, which lets Finish and Shutdown take it.
    m_wake.wait(lock, [&] { return call->done || m_closed.load(); });
    return call->done;
}

template <class R>
R QtWindowPort::Call(const std::function<R(MainWindow&)>& fn) {
    if (IsShutDown())
        return R{};
    // On the UI thread, posting and waiting would block the very event loop that has to run the
    // task.
    if (OnUiThread()) {
        MainWindow* window = m_window.data();
        return window ? fn(*window) : R{};
    }
    // Shared storage, because the lambda may still run after a shutdown has released this caller,
    // which then returns R{} without reading it.
    auto result = std::make_shared<R>();
    const bool done = RunOnUi([fn, result](MainWindow& window, Done finished) {
        *result = fn(window);
        finished();
    });
    return done ? *result : R{};
}

void QtWindowPort::CallVoid(const std::function<void(MainWindow&)>& fn) {
    if (IsShutDown())
        return;
    if (OnUiThread()) {
        if (MainWindow* window = m_window.data())
            fn(*window);
        return;
    }
    RunOnUi([fn](MainWindow& window, Done finished) {
        fn(window);
        finished();
    });
}

void QtWindowPort::PressStarted(uint64_t serial, const CollectRequest& request,
                                const std::vector<RowId>& rows) {
    // Press() runs on the UI thread.
    if (IsShutDown() || !OnUiThread())
        return;
    if (MainWindow* window = m_window.data())
        window->OnPressStarted(serial, request, rows);
}

void QtWindowPort::Completed(const PressOutcome& outcome) {
    ShowMessage(outcome.message, "信息：", kMessageOk);
}

void QtWindowPort::StateChanged(PressState state) {
    if (IsShutDown())
        return;
    if (OnUiThread()) {
        if (MainWindow* window = m_window.data())
            window->ShowState(state);
        return;
    }
    // Posted, never waited for: the runner tells this under its state lock.
    std::lock_guard lock(m_mutex);
    // Tested under the lock Shutdown takes, so the context cannot be cleared between this check
    // and the post.
    if (m_closed || !m_context)
        return;
    std::weak_ptr<QtWindowPort> weak = weak_from_this();
    QMetaObject::invokeMethod(
        m_context,
        [weak, state] {
            auto self = weak.lock();
            // A shutdown may fall between posting and delivery, so it is tested again here.
            if (!self || self->IsShutDown())
                return;
            if (MainWindow* window = self->m_window.data())
                window->ShowState(state);
        },
        Qt::QueuedConnection);
}

int QtWindowPort::ShowMessage(const std::string& text, const std::string& title, int buttons) {
    const MessageRequest request{FromUtf8(text), FromUtf8(title), buttons};
    if (IsShutDown())
        return kMessageResultCancel;
    if (OnUiThread()) {
        MainWindow* window = m_window.data();
        if (!window)
            return kMessageResultCancel;
        const int result = window->GetDialogs().Message(request);
        return IsShutDown() ? kMessageResultCancel : result;
    }
    // OpenMessage returns before the seller answers; the callback stores the answer and only then
    // calls finished, so the worker waits for the answer itself.
    auto result = std::make_shared<int>(kMessageResultCancel);
    const bool done = RunOnUi([request, result](MainWindow& w, Done finished) {
        w.GetDialogs().OpenMessage(request, [result, finished](int answer) {
            *result = answer;
            finished();
        });
    });
    return done && !IsShutDown() ? *result : kMessageResultCancel;
}

std::string QtWindowPort::RunningVersionText() {
    return Call<std::string>(
        [](MainWindow& w) { return ToUtf8(w.StatusText(kStatusRunningVersion)); });
}

void QtWindowPort::ShowNewestVersion(const std::string& text) {
    const QString value = FromUtf8(text);
    CallVoid([value](MainWindow& w) { w.SetStatusText(kStatusNewestVersion, value); });
}

void QtWindowPort::OpenUrl(const std::string& url) {
    const QUrl address(FromUtf8(url));
    CallVoid([address](MainWindow& w) { w.GetDialogs().OpenUrl(address); });
}

void QtWindowPort::ShowRuleInUse() {
    CallVoid([](MainWindow& w) { w.ShowRuleInUse(); });
}

}  // namespace dp::app
