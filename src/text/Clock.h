#pragma once
// The one clock seam: everything that reads "now" asks here, so tests can fix it.
#include <chrono>
#include <functional>

namespace dp {

using SystemTime = std::chrono::system_clock::time_point;

SystemTime ClockNow();

// Replaces the clock until the returned guard is destroyed (tests only).
class ScopedClockOverride {
  public:
    explicit ScopedClockOverride(std::function<SystemTime()> now);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride&) = delete;
    ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

  private:
    std::function<SystemTime()> m_previous;
};

}  // namespace dp
