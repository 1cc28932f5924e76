/*
 * Runs one file job at a time on a thread of the helper's own. Start marks the helper busy, runs
 * the job there, and posts the finish the job returns back through a queued call. That call clears
 * the busy flag, then runs the finish. Export wraps a writer in such a job and turns its result
 * into the told and failed signals.
 */
#include "app/BackgroundFileWork.h"

#include <QFileInfo>
#include <QMetaObject>
#include <memory>

#include "app/QtText.h"

namespace dp::app {

BackgroundFileWork::BackgroundFileWork(QObject* parent) : QObject(parent) {}

// Joining means the thread has posted its finish before the helper goes; Qt drops that queued call
// with the object.
BackgroundFileWork::~BackgroundFileWork() {
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundFileWork::Start(std::function<std::function<void()>()> work) {
    if (m_busy)
        return false;
    // The last job's thread has posted its result and is ending.
    if (m_thread.joinable())
        m_thread.join();
    m_busy = true;
    emit busyChanged(true);
    m_thread = std::thread([this, work = std::move(work)] {
        std::function<void()> finish = work();
        // The call is queued to this object, so the finish runs on the helper's own thread, the UI
        // thread, and only while the helper lives.
        QMetaObject::invokeMethod(
            this,
            [this, finish = std::move(finish)] {
                // The flag is cleared before finish runs, so a finish may start the next job.
                m_busy = false;
                emit busyChanged(false);
                finish();
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool BackgroundFileWork::Export(const QString& path, std::function<ExportResult()> write,
                                const QString& done) {
    const QString name = QFileInfo(path).fileName();
    const bool started = Start([this, path, name, write = std::move(write), done] {
        // A shared pointer keeps the returned finish copyable, as std::function needs.
        auto result = std::make_shared<ExportResult>(write());
        return [this, path, name, result, done] {
            if (result->ok) {
                emit told(done);
                return;
            }
            emit told(U("没有导出 %1").arg(name));
            emit failed(U("导出失败：%1\n%2").arg(path, FromUtf8(result->errorText)));
        };
    });
    if (started)
        emit told(U("正在导出 %1…").arg(name));
    return started;
}

}  // namespace dp::app
