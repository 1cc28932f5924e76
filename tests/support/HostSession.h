#pragma once
// A press runner on endpoints wherever a test says (the simulated
// marketplace, a hostile server, or both), with its item table, login cookie
// and a FakeWindow as its listener. Closing it ends whatever still runs.
#include <chrono>
#include <memory>
#include <string>

#include "net/LoginCookie.h"
#include "press/PressRunner.h"
#include "support/FakeWindow.h"
#include "table/ItemTable.h"
#include "text/Cp936.h"

namespace dp::tests {

struct HostSession {
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    const Endpoints urls;
    ItemTable table;
    LoginCookie cookie;
    std::unique_ptr<PressRunner> runner;

    explicit HostSession(const Endpoints& endpoints)
        : urls(endpoints),
          cookie(endpoints.searchHost),
          runner(std::make_unique<PressRunner>(table, endpoints, cookie)) {
        runner->AddListener(window.get());
    }
    ~HostSession() { Close(); }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The window's close, in the window's order: the runner refuses further
    // work and events first, then its message boxes answer at once, then the
    // runner joins every thread it started. Released the other way round, a
    // held completion message could still turn the flag "已结束".
    void Close() {
        runner->BeginClose();
        window->SetClosing();
        runner->Close();
    }

    // Presses the collect button with the choices the window shows now, as
    // the window does: an empty keyword gets its message.
    PressRunner::PressResult Press() {
        return window->OnUi([&] {
            const PressRunner::PressResult result = runner->Press(window->Request());
            if (result == PressRunner::PressResult::EmptyKeyword)
                window->ShowMessage("请检查是关键词是否为空！", "信息：", kMessageOk);
            return result;
        });
    }

    // Where a single lookup of a test reads, writes and asks.
    LookupContext Lookups() { return {table, urls, cookie}; }

    // Waits until every page job and lookup has ended and completion has
    // been announced.
    bool WaitForCompletion(std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
        static const std::string finished = "已结束";
        return window->WaitFor(
            [&] {
                return !runner->Running() && window->FlagCaption() == finished &&
                       runner->PageJobsRunning() == 0;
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
