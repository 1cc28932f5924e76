// Closing the window in each phase of its work ends the program within two
// seconds with exit code 0 (and, in sanitizer builds, without a report: the
// sanitizers' options make any report a failing exit). Runs the real program
// on the offscreen platform against a simulated marketplace of this test,
// through the test build of the program: --hook-collect presses collect once
// the window is shown, --hook-close-after-ms closes it that long after.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "reliability/ProcessFigures.h"
#include "sim/SimMarketplace.h"

extern char** environ;

namespace dp::tests {
namespace {

#ifdef DP_APP_HOOKS_BINARY
using Clock = std::chrono::steady_clock;
using sim::Endpoint;
using sim::Fault;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Count(const std::vector<sim::RequestRecord>& log, const std::string& path) {
    int n = 0;
    for (const auto& r : log)
        n += r.path == path ? 1 : 0;
    return n;
}

struct Phase {
    const char* name;
    bool collect;      // press collect once the window is shown
    int closeAfterMs;  // after the window is shown
    std::function<void(sim::SimMarketplace&)> arrange;
    // What the marketplace has seen when the close comes: shows the phase.
    std::function<void(const std::vector<sim::RequestRecord>&)> expectAtClose;
};

std::vector<Phase> Phases() {
    // Sanitizer builds start and run slower; the phases are timed to match.
    const int scale = kSanitizerBuild ? 4 : 1;
    return {
        {"pages being fetched", true, 700 * scale,
         [=](sim::SimMarketplace& m) { m.SetLatencyMs(Endpoint::Search, 20000); },
         [](const auto& log) {
             EXPECT_GE(Count(log, "/search"), 1);
             EXPECT_EQ(Count(log, "/xjsj/search"), 0);
         }},
        // Posting takes a few milliseconds on the UI thread; the close is
        // timed for the moment the pages arrive and the lookups are queued.
        {"lookups being posted", true, 600 * scale,
         [=](sim::SimMarketplace& m) {
             m.SetLatencyMs(Endpoint::Search, 600 * scale - 60);
             m.SetFault(Endpoint::ServiceA, Fault::Silent);
         },
         [](const auto& log) { EXPECT_GE(Count(log, "/search"), 1); }},
        // The first request to service A goes alone and hangs; the other
        // lookups wait for its answer.
        {"lookups running", true, 2000 * scale,
         [](sim::SimMarketplace& m) { m.SetFault(Endpoint::ServiceA, Fault::Silent); },
         [](const auto& log) { EXPECT_EQ(Count(log, "/xjsj/search"), 1); }},
        // Every lookup answers at once; the completion message waits for a
        // click that never comes.
        {"completion message open", true, 4000 * scale, [](sim::SimMarketplace&) {},
         [](const auto& log) { EXPECT_GE(Count(log, "/xjsj/search"), 44); }},
        {"update check waiting", false, 600 * scale,
         [](sim::SimMarketplace& m) { m.SetFault(Endpoint::Version, Fault::Silent); },
         [](const auto& log) {
             EXPECT_EQ(Count(log, "/40.html"), 1);
             EXPECT_EQ(Count(log, "/search"), 0);
         }},
    };
}

TEST(CloseInEachPhase, ProgramEndsWithinTwoSecondsWithExitCodeZero) {
    for (const Phase& phase : Phases()) {
        SCOPED_TRACE(phase.name);
        sim::SimMarketplace market;
        ASSERT_TRUE(market.Start());
        phase.arrange(market);
        const std::string base = market.BaseUrl();

        std::vector<std::string> args = {
            DP_APP_HOOKS_BINARY,
            "--hook-close-after-ms=" + std::to_string(phase.closeAfterMs),
            "--search-host",
            base,
            "--service-a-host",
            base,
            "--service-b-host",
            base,
            "--version-host",
            base,
            "--data-dir",
            (std::filesystem::temp_directory_path() /
             ("dp_close_phase_" + std::to_string(::getpid())))
                .string()};
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("QT_QPA_PLATFORM=offscreen");
        if (phase.collect)
            args.insert(args.begin() + 1, "--hook-collect=dress");
        auto pointers = [](std::vector<std::string>& texts) {
            std::vector<char*> p;
            for (std::string& t : texts)
                p.push_back(t.data());
            p.push_back(nullptr);
            return p;
        };
        std::vector<char*> argv = pointers(args);
        std::vector<char*> envp = pointers(env);

        const Clock::time_point spawned = Clock::now();
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);

        // The program's first request marks the moment its window was shown:
        // the update check (and the press) start then, as does the close's timer.
        Clock::time_point shown{};
        bool closeSeen = false;
        int status = 0;
        bool ended = false;
        const Clock::time_point giveUp = spawned + std::chrono::seconds(60);
        while (Clock::now() < giveUp) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            const Clock::time_point now = Clock::now();
            if (shown == Clock::time_point{} && !market.RequestLog().empty())
                shown = now;
            if (shown != Clock::time_point{} && !closeSeen &&
                now >= shown + std::chrono::milliseconds(phase.closeAfterMs)) {
                closeSeen = true;
                phase.expectAtClose(market.RequestLog());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const Clock::time_point exited = Clock::now();
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end";
        ASSERT_NE(shown, Clock::time_point{}) << "the program sent no request";
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The close's timer starts when the window is shown, which lies
        // between the spawn and the first request: counted from the spawn
        // the figure includes the start-up, from the first request it leaves
        // out the time the first request took. Qt's coarse timers may fire
        // up to 5 % early, which can make either figure a little negative.
        const double closeAtMost = Seconds(exited - spawned) - phase.closeAfterMs / 1000.0;
        const double closeEstimate = Seconds(exited - shown) - phase.closeAfterMs / 1000.0;
        std::printf(
            "FIGURE close while %s: process ended %.3f s after the close counted from "
            "the spawn, %.3f s counted from the first request\n",
            phase.name, closeAtMost, closeEstimate);
        std::fflush(stdout);
        // Sanitizer builds start several times slower; the bound allows for
        // that start-up, which the upper bound includes.
        EXPECT_LT(closeAtMost, 2.0 + (kSanitizerBuild ? 3.0 : 0.0));
        market.Stop();
    }
    std::error_code ignored;
    std::filesystem::remove_all(
        std::filesystem::temp_directory_path() / ("dp_close_phase_" + std::to_string(::getpid())),
        ignored);
}
#else
TEST(CloseInEachPhase, ProgramEndsWithinTwoSecondsWithExitCodeZero) {
    GTEST_SKIP() << "the program is not part of this build (DP_BUILD_APP=OFF)";
}
#endif

}  // namespace
}  // namespace dp::tests
