#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "app/AnalysisPage.h"
#include "app/CollectPage.h"
#include "app/Dialogs.h"
#include "app/HelpPage.h"
#include "app/HistoryPage.h"
#include "app/KeyboardNavigation.h"
#include "app/LoginCookieButton.h"
#include "app/Named.h"
#include "app/OutcomeLine.h"
#include "app/OwnItemLookups.h"
#include "app/OwnItemsPage.h"
#include "app/ProgressPanel.h"
#include "app/QtText.h"
#include "app/QtWindowPort.h"
#include "app/StateFlag.h"
#include "app/TabControl.h"
#include "app/UiFont.h"
#include "app/UpdateCheckThread.h"
#include "app/WatchPage.h"
#include "app/WindowMemory.h"
#include "app/WindowStatusBar.h"
#include "rules/RuleBook.h"
#include "store/CollectionStore.h"
#include "text/Version.h"
#include "update/UpdateCheck.h"

namespace dp::app {

MainWindow::MainWindow(Endpoints endpoints, std::shared_ptr<Dialogs> dialogs, QWidget* parent)
    : QMainWindow(parent),
      m_dialogs(std::move(dialogs)),
      m_port(std::make_shared<QtWindowPort>()),
      m_endpoints(std::move(endpoints)),
      m_cookie(m_endpoints.searchHost),
      m_runner(std::make_unique<PressRunner>(m_table, m_endpoints, m_cookie)) {
    m_runner->AddListener(m_port.get());

    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Caption());
    setFont(UiFont(12));
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(kMinimumWidth, kMinimumHeight);
    move(50, 50);

    m_tabs = Named(new TabControl(this), "高级选择夹1", QRect(-7, 2, 871, 454));
    m_tabs->tabBar()->setFont(UiFont(12));
    m_tabs->setAccessibleName(U("页面"));
    m_tabs->tabBar()->setAccessibleName(U("页面"));
    m_collect = new CollectPage(m_table, *m_runner, *m_port, m_dialogs);
    m_tabs->addTab(m_collect, U("  【1】市场数据采集  "));
    m_analysis = new AnalysisPage(m_table, *m_runner, m_dialogs);
    m_tabs->addTab(m_analysis, U("  【2】上下架时间分析  "));
    m_collect->SetPressTimes([this] { return m_analysis->PressTimes(); });
    m_help = new HelpPage;
    m_tabs->addTab(m_help, U("  【3】优化帮助"));
    m_ownItems = new OwnItemsPage(m_dialogs);
    m_tabs->addTab(m_ownItems, U("  【5】我的宝贝  "));
    BuildBesideCaptions();
    WireOwnItems();
    // Placed by hand like every other control, not as the main window's own
    // status bar, so it keeps its own width at the smallest size.
    m_statusBar = Named(new WindowStatusBar(this), "状态条1", QRect(0, height() - 20, 830, 20));
    m_outcome = new OutcomeLine(this);
    connect(m_progress, &ProgressPanel::finished, m_outcome, &OutcomeLine::Show);
    connect(m_collect, &CollectPage::told, m_outcome, &OutcomeLine::Show);
    connect(m_analysis, &AnalysisPage::told, m_outcome, &OutcomeLine::Show);
    connect(m_ownItems, &OwnItemsPage::told, m_outcome, &OutcomeLine::Show);
    // On pages 1 and 3, Tab reaches the controls beside the captions first.
    m_help->PutInTabOrderAfter(m_loginCookie);
    m_collect->PutInTabOrderAfter(m_loginCookie);
    LayOut();

    m_port->Attach(this);
    m_table.SetListener(&m_port->TableRelay());
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::OnPageChanged);
    InstallKeyboardNavigation(this, m_tabs);
    m_collect->FocusKeyword();
}

MainWindow::~MainWindow() {
    BeginClosing();
    // An export may still be reading the table: the page ends its job first.
    delete m_collect;
    m_collect = nullptr;
    // The pages hold the table, the runner and the cookie, which go with
    // the window's members, before the widgets' own clean-up.
    delete m_tabs;
    m_tabs = nullptr;
    m_table.SetListener(nullptr);
}

QString MainWindow::Caption() {
    return U("淘宝宝贝上下架时间优化分析 V") + U(kVersion) + U(" —— 店铺助手工作室 出品");
}

void MainWindow::BuildBesideCaptions() {
    // The progress line below the tabs, the stop button, "登录 Cookie" and
    // 标签1 beside the captions: in sight on every tab.
    m_progress = new ProgressPanel(*m_runner, m_table, this);
    m_progress->StopButton()->setParent(m_tabs);
    connect(m_progress, &ProgressPanel::shortTextChanged, this, [this](const QString& text) {
        setWindowTitle(text.isEmpty() ? Caption() : text + QStringLiteral(" — ") + Caption());
        if (m_outcome)
            LayOut();
    });
    m_loginCookie = new LoginCookieButton(m_cookie, m_dialogs, m_tabs);
    m_flag = new StateFlag(m_tabs);
    // The six captions end before 644; "登录 Cookie ✓" needs 84 pixels, and
    // the stop button stands after 标签1.
    m_loginCookie->setGeometry(644, 1, 84, 20);
    m_progress->StopButton()->setGeometry(803, 1, 52, 20);
    ShowState(m_runner->State());
}

CollectRequest MainWindow::RequestOfChoices() const {
    return m_collect->RequestOfChoices();
}

QString MainWindow::FlagCaption() const {
    return m_flag->text();
}

void MainWindow::ShowState(PressState state) {
    // A posted change that a later one has overtaken shows nothing; the
    // later one shows the state as it stands.
    if (!m_runner || state != m_runner->State())
        return;
    const bool finished = state == PressState::Finished;
    m_flag->Show(finished);
    // A page the active rule could not read may have switched the rule.
    if (finished)
        ShowRuleInUse();
    // The work of every press has ended: keep what they found.
    if (finished && m_history && !m_closing)
        m_history->SaveEndedPresses();
    // Completion while the analysis page is shown builds the grid at once.
    if (finished && m_analysis && m_tabs && m_tabs->currentWidget() == m_analysis)
        m_analysis->Build();
}

void MainWindow::OnPressStarted(uint64_t serial, const CollectRequest& request,
                                const std::vector<RowId>& rows) {
    m_progress->Follow();
    m_analysis->NotePressTime(serial, Now());
    if (m_history && !m_closing)
        m_history->Recorder().PressStarted(serial, request, rows);
}

QString MainWindow::RuleInUseText() const {
    return m_statusBar->RuleText();
}

void MainWindow::ShowRuleInUse() {
    m_statusBar->ShowRuleInUse();
    m_help->ShowRuleInUse();
}

QString MainWindow::StatusText(int part) const {
    return m_statusBar->Text(part);
}

void MainWindow::SetStatusText(int part, const QString& text) {
    m_statusBar->SetText(part, text);
    // The completion message words a changed page by whether this version is
    // the newest; the runner is told, it never reads the status bar.
    if (part == kStatusNewestVersion)
        m_runner->NoteLatestVersion(text == U("已是最新版"));
}

void MainWindow::OnPageChanged(int index) {
    if (m_closing)
        return;
    if (m_tabs->widget(index) == m_analysis)
        m_analysis->Open();
    // A scheduled run may have ended while the window was open.
    if (m_watch && m_tabs->widget(index) == m_watch)
        m_watch->Refresh();
}

void MainWindow::StartUpdateCheck() {
    if (!m_closing)
        m_updateCheck.Start(m_endpoints.versionHost, *m_port, m_unreadPages.get());
}

void MainWindow::UseRuleUpdates(RulesTrust trust, const std::filesystem::path& dataDir) {
    if (m_unreadPages)
        return;
    m_unreadPages = std::make_unique<UnreadPageService>(
        RuleBook::Shared(),
        RulesUpdateRequest{m_endpoints.versionHost, std::move(trust), dataDir, {}, nullptr});
    m_runner->SetUnreadPageHook(m_unreadPages.get());
}

void MainWindow::BeginClosing() {
    if (m_closing)
        return;
    // Work stopped by the close is kept as it stood.
    if (m_history)
        m_history->SaveEndedPresses();
    m_closing = true;
    m_collect->BeginClosing();
    if (m_progress)
        m_progress->Halt();
    // Everything is cancelled first, then every waiting caller released,
    // then every thread joined: none of them waits for this thread any more.
    m_updateCheck.Cancel();
    m_runner->BeginClose();
    m_ownLookups->BeginClose();
    m_port->Shutdown();
    m_dialogs->CloseAll();
    m_runner->Close();
    m_ownLookups->Close();
    m_updateCheck.Close();
}

void MainWindow::LayOut() {
    // At the smallest size every control keeps the place it was built at; the tab
    // control and the status bar take whatever the window gains.
    const int dw = width() - kMinimumWidth;
    const int dh = height() - kMinimumHeight;
    m_tabs->setGeometry(-7, 2, 871 + dw, 454 + dh);
    m_statusBar->setGeometry(0, height() - 20, 830 + dw, 20);
    // Between the tab control and the status bar, the width of the window.
    // The progress line and the outcome of the last work share the row by
    // what they show: the progress line keeps kProgressWidth while there is
    // room, grows for a longer text ("我的宝贝：查询结束：…") and the outcome
    // takes the rest; too narrow for both, each gives up part of its want.
    constexpr int kProgressWidth = 420;
    constexpr int kLeast = 160;
    constexpr int kGap = 8;
    const int progressText = m_progress->fontMetrics().horizontalAdvance(m_progress->Text()) + 4;
    const std::vector<int> widths = ShareFootRow(width() - 12, kGap,
                                                 {{std::max(kProgressWidth, progressText), kLeast},
                                                  {m_outcome->sizeHint().width(), kLeast}});
    m_progress->setGeometry(6, 458 + dh, widths[0], 22);
    m_outcome->setGeometry(6 + widths[0] + kGap, 458 + dh, widths[1], 22);
}

bool MainWindow::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    // A new text in the progress or outcome line asks for the row's shares
    // again.
    if (event->type() == QEvent::LayoutRequest && m_progress && m_outcome)
        LayOut();
    return handled;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayOut();
}

void MainWindow::RestoreLayout() {
    m_remembersLayout = true;
    RestoreWindowLayout(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (m_remembersLayout)
        SaveWindowLayout(this);
    BeginClosing();
    event->accept();
    emit closed();
}

}  // namespace dp::app
