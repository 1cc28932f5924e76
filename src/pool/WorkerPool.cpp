#include "pool/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "pool/ThreadName.h"
#include "text/Clock.h"

namespace dp {
namespace {

enum State : int { kTerminating = -1, kStopping = 0, kRunning = 1, kPaused = 2 };

constexpr int kNoPoolCount = 65535;
constexpr auto kStartPause = std::chrono::milliseconds(10);

struct Packet {
    int32_t key;
    int32_t value;
};

// One pool: its queue, counters, manager and workers. The manager starts the
// workers and joins each one that has ended; the pool's holder joins the
// manager. Every thread of the pool holds a shared_ptr to it.
struct Pool : std::enable_shared_from_this<Pool> {
    explicit Pool(TaskRoutine r, int16_t threadCount) : routine(std::move(r)) {
        maxThreads.store(threadCount);
        state.store(kRunning);
    }

    const TaskRoutine routine;

    // The counters are atomic so the getters read them without the lock;
    // they change under the lock so the waits below never miss a change.
    std::atomic<int> pending{0};
    std::atomic<int> maxThreads{0};
    std::atomic<int> live{0};
    std::atomic<int> state{kRunning};
    std::atomic<bool> exists{true};
    std::atomic<bool> managerEnded{false};

    std::mutex mutex;
    std::condition_variable workCv;     // workers: a packet, a state change
    std::condition_variable managerCv;  // manager: something to start, to join or to end
    std::deque<Packet> queue;
    bool draining = false;  // replaced by a newer pool: finish the queue, then end

    struct Worker {
        std::thread thread;
        bool ended = false;  // under mutex; the thread only returns after this
    };
    std::list<Worker> workers;  // manager only, ended flags under mutex
    std::thread manager;        // started and joined by the holder

    bool CanStart() const {
        const int l = live.load();
        return state.load() == kRunning && l < maxThreads.load() && l < pending.load();
    }

    bool AnyEnded() const {
        return std::any_of(workers.begin(), workers.end(), [](const Worker& w) { return w.ended; });
    }

    // Joins the workers that have ended (under the lock: they no longer take it).
    void Reap() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (it->ended) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Manage() {
        NameThisThread("dp-pool-manager");
        std::unique_lock lock(mutex);
        while (state.load() > kStopping) {
            Reap();
            if (draining && pending.load() == 0) {
                state.store(kStopping);
                break;
            }
            if (CanStart()) {
                live.fetch_add(1);
                Worker& worker = workers.emplace_back();
                try {
                    worker.thread =
                        std::thread([self = shared_from_this(), &worker] { self->Work(worker); });
                } catch (const std::system_error&) {
                    workers.pop_back();
                    live.fetch_sub(1);
                }
                // The pause follows a failed start too, so a failing system
                // cannot make the manager spin.
                ClockWaitFor(lock, managerCv, kStartPause,
                             [&] { return state.load() <= kStopping; });
                continue;
            }
            managerCv.wait(lock, [&] {
                return state.load() <= kStopping || CanStart() || AnyEnded() ||
                       (draining && pending.load() == 0);
            });
        }
        // Tear down: workers leave as soon as they are not inside a task;
        // a running task is waited for (its work is cancelled by its owner).
        workCv.notify_all();
        managerCv.wait(lock, [&] { return live.load() == 0; });
        Reap();
        // Packets queued after the stop are never run.
        queue.clear();
        exists.store(false);
        managerEnded.store(true);
    }

    void Work(Worker& self) {
        NameThisThread("dp-pool-worker");
        std::unique_lock lock(mutex);
        for (;;) {
            workCv.wait(lock, [&] {
                const int s = state.load();
                return s <= kStopping || (s == kRunning && !queue.empty()) ||
                       (draining && queue.empty());
            });
            if (state.load() <= kStopping || queue.empty()) {
                break;
            }
            const Packet packet = queue.front();
            queue.pop_front();
            lock.unlock();
            routine(packet.key, packet.value);
            lock.lock();
            pending.fetch_sub(1);
            if (pending.load() == 0) {
                managerCv.notify_one();
            }
            if (maxThreads.load() < live.load()) {
                break;
            }
        }
        live.fetch_sub(1);
        self.ended = true;
        managerCv.notify_one();
    }

    // Changes a value under the lock and wakes everybody who may care.
    template <typename F>
    void Change(F&& change) {
        {
            std::lock_guard lock(mutex);
            change();
        }
        workCv.notify_all();
        managerCv.notify_one();
    }
};

std::atomic<int64_t> g_nextPoolId{1};

}  // namespace

// Owns every pool the object has made: the current one and the ones it
// replaced, which drain and end. Their managers are joined when a later
// Create finds them ended, and all of them when the last copy goes.
struct WorkerPool::Holder {
    mutable std::mutex mutex;
    std::shared_ptr<Pool> current;
    std::vector<std::shared_ptr<Pool>> pools;  // current included

    ~Holder() {
        for (const auto& pool : pools) {
            pool->Change([&] {
                pool->maxThreads.store(0);
                pool->state.store(kTerminating);
            });
        }
        for (const auto& pool : pools) {
            if (pool->manager.joinable())
                pool->manager.join();
        }
    }

    std::shared_ptr<Pool> Current() const {
        std::lock_guard lock(mutex);
        if (current && current->exists.load()) {
            return current;
        }
        return nullptr;
    }

    // Under mutex: joins the managers of pools that have ended.
    void ReapEnded() {
        std::erase_if(pools, [](const std::shared_ptr<Pool>& pool) {
            if (!pool->managerEnded.load())
                return false;
            if (pool->manager.joinable())
                pool->manager.join();
            return true;
        });
    }
};

WorkerPool::WorkerPool() : m_holder(std::make_shared<Holder>()) {}

WorkerPool::~WorkerPool() {
    Stop(true);
}

WorkerPool::WorkerPool(const WorkerPool&) = default;
WorkerPool& WorkerPool::operator=(const WorkerPool&) = default;

int64_t WorkerPool::Create(TaskRoutine routine, int16_t threadCount) {
    std::shared_ptr<Pool> pool;
    try {
        pool = std::make_shared<Pool>(std::move(routine), threadCount);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::shared_ptr<Pool> previous;
    {
        std::lock_guard lock(m_holder->mutex);
        m_holder->ReapEnded();
        try {
            pool->manager = std::thread([pool] { pool->Manage(); });
        } catch (const std::system_error&) {
            return -1;
        }
        m_holder->pools.push_back(pool);
        previous = std::exchange(m_holder->current, pool);
    }
    if (previous) {
        previous->Change([&] {
            previous->draining = true;
            if (previous->state.load() == kPaused) {
                previous->state.store(kRunning);
            }
        });
    }
    return g_nextPoolId.fetch_add(1);
}

// Stop(false) lets running tasks finish and releases idle workers at once
// (they wake on the state change; no extra packet is needed); queued packets
// are dropped. Stop(true) does the same: a running task is never cut short,
// its owner cancels it. Neither waits; the last copy of the object joins.
int WorkerPool::Stop(bool terminate) {
    const auto pool = m_holder->Current();
    if (!pool) {
        return 0;
    }
    pool->Change([&] {
        pool->maxThreads.store(0);
        pool->state.store(terminate ? kTerminating : kStopping);
    });
    return 1;
}

int WorkerPool::Post(int32_t key, int32_t value) {
    const auto pool = m_holder->Current();
    if (!pool) {
        return -1;
    }
    {
        std::lock_guard lock(pool->mutex);
        if (!pool->exists.load()) {
            return -1;
        }
        pool->queue.push_back({key, value});
        pool->pending.fetch_add(1);
    }
    pool->workCv.notify_one();
    pool->managerCv.notify_one();
    return pool->pending.load();
}

int WorkerPool::PendingCount() const {
    const auto pool = m_holder->Current();
    return pool ? pool->pending.load() : -1;
}

int WorkerPool::MaxThreads() const {
    const auto pool = m_holder->Current();
    return pool ? pool->maxThreads.load() : kNoPoolCount;
}

int WorkerPool::SetMaxThreads(int16_t n) {
    const auto pool = m_holder->Current();
    if (!pool) {
        return 0;
    }
    if (pool->maxThreads.load() != n) {
        pool->Change([&] { pool->maxThreads.store(n); });
    }
    return 1;
}

int WorkerPool::Pause() {
    const auto pool = m_holder->Current();
    if (!pool) {
        return 0;
    }
    // A pool that is being stopped stays stopped.
    pool->Change([&] {
        if (pool->state.load() > kStopping) {
            pool->state.store(kPaused);
        }
    });
    return 1;
}

int WorkerPool::Resume() {
    const auto pool = m_holder->Current();
    if (!pool) {
        return 0;
    }
    pool->Change([&] {
        if (pool->state.load() > kStopping) {
            pool->state.store(kRunning);
        }
    });
    return 1;
}

int WorkerPool::LiveCount() const {
    const auto pool = m_holder->Current();
    return pool ? pool->live.load() : kNoPoolCount;
}

}  // namespace dp
