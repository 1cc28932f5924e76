#pragma once
// One file import at a time off the UI thread: the reading and parsing run
// on a thread of the helper's own, and what is done with the result runs
// back on the UI thread. The helper joins its thread when it goes; a result
// that arrives after it is gone is dropped.
#include <QObject>
#include <functional>
#include <thread>

namespace dp::app {

class BackgroundImport final : public QObject {
    Q_OBJECT

  public:
    explicit BackgroundImport(QObject* parent = nullptr);
    ~BackgroundImport() override;
    BackgroundImport(const BackgroundImport&) = delete;
    BackgroundImport& operator=(const BackgroundImport&) = delete;

    // `read` runs on the import's thread and returns what the UI thread runs
    // then. False, and nothing runs, while an import is under way.
    bool Start(std::function<std::function<void()>()> read);
    bool Busy() const { return m_busy; }

  signals:
    void busyChanged(bool busy);

  private:
    std::thread m_thread;
    bool m_busy = false;  // the UI thread's
};

}  // namespace dp::app
