#pragma once
// The sixth page: the weekly watch. Add and remove watched keywords (with the
// own items of the fifth page attached), set the platform's weekly run, run
// the watch now, and read the last run's findings with a link to its report.
// The store's work goes through the history's worker; the scheduler's tools
// run there too; a run now is the program's own `watch run` in a child
// process, so it takes the same lock as a scheduled one.
#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "net/Endpoints.h"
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
    // The window's host options, which a run now passes on ("--search-host",
    // URL, ...), so it asks the hosts the window asks.
    void SetHostArguments(QStringList arguments) { m_hostArguments = std::move(arguments); }
    // The program a run now starts; the window's own (ChildRunProgram) by
    // default.
    void SetProgram(QString program) { m_program = std::move(program); }
    // The kept login cookie a run now sends (--cookie-file) when it exists;
    // the file in the user's config folder by default.
    void SetCookieFile(std::filesystem::path file) { m_cookieFile = std::move(file); }
    // The arguments of a run now: `watch run` with the data folder, the host
    // options, the kept cookie when there is one, and --no-notify (the window
    // shows the outcome itself, so the run never waits for a click).
    QStringList RunArguments() const;

    // Reads the list and the last run again from the store.
    void Refresh();
    void AddKeyword();
    void RemoveSelected();
    void Schedule();
    void Unschedule();
    void RunNow();

    const std::vector<WatchedKeyword>& Listed() const { return m_listed; }
    // The last run's findings line as the window shows it at its start
    // ("每周关注（2026-12-14 09:00）：本周提醒：…"); empty when there is none
    // or its report was opened from the window.
    QString LastRunLine() const { return m_lastLine; }
    // The seller opened a run's report (its path): the reminder of that run
    // is done, now and at the next start.
    void NoteReportOpened(const QString& report);

  signals:
    // The list and the last run were read (after Refresh).
    void refreshed();
    // The last run found something to act on: its line, and its report.
    void findings(const QString& line, const QString& report);
    void told(const QString& text);
    // The seller asked for the last run's report; the window opens it.
    void reportAsked(const QUrl& report);
    // The report of the reminder was opened: the reminder goes.
    void reminderDone();

  private:
    void Show(std::vector<WatchedKeyword> list, std::optional<WatchRunRecord> last,
              const std::vector<std::string>& schedule);
    void Tell(const QString& text);
    void RunEnded(int code, bool crashed);
    static bool ReportWasOpened(const QString& report);

    StoreWorker& m_worker;
    const std::filesystem::path m_dataDir;
    OwnItemsFn m_ownItems;
    RunTool m_tools = SystemTools();
    QStringList m_hostArguments;
    QString m_program;
    std::filesystem::path m_cookieFile;
    std::vector<WatchedKeyword> m_listed;
    QString m_lastLine;
    QString m_lastReport;  // of the reminder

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

// The host options as a run's arguments: each endpoint the window uses.
QStringList HostArguments(const Endpoints& endpoints);

}  // namespace dp::app
