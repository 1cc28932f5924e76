// How long one press takes when sources are silent or trickle, in real
// seconds (the phases of 10 s for the services and 15 s for the pages), on
// the simulated marketplace on 127.0.0.1: from the press to the completion.
//
//     build/bin/bench_lookup [scenario ...]
//
// Scenarios: services-silent, services-trickle, services-steady,
// services-chunked, search-silent, search-trickle
// (all when none is named). Each prints its time, the rows that got a time
// and the completion message.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "press/PressRunner.h"
#include "sim/SimMarketplace.h"
#include "table/ItemTable.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"

namespace {

using dp::sim::Endpoint;
using dp::sim::Fault;

class Completion final : public dp::PressListener {
  public:
    void Completed(const dp::PressOutcome& outcome) override {
        std::lock_guard lock(m_mutex);
        m_message = outcome.message;
    }
    void StateChanged(dp::PressState state) override {
        std::lock_guard lock(m_mutex);
        m_finished = state == dp::PressState::Finished;
        m_changed.notify_all();
    }
    std::string Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_finished; });
        return m_message;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished = false;
    std::string m_message;
};

struct Scenario {
    const char* name;
    const char* goal;
    std::vector<std::pair<Endpoint, Fault>> faults;
};

void Run(const Scenario& scenario) {
    dp::sim::SimMarketplace sim;
    sim.Start();
    for (const auto& [endpoint, fault] : scenario.faults)
        sim.SetFault(endpoint, fault);
    dp::Endpoints endpoints;
    endpoints.searchHost = endpoints.serviceAHost = endpoints.serviceBHost = sim.BaseUrl();
    dp::ItemTable table;
    dp::LoginCookie cookie(endpoints.searchHost);
    Completion completion;
    std::string message;
    const auto start = std::chrono::steady_clock::now();
    {
        dp::PressRunner runner(table, endpoints, cookie);
        runner.AddListener(&completion);
        // One page of the whole marketplace by popularity: 48 items.
        runner.Press({"连衣裙", 1, 1, 1});
        message = completion.Wait();
        runner.Close();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int rows = 0;
    int times = 0;
    table.ReadRows([&](dp::RowId, const dp::ItemRow& row, const dp::RowOrigin&) {
        if (row[dp::kColItemId].empty())
            return;
        ++rows;
        if (!row[dp::kColDelist].empty() && !dp::IsLookupFailure(row[dp::kColDelist]))
            ++times;
    });
    sim.Stop();
    std::printf("%-16s %6.1f s (goal %s)  rows %d, with a time %d\n  %s\n", scenario.name, seconds,
                scenario.goal, rows, times, message.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<Scenario> scenarios = {
        {"services-silent",
         "<= 90 s",
         {{Endpoint::ServiceA, Fault::Silent}, {Endpoint::ServiceB, Fault::Silent}}},
        {"services-trickle",
         "<= 90 s",
         {{Endpoint::ServiceA, Fault::Trickle}, {Endpoint::ServiceB, Fault::Trickle}}},
        // 1.5 KiB a second, above the low-speed floor, with a length of
        // 10 MiB, and the same without a length.
        {"services-steady",
         "<= 90 s",
         {{Endpoint::ServiceA, Fault::SteadyTrickle}, {Endpoint::ServiceB, Fault::SteadyTrickle}}},
        {"services-chunked",
         "<= 90 s",
         {{Endpoint::ServiceA, Fault::SteadyTrickleChunked},
          {Endpoint::ServiceB, Fault::SteadyTrickleChunked}}},
        {"search-silent", "<= 70 s", {{Endpoint::Search, Fault::Silent}}},
        {"search-trickle", "<= 70 s", {{Endpoint::Search, Fault::Trickle}}},
    };
    for (const Scenario& scenario : scenarios) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string(argv[i]) == scenario.name;
        if (wanted)
            Run(scenario);
    }
    return 0;
}
