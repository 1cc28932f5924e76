#include "text/Clock.h"

#include <atomic>
#include <mutex>

namespace dp {
namespace {

struct ClockState {
    std::mutex mutex;
    std::function<SystemTime()> now;  // empty: the system clock
    std::atomic<bool> overridden{false};
};

ClockState& State() {
    static ClockState state;
    return state;
}

}  // namespace

SystemTime ClockNow() {
    ClockState& state = State();
    if (!state.overridden.load(std::memory_order_acquire))
        return std::chrono::system_clock::now();
    std::function<SystemTime()> now;
    {
        std::lock_guard lock(state.mutex);
        now = state.now;
    }
    // Called outside the lock: the copy stays valid even if the override ends meanwhile.
    return now ? now() : std::chrono::system_clock::now();
}

ScopedClockOverride::ScopedClockOverride(std::function<SystemTime()> now) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    m_previous = std::move(state.now);
    state.now = std::move(now);
    state.overridden.store(static_cast<bool>(state.now), std::memory_order_release);
}

ScopedClockOverride::~ScopedClockOverride() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.now = std::move(m_previous);
    state.overridden.store(static_cast<bool>(state.now), std::memory_order_release);
}

}  // namespace dp
