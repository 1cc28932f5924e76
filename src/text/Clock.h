#pragma once
// The one clock seam: everything that reads "now" or waits for a while asks
// the clock in use, so a test can fix the time and end the program's waits
// by advancing its own clock instead of sleeping. The program itself
// installs no clock: it runs on the system's.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace dp {

using SystemTime = std::chrono::system_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual SystemTime Now() = 0;
    // Waits up to `duration` of this clock's time, or until `done()` holds.
    // The caller holds `lock`; whoever makes `done()` true changes it under
    // that lock's mutex and notifies `wake`, so the wait ends at once
    // (closing, stopping). Returns done() at the end, like
    // condition_variable::wait_for with a predicate.
    virtual bool WaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                         std::chrono::milliseconds duration, const std::function<bool()>& done) = 0;
};

// The clock in use now (the system's unless one is installed).
SystemTime ClockNow();
// The same moment in whole Unix seconds (UTC), as the store keeps times.
int64_t UnixNow();
bool ClockWaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::chrono::milliseconds duration, const std::function<bool()>& done);

// Makes `clock` the clock in use until the installation goes, when the one
// before it comes back; installations nest. A reader or a waiter keeps the
// clock it took alive for as long as it uses it.
class ClockInstallation {
  public:
    explicit ClockInstallation(std::shared_ptr<Clock> clock);
    ~ClockInstallation();
    ClockInstallation(const ClockInstallation&) = delete;
    ClockInstallation& operator=(const ClockInstallation&) = delete;

    // The clock that was in use before (null: the system's).
    const std::shared_ptr<Clock>& Previous() const { return m_previous; }

  private:
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Clock> m_previous;
};

}  // namespace dp
