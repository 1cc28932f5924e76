/*
 * Runs one import at a time on its own thread. The returned finish is posted back through a queued
 * call, which clears the busy flag and then runs it.
 */
#include "app/BackgroundImport.h"

#include <QMetaObject>

namespace dp::app {

BackgroundImport::BackgroundImport(QObject* parent) : QObject(parent) {}

BackgroundImport::~BackgroundImport() {
    if (m_thread.joinable())
        m_thread.join();
}

bool BackgroundImport::Start(std::function<std::function<void()>()> read) {
    if (m_busy)
        return false;
    // The last import's thread has posted its result and is ending.
    if (m_thread.joinable())
        m_thread.join();
    m_busy = true;
    emit busyChanged(true);
    m_thread = std::thread([this, read = std::move(read)] {
        std::function<void()> finish = read();
        QMetaObject::invokeMethod(
            this,
            [this, finish = std::move(finish)] {
                m_busy = false;
                emit busyChanged(false);
                finish();
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace dp::app
