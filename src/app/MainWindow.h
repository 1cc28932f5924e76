#pragma once
// The one window of the tool: three pages (market data, analysis, help) and a
// status bar. Controls carry their window-data names as objectNames.
#include <QMainWindow>
#include <QString>
#include <QTabWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "collect/CollectJob.h"
#include "net/CancelToken.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;

namespace dp {
class ColumnSorter;
}

namespace dp::app {

class BackgroundFileWork;
class AnalysisPage;
class Dialogs;
class HistoryPage;
class ItemTableModel;
class LoginCookieButton;
class OutcomeLine;
class OwnItemLookups;
class OwnItemsPage;
class ProgressPanel;
class QtWindowPort;

// The tab control lays its pages over its whole area, tab strip included, so
// page controls take their places relative to the control itself, and the
// controls beside the captions (标签1, the stop button, "登录 Cookie") are its
// own children, in sight whichever page is shown.
class TabControl final : public QTabWidget {
    Q_OBJECT
  public:
    explicit TabControl(QWidget* parent = nullptr);

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void tabInserted(int index) override;

  private:
    void PlacePages();
};

// The save dialog's settings: not shown on the window, it keeps the filter,
// the default extension and the path chosen last time.
class FileDialogSettings final : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    QString filter;
    QString defaultSuffix;
    QString fileName;  // empty until the first confirmed choice

    // Asks for a file to save with these settings; a confirmed choice is
    // remembered for the next time. Nothing when the seller cancels.
    std::optional<QString> AskSavePath(Dialogs& dialogs, QWidget* parent);
};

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

    // Adds the history page on the store in `dataDir`; until then nothing is
    // kept between runs.
    HistoryPage* OpenHistory(const std::filesystem::path& dataDir);
    HistoryPage* History() const { return m_history; }
    OwnItemsPage* OwnItems() const { return m_ownItems; }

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

    static QString Caption();
    static QString HelpText();  // lines separated by CR LF
    // The program's own guide below the help text: reading the analysis page
    // and acting on it; paragraphs separated by an empty line.
    static QString GuideText();
    static constexpr int kStatusParts = 5;
    // Where the window opens and how small it gets.
    static constexpr int kMinimumWidth = 867;
    static constexpr int kMinimumHeight = 503;

  signals:
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LayOut();
    void LayOutPage1();
    void BuildPage1(QWidget* page);
    // The stop button for the own items' lookups too (after BuildPage1).
    void ConnectOwnItemsStop();
    void BuildPage3(QWidget* page);
    void BuildStatusBar();
    void SetUpTabOrder();
    void SaveLayout();

    void OnCollect();
    void OnClear();
    void OnExport();
    void OnHeaderClicked(int column);
    void OnPageChanged(int index);
    void OnRowsAdded();
    void BeginClosing();

    std::shared_ptr<Dialogs> m_dialogs;
    // The port first: its table relay outlives the table's reports.
    std::shared_ptr<QtWindowPort> m_port;
    const Endpoints m_endpoints;
    ItemTable m_table;
    dp::LoginCookie m_cookie;
    std::unique_ptr<PressRunner> m_runner;
    // The own items' lookups: a runner of their own over a table of their own.
    std::unique_ptr<OwnItemLookups> m_ownLookups;
    CancelToken m_closeToken;  // the update check's
    std::thread m_updateCheck;
    std::unique_ptr<ColumnSorter> m_sorter;
    bool m_closing = false;
    bool m_remembersLayout = false;

    TabControl* m_tabs = nullptr;
    QLabel* m_flag = nullptr;
    QLineEdit* m_keyword = nullptr;
    QPushButton* m_collect = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_export = nullptr;
    FileDialogSettings* m_fileDialog = nullptr;
    BackgroundFileWork* m_fileWork = nullptr;
    QRadioButton* m_wholeMarket = nullptr;
    QRadioButton* m_tmall = nullptr;
    QRadioButton* m_popularity = nullptr;
    QRadioButton* m_sales = nullptr;
    QButtonGroup* m_sourceGroup = nullptr;
    QButtonGroup* m_sortGroup = nullptr;
    QComboBox* m_pages = nullptr;
    QTableView* m_itemView = nullptr;
    ItemTableModel* m_itemModel = nullptr;
    QWidget* m_page1 = nullptr;
    ProgressPanel* m_progress = nullptr;
    OutcomeLine* m_outcome = nullptr;
    LoginCookieButton* m_loginCookie = nullptr;
    AnalysisPage* m_analysis = nullptr;
    QLabel* m_help = nullptr;
    QLabel* m_guide = nullptr;
    HistoryPage* m_history = nullptr;
    OwnItemsPage* m_ownItems = nullptr;
    QStatusBar* m_statusBar = nullptr;
    std::array<QLabel*, kStatusParts> m_statusParts{};
};

}  // namespace dp::app
