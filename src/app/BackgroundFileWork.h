#pragma once
// One file job at a time off the UI thread, an import or an export: the
// reading and parsing, or the writing, run on a thread of the helper's own,
// and what is done with the result runs back on the UI thread. The helper
// joins its thread when it goes; a result that arrives after it is gone is
// dropped.
#include <QObject>
#include <QString>
#include <functional>
#include <thread>

#include "listops/CsvExport.h"

namespace dp::app {

class BackgroundFileWork final : public QObject {
    Q_OBJECT

  public:
    explicit BackgroundFileWork(QObject* parent = nullptr);
    ~BackgroundFileWork() override;
    BackgroundFileWork(const BackgroundFileWork&) = delete;
    BackgroundFileWork& operator=(const BackgroundFileWork&) = delete;

    // `work` runs on the helper's thread and returns what the UI thread runs
    // then. False, and nothing runs, while a job is under way.
    bool Start(std::function<std::function<void()>()> work);
    bool Busy() const { return m_busy; }
    // An export as a job: `write` holds a copy of what it writes, since the
    // window may change meanwhile. Says "正在导出 <name>…" through `told` at
    // once, then `done`; or "没有导出 <name>" and, through `failed`, why.
    bool Export(const QString& path, std::function<ExportResult()> write, const QString& done);

  signals:
    void busyChanged(bool busy);
    void told(const QString& text);
    void failed(const QString& text);

  private:
    std::thread m_thread;
    bool m_busy = false;  // the UI thread's
};

}  // namespace dp::app
