#pragma once
// The one test server: the simulator's SimServer, started on a free port of
// 127.0.0.1 for as long as the object lives. It serves a handler of its own
// connections, a script of raw answers, or an answer function.
#include <stdexcept>
#include <utility>

#include "sim/SimServer.h"

namespace dp::tests {

class TestServer : public sim::SimServer {
  public:
    explicit TestServer(sim::ConnectionHandler handler, int workers = 16)
        : SimServer(std::move(handler), workers) {
        if (!Start()) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
    }
    explicit TestServer(sim::RawScript script) : TestServer(Scripted(std::move(script))) {}
    explicit TestServer(sim::SimHandler handler) : TestServer(Respond(std::move(handler))) {}
};

}  // namespace dp::tests
