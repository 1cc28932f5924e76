#pragma once
// The history store on a thread of its own: SQLite's work (opening, saving,
// listing, loading, removing) never holds the UI thread. Jobs run one after
// another in the order given, each with the store (null until one opened);
// what a job returns runs back on the UI thread, unless the object that gave
// the job has gone meanwhile. A job itself reads nothing of that object: it
// may go before the job runs. When the worker goes it still runs every job it
// was given, so no save is lost, then joins its thread; the results that come
// after are dropped.
#include <QObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "store/CollectionStore.h"

namespace dp::app {

class StoreWorker final : public QObject {
    Q_OBJECT

  public:
    // Runs on the worker's thread; may open or replace the store.
    using Job = std::function<std::function<void()>(std::unique_ptr<CollectionStore>& store)>;

    explicit StoreWorker(QObject* parent = nullptr);
    ~StoreWorker() override;
    StoreWorker(const StoreWorker&) = delete;
    StoreWorker& operator=(const StoreWorker&) = delete;

    // `requester` (UI thread) is the object whose result it is.
    void Run(QObject* requester, Job job);
    // True when every job given has run and its result has been taken (UI thread).
    bool Idle() const { return m_pending == 0; }

  private:
    void Loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    struct Given {
        QPointer<QObject> requester;  // made and read on the UI thread only
        Job job;
    };
    std::deque<Given> m_jobs;
    bool m_quit = false;
    std::unique_ptr<CollectionStore> m_store;  // the worker thread's while it runs
    int m_pending = 0;                         // the UI thread's
    std::thread m_thread;
};

}  // namespace dp::app
