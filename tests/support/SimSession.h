#pragma once
// A session on the simulated marketplace with a FakeWindow, for core tests.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "model/Session.h"
#include "sim/SimMarketplace.h"
#include "support/FakeWindow.h"
#include "text/Cp936.h"

namespace dp::tests {

struct SimSession {
    sim::SimMarketplace sim;
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>();
    std::shared_ptr<Session> session;

    SimSession() {
        sim.Start();
        Endpoints urls;
        urls.searchHost = sim.BaseUrl();
        urls.serviceAHost = sim.BaseUrl();
        urls.serviceBHost = sim.BaseUrl();
        urls.versionHost = sim.BaseUrl();
        session = std::make_shared<Session>(window, urls);
    }
    ~SimSession() {
        // Whatever still runs ends promptly once the session closes.
        session->BeginClosing();
        window->SetClosing();
        session->WaitForThreads(std::chrono::seconds(10));
        sim.Stop();
    }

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

    std::vector<sim::RequestRecord> Requests(const std::string& path) const {
        std::vector<sim::RequestRecord> out;
        for (auto& r : sim.RequestLog()) {
            if (r.path == path)
                out.push_back(r);
        }
        return out;
    }
};

}  // namespace dp::tests
