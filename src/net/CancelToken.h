#pragma once
// Cancellation shared by the requests of one piece of work (a session's
// presses and their lookups, or a whole session at close). Cancelling ends
// every request in flight that carries the token at once and makes later ones
// fail at once; requests without it, or with another token, go on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace dp {

class CancelToken {
  public:
    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    // Idempotent; runs every registered waker once, outside nothing but the
    // token's own lock (a waker must be short and must not call back in).
    void Cancel();
    bool Cancelled() const;

    // Waits up to `duration` through the clock seam; false at once when
    // cancelled (before or during).
    bool SleepFor(std::chrono::milliseconds duration) const;

    // A request in flight registers how to wake it. While the registration
    // lives, Cancel calls the waker; a waker registered on a cancelled token
    // is called at once.
    class Registration {
      public:
        Registration(const CancelToken* token, std::function<void()> waker);
        ~Registration();
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

      private:
        const CancelToken* m_token;
        uint64_t m_id = 0;
    };

  private:
    struct Waker {
        uint64_t id;
        std::function<void()> wake;
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::atomic<bool> m_cancelled{false};  // written under m_mutex
    // Registering changes only who is woken, never what the token means to
    // its holders, so a const token takes registrations.
    mutable uint64_t m_nextId = 1;
    mutable std::vector<Waker> m_wakers;
};

}  // namespace dp
