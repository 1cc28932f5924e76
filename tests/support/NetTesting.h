#pragma once
// Time-outs of the HTTP client at a small scale, for the executables that link
// dp_net_testing: its SecondsToMs takes the place of the library's own.
#include <chrono>

namespace dp::net_testing {

// Every time-out of the client is counted in "seconds" of this length
// (1000 ms unless a test shortens it), so time-out tests run at small scale.
void SetSecondLength(std::chrono::milliseconds length);

// Receives the bound t (ms) of each phase of every request, as handed to the
// transfer, just before the request starts. nullptr: none.
using PhaseObserver = void (*)(long phaseMs);
void SetPhaseObserver(PhaseObserver observer);

}  // namespace dp::net_testing
