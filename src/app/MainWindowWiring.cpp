// The pages that are wired to more than the core: page 5 (the seller's own
// items) to the analysis, the lookups and the stop button; pages 4 and 6 (the
// history and the weekly watch), added once the store opens.
#include <QPushButton>
#include <QUrl>
#include <unordered_set>

#include "analysis/GridKey.h"
#include "analysis/SlotAnalysis.h"
#include "app/AnalysisPage.h"
#include "app/CollectPage.h"
#include "app/Dialogs.h"
#include "app/HistoryPage.h"
#include "app/KeyboardNavigation.h"
#include "app/MainWindow.h"
#include "app/OutcomeLine.h"
#include "app/OwnItemLookups.h"
#include "app/OwnItemsPage.h"
#include "app/ProgressPanel.h"
#include "app/QtText.h"
#include "app/TabControl.h"
#include "app/WatchPage.h"
#include "store/CollectionStore.h"

namespace dp::app {

void MainWindow::WireOwnItems() {
    // The plan rests on the grid the analysis page shows, built from the
    // data as it stands; whether a plan still holds is told by the data's key.
    m_ownItems->SetCompetitors([this] {
        m_analysis->Build();
        return m_analysis->Analysis();
    });
    m_ownItems->SetGridKey(
        [this] { return GridKeyOf(AnalysisRowsOf(m_table), m_analysis->Options()); });
    m_ownItems->SetBasis([this] { return m_analysis->BasisText(); });
    m_ownItems->SetKeyword([this] { return m_collect->Keyword(); });
    m_ownItems->SetBusy([this] {
        if (m_ownLookups->Running())
            return U("正在查询我的宝贝的下架时间：查询结束后再生成计划。");
        if (m_runner->Running())
            return U("正在采集数据：采集结束后再生成计划。");
        return QString();
    });
    m_ownLookups = std::make_unique<OwnItemLookups>(m_endpoints, m_cookie, m_ownItems);
    m_ownItems->SetLookUp([this](const std::vector<OwnItem>& items, LookUpWhich which) {
        return !m_closing && m_ownLookups->Start(items, which);
    });
    connect(m_ownItems, &OwnItemsPage::itemsChanged, this,
            [this] { m_analysis->SetOwnItems(m_ownItems->Items()); });
    connect(m_analysis, &AnalysisPage::rebuilt, m_ownItems, &OwnItemsPage::GridChanged);

    // The one stop button also stops the own items' lookups, and is there
    // to press while they run, whatever the collection does.
    QPushButton* stop = m_progress->StopButton();
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_ownLookups->Stop())
            m_ownItems->LookupsStopping();
    });
    connect(m_ownItems, &OwnItemsPage::lookupsRunning, this, [this](bool running) {
        if (!m_closing)
            m_progress->StopButton()->setEnabled(running || m_runner->Running());
    });
    // The window's progress line follows them too, whichever tab is open.
    connect(m_ownLookups.get(), &OwnItemLookups::progress, this, [this](int done, int asked) {
        if (!m_closing)
            m_progress->ShowSideWork(U("我的宝贝：查询下架时间 %1/%2").arg(done).arg(asked),
                                     U("我的宝贝 %1/%2").arg(done).arg(asked), true);
    });
    connect(m_ownItems, &OwnItemsPage::lookupsEnded, this, [this](const QString& text) {
        if (!m_closing)
            m_progress->ShowSideWork(U("我的宝贝：") + text, text, false);
    });
    // The collection's end turns the button off; the lookups may still run.
    connect(m_progress, &ProgressPanel::finished, this, [this] {
        if (!m_closing && m_ownLookups->Running())
            m_progress->StopButton()->setEnabled(true);
    });
}

HistoryPage* MainWindow::OpenHistory(const std::filesystem::path& dataDir) {
    if (!m_history) {
        m_history = new HistoryPage(m_table, *m_runner, *m_dialogs);
        m_tabs->insertTab(m_tabs->indexOf(m_ownItems), m_history, U("  【4】历史记录  "));
        // Rows from the history come complete: with no work running, the
        // analysis page may build its grid from them at once.
        connect(m_history, &HistoryPage::rowsAdded, this,
                [this] { m_runner->RowsArrivedComplete(); });
        connect(m_history, &HistoryPage::told, m_outcome, &OutcomeLine::Show);
        m_history->SetOwnIds([this] {
            std::unordered_set<std::string> ids;
            for (const OwnItem& item : m_ownItems->Items())
                ids.insert(item.itemId);
            return ids;
        });
        connect(m_history, &HistoryPage::collectionOpened, m_analysis,
                [this](quint64 press, qint64 t) {
                    m_analysis->NotePressTime(press, MarketTimeFromUnixSeconds(t));
                });
    }
    LetTabLeaveViews(m_history);
    m_history->OpenStore(StoreFileIn(dataDir));
    m_ownItems->SetStore(&m_history->Worker());
    if (!m_watch)
        AddWatchPage(dataDir);
    return m_history;
}

void MainWindow::AddWatchPage(const std::filesystem::path& dataDir) {
    // The watch keeps its list and runs in the history's store, through the
    // same worker.
    m_watch = new WatchPage(m_history->Worker(), dataDir);
    m_tabs->addTab(m_watch, U("  【6】每周关注  "));
    m_watch->SetOwnItems([this] { return m_ownItems->Items(); });
    // A run now asks the hosts the window asks.
    m_watch->SetHostArguments(HostArguments(m_endpoints));
    connect(m_watch, &WatchPage::told, m_outcome, &OutcomeLine::Show);
    // Reports open through the dialogs, as every link of the window does.
    connect(m_watch, &WatchPage::reportAsked, this,
            [this](const QUrl& report) { m_dialogs->OpenUrl(report); });
    connect(m_outcome, &QLabel::linkActivated, this, [this](const QString& link) {
        m_dialogs->OpenUrl(QUrl(link));
        m_watch->NoteReportOpened(QUrl(link).toLocalFile());
    });
    // Once its report was opened, from the line or from the page, the
    // reminder leaves the line.
    connect(m_watch, &WatchPage::reminderDone, m_outcome, &OutcomeLine::ReportDone);
    // At the start, the last run's findings, with the way to its report.
    connect(
        m_watch, &WatchPage::findings, m_outcome,
        [this](const QString& line, const QString& report) {
            if (!m_closing)
                m_outcome->ShowWithReport(line, report);
        },
        Qt::SingleShotConnection);
    LetTabLeaveViews(m_watch);
    m_watch->Refresh();
}

}  // namespace dp::app
