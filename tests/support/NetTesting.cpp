#include "support/NetTesting.h"

#include <algorithm>
#include <atomic>

#include "net/HttpTransfer.h"

namespace dp {
namespace {

std::atomic<long> g_secondLengthMs{1000};
std::atomic<net_testing::PhaseObserver> g_phaseObserver{nullptr};

}  // namespace

namespace net_testing {

void SetSecondLength(std::chrono::milliseconds length) {
    g_secondLengthMs.store(std::max<long>(1, static_cast<long>(length.count())));
}

void SetPhaseObserver(PhaseObserver observer) {
    g_phaseObserver.store(observer);
}

}  // namespace net_testing

// In place of the library's conversion (src/net/TransferSeconds.cpp), which
// the linker then leaves out. Every request converts its time-out just before
// the transfer starts, so the observer sees each request's phase bound.
long net_detail::SecondsToMs(int seconds) {
    constexpr long long kLongest = 1LL << 40;
    const long long ms = static_cast<long long>(seconds) * g_secondLengthMs.load();
    const long phaseMs = static_cast<long>(std::clamp<long long>(ms, 1, kLongest));
    if (auto observer = g_phaseObserver.load())
        observer(phaseMs);
    return phaseMs;
}

}  // namespace dp
