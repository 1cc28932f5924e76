// sim-marketplace [port]: serves the simulated marketplace on 127.0.0.1 until
// interrupted (Ctrl+C or SIGTERM). Port 0 or none picks a free port.
#include <pthread.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "sim/SimMarketplace.h"

namespace {

constexpr const char* kUsage =
    "usage: sim-marketplace [port]\n"
    "\n"
    "Serves the simulated marketplace on 127.0.0.1: search pages (/search), the two\n"
    "delisting-time services, item pages (/item.htm) and the version page (/40.html).\n"
    "Prints its address (http://127.0.0.1:PORT) and runs until Ctrl+C or SIGTERM.\n"
    "\n"
    "  port        the port to listen on, 1 to 65535; 0 or none picks a free one\n"
    "  -h, --help  this text\n";

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argument == "-h" || argument == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        const auto [end, error] =
            std::from_chars(argument.data(), argument.data() + argument.size(), port);
        if (argc > 2 || error != std::errc() || end != argument.data() + argument.size() ||
            port < 0 || port > 65535) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Block the stop signals in every thread, then wait for one here.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    dp::sim::SimMarketplace sim;
    if (!sim.Start(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("%s\n", sim.BaseUrl().c_str());
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    sim.Stop();
    return 0;
}
