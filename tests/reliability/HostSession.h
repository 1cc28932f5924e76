/*
 * Wraps a Session and its FakeWindow for tests, with endpoints chosen by the caller; AllAt points
 * all four hosts at one base. Press starts a collection through the window's UI call, and
 * WaitForCompletion polls until the work is done. Destruction closes the session, then the window,
 * and waits up to ten seconds for threads.
 */
#pragma once
// A session whose endpoints point wherever a test says (the simulated
// marketplace, a hostile server, or both), with a FakeWindow. Closing it ends
// whatever still runs.
#include <chrono>
#include <memory>
#include <string>

#include "collect/CollectJobs.h"
#include "lookup/LookupDispatch.h"
#include "model/Session.h"
#include "support/FakeWindow.h"
#include "support/LookupHandOver.h"
#include "text/Cp936.h"

namespace dp::tests {

struct HostSession {
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<Session> session;

    // With withLookups set, the window's feedback is routed to this session's lookups.
    explicit HostSession(const Endpoints& urls, bool withLookups = false) {
        session = std::make_shared<Session>(window, urls);
        if (withLookups) {
            RouteFeedbackToLookups(*window, session);
        }
    }
    ~HostSession() {
        session->BeginClosing();
        window->SetClosing();
        session->WaitForThreads(std::chrono::seconds(10));
    }
    // Copying is deleted because the destructor closes the session, so a copy would close it a
    // second time.
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    void Press() {
        window->OnUi([&] { Collect(session); });
    }
    bool WaitForCompletion(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        static const std::string finished = Gbk("已结束");
        return window->WaitFor(
            [&] {
                // All three conditions must hold at once, because the caption alone could read
                // finished while work or threads remain.
                return session->Work().Outstanding() == 0 && window->FlagCaption() == finished &&
                       session->LiveThreads() == 0;
            },
            timeout);
    }
};

inline Endpoints AllAt(const std::string& base) {
    Endpoints urls;
    urls.searchHost = base;
    urls.serviceAHost = base;
    urls.serviceBHost = base;
    urls.versionHost = base;
    return urls;
}

}  // namespace dp::tests
