#pragma once
// A pool of worker threads fed from one FIFO queue of (key, value) packets.
// A manager thread starts workers lazily (one a pass, never more than pending
// nor maxThreads). Copies share the current pool. The last copy to go stops
// every pool it made and joins their threads, running tasks included; it must
// not go on one of its own threads.
#include <cstdint>
#include <functional>
#include <memory>

namespace dp {

using TaskRoutine = std::function<void(int32_t key, int32_t value)>;

class WorkerPool {
  public:
    WorkerPool();
    ~WorkerPool();  // Stop(true) on the current pool; the last copy joins every thread
    WorkerPool(const WorkerPool&);
    WorkerPool& operator=(const WorkerPool&);

    // Makes a new pool the current one; the pool it replaces finishes the
    // tasks it holds and then ends its threads. Returns a non-zero id, or -1.
    int64_t Create(TaskRoutine routine, int16_t threadCount);
    int Stop(bool terminate = false);              // 1, or 0 without a pool
    int Post(int32_t key = 0, int32_t value = 0);  // pending after queueing, or -1
    int PendingCount() const;                      // or -1
    int MaxThreads() const;                        // or 65535
    int SetMaxThreads(int16_t n);                  // 1, or 0
    int Pause();                                   // 1, or 0
    int Resume();                                  // 1, or 0
    int LiveCount() const;                         // or 65535

    struct Holder;

  private:
    std::shared_ptr<Holder> m_holder;
};

}  // namespace dp
