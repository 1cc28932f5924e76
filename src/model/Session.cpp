#include "model/Session.h"

#include <system_error>
#include <thread>

#include "net/CookieRouting.h"
#include "text/Clock.h"

namespace dp {

Session::~Session() {
    // The pool's workers may still reach the session through weak references;
    // release the part before the rest of the session goes.
    std::unique_ptr<SessionPart> part;
    {
        std::lock_guard lock(m_partMutex);
        part = std::move(m_lookupPart);
    }
}

void Session::BeginClosing() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_wake.notify_all();
    m_closeToken.Cancel();
    WorkToken()->Cancel();
}

std::shared_ptr<CancelToken> Session::WorkToken() const {
    std::lock_guard lock(m_tokenMutex);
    return m_workToken;
}

void Session::SetLoginCookie(std::string cookie) {
    std::lock_guard lock(m_cookieMutex);
    m_loginCookie = std::move(cookie);
}

std::string Session::LoginCookie() const {
    std::lock_guard lock(m_cookieMutex);
    return m_loginCookie;
}

std::string Session::LoginCookieFor(const std::string& url) const {
    std::string cookie = LoginCookie();
    if (cookie.empty() || !LoginCookieMayGo(m_endpoints.searchHost, url))
        return {};
    return cookie;
}

bool Session::StopWork() {
    std::shared_ptr<CancelToken> stopped;
    {
        std::lock_guard lock(m_tokenMutex);
        if (Closing() || m_work.Outstanding() == 0)
            return false;
        stopped = m_workToken;
        m_workToken = std::make_shared<CancelToken>();
    }
    // Marked before the cancel, so the release that the cancelled work ends
    // with knows it was stopped.
    m_work.MarkStopped();
    m_progress.MarkStopped();
    stopped->Cancel();
    return true;
}

void Session::RaiseHandOver(const std::shared_ptr<CancelToken>& token, bool mayWait) {
    std::unique_lock handOver(m_handOverMutex, std::defer_lock);
    if (mayWait) {
        handOver.lock();
    } else if (!handOver.try_lock()) {
        m_window->RaiseFeedback(1);
        return;
    }
    {
        std::lock_guard lock(m_tokenMutex);
        m_handOverToken = token;
    }
    m_window->RaiseFeedback(1);
    std::lock_guard lock(m_tokenMutex);
    m_handOverToken.reset();
}

std::shared_ptr<CancelToken> Session::HandOverToken() const {
    std::lock_guard lock(m_tokenMutex);
    return m_handOverToken ? m_handOverToken : m_workToken;
}

bool Session::SleepFor(std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    return !ClockWaitFor(lock, m_wake, duration, [this] { return m_closing.load(); });
}

void Session::ThreadEnded() {
    {
        std::lock_guard lock(m_mutex);
        --m_liveThreads;
    }
    m_wake.notify_all();
}

bool Session::WaitForThreads(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    return m_wake.wait_for(lock, timeout, [this] { return m_liveThreads.load() == 0; });
}

std::string Session::CompletionText() {
    static const std::string text = Gbk("数据采集完毕!");
    return text;
}

std::string Session::NoItemsText() {
    static const std::string text =
        Gbk("没有采集到任何商品：搜索结果为空，可能是淘宝屏蔽了你的IP，换个IP再试。");
    return text;
}

void Session::EndWork() {
    AnnounceCompletion(m_work.Done());
}

void Session::AnnounceCompletion(const WorkTracker::Release& r) {
    if (!r.last || Closing())
        return;
    // A stop is the seller's own doing: no message, the flag alone.
    if (!r.stopped)
        m_window->ShowMessage(CompletionMessage(r.pages, r.blocks, r.itemsFound,
                                                m_window->StatusText(3) == Gbk("已是最新版")));
    static const std::string finished = Gbk("已结束");
    static const std::string unfinished = Gbk("未结束");
    // The caption is written on the UI thread, where the collect handler
    // runs; a press that slips in between the test and the write has opened
    // its generation by the time the write returns, so the second test
    // catches it.
    std::lock_guard lock(m_announceMutex);
    if (Closing() || m_work.Generation() != r.generation)
        return;
    m_window->SetFlagCaption(finished);
    if (m_work.Generation() != r.generation)
        m_window->SetFlagCaption(unfinished);
}

void Session::EndWorkAway(const std::shared_ptr<Session>& session) {
    const WorkTracker::Release release = session->Work().Done();
    if (!release.last || session->Closing())
        return;
    auto scope = std::make_unique<ThreadScope>(*session);
    try {
        std::thread([session, release, scope = std::move(scope)]() mutable {
            session->AnnounceCompletion(release);
            scope.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to show the message on; the work is done all the same.
    }
}

SessionPart& Session::LookupPart(const std::function<std::unique_ptr<SessionPart>()>& make) {
    std::lock_guard lock(m_partMutex);
    if (!m_lookupPart)
        m_lookupPart = make();
    return *m_lookupPart;
}

}  // namespace dp
