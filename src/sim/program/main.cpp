// sim-marketplace [--markup classic|api|v2] [port]: serves the simulated
// marketplace on 127.0.0.1 until interrupted (Ctrl+C or SIGTERM). Port 0 or
// none picks a free port.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "sim/SimMarketplace.h"

namespace {

// Written to stdout for -h or --help, and to stderr, with exit code 2, for any argument that
// cannot be parsed.
constexpr const char* kUsage =
    "usage: sim-marketplace [--markup classic|api|v2] [port]\n"
    "\n"
    "Serves the simulated marketplace on 127.0.0.1: search pages (/search), its JSON\n"
    "search API (/h5/mtop.relationrecommend.wirelessrecommend.recommend/2.0/), the two\n"
    "delisting-time services, item pages (/item.htm) and the version page (/40.html).\n"
    "Prints its address (http://127.0.0.1:PORT) and runs until Ctrl+C or SIGTERM.\n"
    "\n"
    "  --markup M  what it serves of the search: classic (the search pages only), api\n"
    "              (the JSON API only; its search pages hold no item), v2 (the search\n"
    "              pages in a changed markup, no API); both by default\n"
    "  port        the port to listen on, 1 to 65535; 0 or none picks a free one\n"
    "  -h, --help  this text\n";

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    bool portGiven = false;
    dp::sim::Markup markup = dp::sim::Markup::Both;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // When --markup is the last argument it has no value. It then falls through to the port
        // parse below, which rejects it as a non-number.
        if (argument == "--markup" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            if (value == "classic") {
                markup = dp::sim::Markup::Classic;
            } else if (value == "api") {
                markup = dp::sim::Markup::Api;
            } else if (value == "v2") {
                markup = dp::sim::Markup::V2;
            } else if (value != "both") {
                std::fputs(kUsage, stderr);
                return 2;
            }
            continue;
        }
        // from_chars reads decimal digits only. "8080x" stops at the x, so end differs from the
        // argument's end and the argument is rejected; "-1" parses but fails the range check; a
        // second valid number fails because portGiven is set.
        const auto [end, error] =
            std::from_chars(argument.data(), argument.data() + argument.size(), port);
        if (portGiven || error != std::errc() || end != argument.data() + argument.size() ||
            port < 0 || port > 65535) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        portGiven = true;
    }
    // Block the stop signals in every thread, then wait for one here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the marketplace starts, and any thread started afterwards inherits
    // it. SIGINT and SIGTERM therefore stay pending for sigwait instead of ending the process or
    // reaching another thread.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    dp::sim::SimMarketplace sim;
    sim.SetMarkup(markup);
    if (!sim.Start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // The address is flushed at once, so a program reading stdout through a pipe gets it while the
    // server runs.
    std::printf("%s\n", sim.BaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives; received gets the signal number but is not used.
    sigwait(&signals, &received);
    sim.Stop();
    return 0;
}
