// sim-marketplace [port]: serves the simulated marketplace on 127.0.0.1 until
// interrupted (Ctrl+C or SIGTERM). Port 0 or none picks a free port.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "sim/SimMarketplace.h"

int main(int argc, char** argv) {
    const int port = argc > 1 ? std::atoi(argv[1]) : 0;
    if (argc > 2 || port < 0 || port > 65535) {
        std::fprintf(stderr, "usage: %s [port]\n", argv[0]);
        return 2;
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
