#include "text/Clock.h"

#include <atomic>
#include <memory>
#include <utility>

namespace dp {
namespace {

// The installed clock, if any. Plain state with the program's lifetime: it
// holds nothing once the last installation has gone.
std::mutex g_mutex;
std::shared_ptr<Clock> g_installed;       // under g_mutex
std::atomic<bool> g_anyInstalled{false};  // lets the program's reads skip the lock

std::shared_ptr<Clock> Installed() {
    if (!g_anyInstalled.load(std::memory_order_acquire))
        return nullptr;
    std::lock_guard lock(g_mutex);
    return g_installed;
}

}  // namespace

SystemTime ClockNow() {
    if (const std::shared_ptr<Clock> clock = Installed())
        return clock->Now();
    return std::chrono::system_clock::now();
}

int64_t UnixNow() {
    return std::chrono::floor<std::chrono::seconds>(ClockNow().time_since_epoch()).count();
}

bool ClockWaitFor(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                  std::chrono::milliseconds duration, const std::function<bool()>& done) {
    if (const std::shared_ptr<Clock> clock = Installed())
        return clock->WaitFor(lock, wake, duration, done);
    return wake.wait_for(lock, duration, done);
}

ClockInstallation::ClockInstallation(std::shared_ptr<Clock> clock) : m_clock(std::move(clock)) {
    std::lock_guard lock(g_mutex);
    m_previous = std::exchange(g_installed, m_clock);
    g_anyInstalled.store(static_cast<bool>(g_installed), std::memory_order_release);
}

ClockInstallation::~ClockInstallation() {
    std::lock_guard lock(g_mutex);
    g_installed = m_previous;
    g_anyInstalled.store(static_cast<bool>(g_installed), std::memory_order_release);
}

}  // namespace dp
