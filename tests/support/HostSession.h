#pragma once
// A session with a FakeWindow whose endpoints point wherever a test says (the
// simulated marketplace, a hostile server, or both). Closing it ends whatever
// still runs.
#include <chrono>
#include <memory>
#include <string>

#include "model/Session.h"
#include "support/FakeWindow.h"
#include "text/Cp936.h"

namespace dp::tests {

struct HostSession {
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<Session> session;

    explicit HostSession(const Endpoints& urls)
        : session(std::make_shared<Session>(window, urls)) {}
    ~HostSession() {
        session->BeginClosing();
        window->SetClosing();
        session->WaitForThreads(std::chrono::seconds(10));
    }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Waits until every page job and lookup has ended and completion has
    // been announced.
    bool WaitForCompletion(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        static const std::string finished = Gbk("已结束");
        return window->WaitFor(
            [&] {
                return session->Work().Outstanding() == 0 && window->FlagCaption() == finished &&
                       session->LiveThreads() == 0;
            },
            timeout);
    }
};

// Every endpoint on one base address.
inline Endpoints AllAt(const std::string& base) {
    Endpoints urls;
    urls.searchHost = base;
    urls.serviceAHost = base;
    urls.serviceBHost = base;
    urls.versionHost = base;
    return urls;
}

}  // namespace dp::tests
