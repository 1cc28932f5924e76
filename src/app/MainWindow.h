#pragma once
// The one window of the tool: its pages (market data, analysis, help, history,
// own items) and a status bar. Controls carry their window-data names as
// objectNames.
#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <memory>

#include "app/UpdateCheckThread.h"
#include "collect/CollectJob.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"
#include "update/RulesKeys.h"
#include "update/UnreadPageService.h"

namespace dp::app {

class AnalysisPage;
class CollectPage;
class Dialogs;
class HelpPage;
class HistoryPage;
class LoginCookieButton;
class OutcomeLine;
class OwnItemLookups;
class OwnItemsPage;
class ProgressPanel;
class StateFlag;
class QtWindowPort;
class TabControl;
class WatchPage;
class WindowStatusBar;

// A real top-level window (a frame to screen readers). It opens at its
// smallest size; the controls keep their places at that size, and the item
// table and the grid take any room the window gains.
class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    MainWindow(Endpoints endpoints, std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The core the window shows: the item table, the press runner and the
    // login cookie, owned by the window and closed with it.
    ItemTable& Table() { return m_table; }
    PressRunner& Runner() { return *m_runner; }
    dp::LoginCookie& Cookie() { return m_cookie; }
    Dialogs& GetDialogs() { return *m_dialogs; }
    // The window as the core's listener (the runner's and the update check's).
    const std::shared_ptr<QtWindowPort>& Port() const { return m_port; }

    // The seller's choices on page 1 as one press (UI thread).
    CollectRequest RequestOfChoices() const;

    // 标签1 shows the runner's state: "未结束" or "已结束" (UI thread). The
    // finished state also keeps the ended presses and builds a shown grid.
    QString FlagCaption() const;
    void ShowState(PressState state);
    // A press began (UI thread): the history remembers it.
    void OnPressStarted(uint64_t serial, const CollectRequest& request,
                        const std::vector<RowId>& rows);
    QString StatusText(int part) const;
    void SetStatusText(int part, const QString& text);
    // The page rule in use, on the status bar and the help page (UI thread).
    QString RuleInUseText() const;
    void ShowRuleInUse();

    // Adds the history page on the store in `dataDir`; until then nothing is
    // kept between runs.
    HistoryPage* OpenHistory(const std::filesystem::path& dataDir);
    HistoryPage* History() const { return m_history; }
    OwnItemsPage* OwnItems() const { return m_ownItems; }
    WatchPage* Watch() const { return m_watch; }

    // "登录 Cookie"; LoginCookie()->LoadKept() takes the kept cookie at start.
    LoginCookieButton* LoginCookie() const { return m_loginCookie; }
    // The line that says how the last work ended, below the tabs.
    OutcomeLine* Outcome() const { return m_outcome; }

    // Brings back the size, place, splitters and column widths the window
    // had when it last closed, and keeps them at this run's close. Without
    // it (tests) the window opens as built and remembers nothing.
    void RestoreLayout();

    // Starts the update check on a thread of its own; only the close waits
    // for it (the close cancels it first).
    void StartUpdateCheck();
    // Newer page rules from the version host, trusted by `trust`, installed in
    // <dataDir>/rules: at the update check and for a page no rule reads,
    // which is kept in <dataDir>/diagnostics when none reads it after the
    // update either. Once, before the first press.
    void UseRuleUpdates(RulesTrust trust, const std::filesystem::path& dataDir);

    static QString Caption();
    // Where the window opens and how small it gets.
    static constexpr int kMinimumWidth = 867;
    static constexpr int kMinimumHeight = 503;

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void BuildBesideCaptions();
    void WireOwnItems();
    void LayOut();
    void AddWatchPage(const std::filesystem::path& dataDir);
    void OnPageChanged(int index);
    void BeginClosing();

    std::shared_ptr<Dialogs> m_dialogs;
    // The port first: its table relay outlives the table's reports.
    std::shared_ptr<QtWindowPort> m_port;
    const Endpoints m_endpoints;
    ItemTable m_table;
    dp::LoginCookie m_cookie;
    // Before the runner: its page jobs call it.
    std::unique_ptr<UnreadPageService> m_unreadPages;
    std::unique_ptr<PressRunner> m_runner;
    // The own items' lookups: a runner of their own over a table of their own.
    std::unique_ptr<OwnItemLookups> m_ownLookups;
    UpdateCheckThread m_updateCheck;
    bool m_closing = false;
    bool m_remembersLayout = false;

    TabControl* m_tabs = nullptr;
    StateFlag* m_flag = nullptr;
    CollectPage* m_collect = nullptr;
    AnalysisPage* m_analysis = nullptr;
    HelpPage* m_help = nullptr;
    HistoryPage* m_history = nullptr;
    OwnItemsPage* m_ownItems = nullptr;
    WatchPage* m_watch = nullptr;
    ProgressPanel* m_progress = nullptr;
    OutcomeLine* m_outcome = nullptr;
    LoginCookieButton* m_loginCookie = nullptr;
    WindowStatusBar* m_statusBar = nullptr;
};

}  // namespace dp::app
