#pragma once
// What the window, the page jobs, the lookups and the update check share for
// the life of the program. Threads hold it by shared_ptr, so it outlives every
// one of them; `closing` tells them the window is going away.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "model/Endpoints.h"
#include "model/ItemTable.h"
#include "model/WindowPort.h"
#include "model/WorkProgress.h"
#include "model/WorkTracker.h"
#include "net/CancelToken.h"

namespace dp {

// State that a layer above the model keeps per session (the lookups keep
// their worker pool and the rows in flight there).
class SessionPart {
  public:
    virtual ~SessionPart() = default;
};

class Session {
  public:
    explicit Session(std::shared_ptr<WindowPort> window, Endpoints endpoints = {})
        : m_window(std::move(window)), m_endpoints(std::move(endpoints)) {}
    ~Session();

    ItemTable& Table() { return m_table; }
    WindowPort& Window() { return *m_window; }
    const Endpoints& Urls() const { return m_endpoints; }

    bool Closing() const { return m_closing.load(); }
    // Marks the session as closing, wakes every SleepFor and cancels every
    // request of the session.
    void BeginClosing();

    // Cancellation of the session's requests. The close token ends at close
    // (the update check carries it). The work token is shared by the presses
    // and their lookups: a stop cancels it and puts a fresh one in its place
    // for later presses; the close cancels it for good.
    const CancelToken& CloseToken() const { return m_closeToken; }
    std::shared_ptr<CancelToken> WorkToken() const;
    // The stop button: ends the running presses and lookups promptly; rows
    // written so far stay. Their completion then sets "已结束" without a
    // message. False when nothing runs (or the session is closing).
    bool StopWork();

    // The hand-over from a press's last page job to the lookups: raises the
    // feedback event of 标签1 with the argument 1 while HandOverToken() gives
    // the press's token, so the lookups belong to the press's work. One
    // hand-over at a time. The UI thread itself passes mayWait false: it must
    // not wait for a worker that waits for it; should another hand-over be
    // in progress, its handler runs with that hand-over's token.
    void RaiseHandOver(const std::shared_ptr<CancelToken>& token, bool mayWait = true);
    // The token of the hand-over in progress; the work token outside one.
    std::shared_ptr<CancelToken> HandOverToken() const;
    // Sleeps up to `duration`; returns false at once when closing.
    bool SleepFor(std::chrono::milliseconds duration);

    // Background threads of the session register here so the window can wait
    // for them at close.
    class ThreadScope {
      public:
        explicit ThreadScope(Session& s) : m_session(s) { ++m_session.m_liveThreads; }
        ~ThreadScope() { m_session.ThreadEnded(); }
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

      private:
        Session& m_session;
    };
    int LiveThreads() const { return m_liveThreads.load(); }
    // Waits until no registered thread runs; false on time-out.
    bool WaitForThreads(std::chrono::milliseconds timeout);

    // Page jobs and lookups still outstanding, across every press.
    WorkTracker& Work() { return m_work; }
    // How far the running work has come (the progress line).
    WorkProgress& Progress() { return m_progress; }
    // Ends one unit of work. When it was the last outstanding one, announces
    // completion on the calling thread: the message ("数据采集完毕!", the
    // no-item message when pages were only empty, or the names of blocked or
    // changed pages and blocked lookup sources with what to do; see
    // CompletionMessage) blocks only this thread; after it is closed 标签1
    // reads "已结束", unless a press started meanwhile (that press announces
    // its own completion). Nothing is shown once closing. The figures per
    // outcome stay readable through Work().Completed() until the next press.
    void EndWork();
    // The announcement of EndWork for a release already made (does nothing
    // unless it was the last), for a caller that must not block itself.
    void AnnounceCompletion(const WorkTracker::Release& release);
    // EndWork for a caller that must not block itself (the UI thread): the
    // announcement, when this was the last unit, runs on a thread of its own.
    static void EndWorkAway(const std::shared_ptr<Session>& session);
    // The texts of the announcement (GBK).
    static std::string CompletionText();
    static std::string NoItemsText();

    // The seller's login cookie (the Cookie header's value, GBK), held in
    // memory only; "" for none. Any thread.
    void SetLoginCookie(std::string cookie);
    std::string LoginCookie() const;
    // The cookie for a request to `url`: the login cookie where it may go
    // (LoginCookieMayGo with the search host), else "".
    std::string LoginCookieFor(const std::string& url) const;

    // The serial of a new press of the collect button: 1, 2, 3, ... for the
    // life of the session.
    uint64_t NextPressSerial() { return ++m_pressSerial; }

    // The lookups' state of this session, made by `make` on first use.
    SessionPart& LookupPart(const std::function<std::unique_ptr<SessionPart>()>& make);

  private:
    void ThreadEnded();

    ItemTable m_table;
    std::shared_ptr<WindowPort> m_window;
    Endpoints m_endpoints;
    std::atomic<bool> m_closing{false};
    std::atomic<int> m_liveThreads{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    WorkTracker m_work;
    WorkProgress m_progress;
    std::atomic<uint64_t> m_pressSerial{0};
    mutable std::mutex m_cookieMutex;
    std::string m_loginCookie;
    CancelToken m_closeToken;
    mutable std::mutex m_tokenMutex;
    std::shared_ptr<CancelToken> m_workToken = std::make_shared<CancelToken>();
    std::shared_ptr<CancelToken> m_handOverToken;
    std::mutex m_handOverMutex;
    std::mutex m_announceMutex;  // one announcement at a time sets the flag
    std::mutex m_partMutex;
    // Last, so it goes first: the lookups' pool ends before the table does.
    std::unique_ptr<SessionPart> m_lookupPart;
};

}  // namespace dp
