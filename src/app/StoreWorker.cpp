/*
 * Runs queued store jobs one at a time on a worker thread and posts each job's returned closure
 * back to this object's thread. The mutex guards the queue and the quit flag. m_pending is changed
 * only on this object's thread, so Idle reads it there without a lock.
 */
#include "app/StoreWorker.h"

#include <QMetaObject>

namespace dp::app {

// The thread starts here in the initializer list, so m_thread must stay declared after every
// member that Loop reads.
StoreWorker::StoreWorker(QObject* parent) : QObject(parent), m_thread([this] { Loop(); }) {}

StoreWorker::~StoreWorker() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void StoreWorker::Run(QObject* requester, Job job) {
    ++m_pending;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back({QPointer<QObject>(requester), std::move(job)});
    }
    m_wake.notify_one();
}

void StoreWorker::Loop() {
    for (;;) {
        Given given;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
            // Quitting still runs what was given: a save is never dropped.
            if (m_jobs.empty())
                return;
            given = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        std::function<void()> finish = given.job(m_store);
        // The decrement is queued with the closure, so m_pending drops even when the requester is
        // gone and the result is skipped.
        QMetaObject::invokeMethod(
            this,
            [this, requester = std::move(given.requester), finish = std::move(finish)] {
                --m_pending;
                if (finish && requester)
                    finish();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace dp::app
