#pragma once
// The one clock seam: everything that reads "now" or waits for a while asks
// here, so tests can fix the time and end the program's waits by advancing a
// test clock instead of sleeping.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace dp {

using SystemTime = std::chrono::system_clock::time_point;

SystemTime ClockNow();

// Waits up to `duration` of the seam's time, or until `done()` holds. The
// caller holds `lock`; whoever makes `done()` true changes it under that
// lock's mutex and notifies `wake`, so the wait ends at once (closing,
// stopping). Returns done() at the end, like condition_variable::wait_for
// with a predicate.
bool ClockWaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::chrono::milliseconds duration, const std::function<bool()>& done);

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

// A test clock (tests only, one at a time): ClockNow() reads its time, and
// every ClockWaitFor waits on it instead of on real time. Manual: a wait
// lasts until the test advances the clock past its end. Automatic: a wait
// advances the clock by its own length and returns at once. Either way a
// wait still ends at once when its condition holds. When the clock goes,
// the waits still pending on it end.
class TestClock {
  public:
    enum class Mode { Manual, Automatic };
    explicit TestClock(Mode mode = Mode::Manual,
                       SystemTime start = SystemTime{} + std::chrono::hours(24 * 20000));
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    SystemTime Now() const;
    void Advance(std::chrono::milliseconds by);
    // Waits pending now; waits begun so far, with their lengths in order.
    size_t PendingWaits() const;
    std::vector<std::chrono::milliseconds> Waits() const;
    // Blocks (real time, up to limit) until n waits are pending; for a test
    // that must advance only once the program waits.
    bool WaitForPendingWaits(size_t n,
                             std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

  private:
    ScopedClockOverride m_override;
};

}  // namespace dp
