#pragma once
// The sixth page: the weekly watch. Add and remove watched keywords (with the
// own items of the fifth page attached), set the platform's weekly run, run
// the watch now, and read the last run's findings with a link to its report.
// The store's work goes through the history's worker; the scheduler's tools
// run there too; a run now is the program's own `watch run` in a child
// process, so it takes the same lock as a scheduled one.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "plan/DelistPlan.h"
#include "store/CollectionStore.h"
#include "watch/ScheduleUnits.h"
#include "watch/Scheduler.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProcess;
class QPushButton;
class QTimeEdit;
class QUrl;

namespace dp::app {

class StoreWorker;

class WatchPage final : public QWidget {
    Q_OBJECT
  public:
    WatchPage(StoreWorker& worker, std::filesystem::path dataDir, QWidget* parent = nullptr);
    ~WatchPage() override;

    // The own items of the fifth page, attached to a keyword when asked.
    using OwnItemsFn = std::function<std::vector<OwnItem>()>;
    void SetOwnItems(OwnItemsFn ownItems) { m_ownItems = std::move(ownItems); }

    // The scheduler's tools (systemctl, schtasks); the system's by default.
    void SetTools(RunTool tools) { m_tools = std::move(tools); }

    // Reads the list and the last run again from the store.
    void Refresh();
    void AddKeyword();
    void RemoveSelected();
    void Schedule();
    void Unschedule();
    void RunNow();

    const std::vector<WatchedKeyword>& Listed() const { return m_listed; }
    // The last run's findings line as the window shows it at its start
    // ("本周提醒：… 打开报告"); empty when there is none.
    QString LastRunLine() const { return m_lastLine; }

  signals:
    // The list and the last run were read (after Refresh).
    void refreshed();
    // The last run found something to act on: its line, and its report.
    void findings(const QString& line, const QString& report);
    void told(const QString& text);
    // The seller asked for the last run's report; the window opens it.
    void reportAsked(const QUrl& report);

  private:
    void Show(std::vector<WatchedKeyword> list, std::optional<WatchRunRecord> last,
              std::optional<WeeklyTime> schedule);
    void Tell(const QString& text);

    StoreWorker& m_worker;
    const std::filesystem::path m_dataDir;
    OwnItemsFn m_ownItems;
    RunTool m_tools = SystemTools();
    std::vector<WatchedKeyword> m_listed;
    QString m_lastLine;

    QLineEdit* m_keyword = nullptr;
    QComboBox* m_source = nullptr;
    QComboBox* m_order = nullptr;
    QComboBox* m_pages = nullptr;
    QCheckBox* m_attach = nullptr;
    QListWidget* m_list = nullptr;
    QComboBox* m_weekday = nullptr;
    QTimeEdit* m_time = nullptr;
    QLabel* m_schedule = nullptr;
    QLabel* m_lastRun = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_run = nullptr;
    QProcess* m_process = nullptr;
};

}  // namespace dp::app
