#pragma once
// A session on the simulated marketplace with a FakeWindow, for core tests.
#include <string>
#include <vector>

#include "sim/SimMarketplace.h"
#include "support/HostSession.h"

namespace dp::tests {

// The marketplace, started before the session and stopped after it.
struct StartedMarketplace {
    sim::SimMarketplace sim;
    StartedMarketplace() { sim.Start(); }
    ~StartedMarketplace() { sim.Stop(); }
};

struct SimSession : StartedMarketplace, HostSession {
    SimSession() : HostSession(AllAt(sim.BaseUrl())) {}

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
