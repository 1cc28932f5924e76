#pragma once
// Page 5, the seller's own items: the pasted or imported list, the lookup
// of their delisting times, the plan that spreads them over the good hours
// of the competitors' grid, and its export.
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "ownitems/OwnItemsService.h"
#include "plan/DelistPlan.h"
#include "plan/OwnItemText.h"
#include "plan/PlanExport.h"
#include "plan/PlanStale.h"
#include "store/CollectionStore.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace dp {
class CollectionStore;
}

namespace dp::app {

class BackgroundFileWork;
class StoreWorker;
class Dialogs;
class FileDialogSettings;

class OwnItemsPage final : public QWidget {
    Q_OBJECT
  public:
    OwnItemsPage(std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr);

    // The grid the analysis page shows: the competitors' analysis with the
    // own items left out and their cells filled.
    using CompetitorsFn = std::function<SlotAnalysis()>;
    void SetCompetitors(CompetitorsFn competitors) { m_competitors = std::move(competitors); }
    // The basis line of that grid ("依据：…"), which the plan's export ends with.
    using BasisFn = std::function<std::string()>;
    void SetBasis(BasisFn basis) { m_basisOf = std::move(basis); }
    // The key of the competitors' data as it stands now (the item table and
    // the analysis settings), read without building the grid.
    using GridKeyFn = std::function<GridKey()>;
    void SetGridKey(GridKeyFn key) { m_gridKey = std::move(key); }
    // The keyword the export's suggested name begins with ("<keyword>-plan.csv").
    using KeywordFn = std::function<QString()>;
    void SetKeyword(KeywordFn keyword) { m_keyword = std::move(keyword); }
    // Why a plan cannot be made now (a press or the own lookups run), or "".
    using BusyFn = std::function<QString()>;
    void SetBusy(BusyFn busy) { m_busy = std::move(busy); }
    // Starts the lookups of `which` of the items (UI thread); false when they
    // cannot start now. The page learns the times through LookupsEnded.
    using LookUpFn = std::function<bool(const std::vector<OwnItem>& items, LookUpWhich which)>;
    void SetLookUp(LookUpFn lookUp) { m_lookUp = std::move(lookUp); }
    // Restores the list kept in the store and keeps it there from now on.
    // Restores the items kept last time and keeps every change, through the
    // history store's worker.
    void SetStore(StoreWorker* worker);

    const std::vector<OwnItem>& Items() const { return m_items; }
    std::unordered_set<std::string> ItemIds() const;
    const DelistPlan& Plan() const { return m_plan; }

    // Reads the text box; false (with a message, nothing changed) when it
    // is refused. Times already found stay with their ids.
    bool ReadList();
    // The delisting times found (item id, text).
    void SetTimes(const std::vector<std::pair<std::string, std::string>>& times);
    // While the lookups run: how many of them have ended.
    void ShowProgress(int done, int asked);
    // While the lookups run: the time (or failure text) one of them found,
    // shown in its row at once; the list takes it when they end.
    void ShowLookedUp(const std::string& itemId, const std::string& delistText);
    // The lookups ended (or were stopped): the list takes what they found.
    void LookupsEnded(const OwnLookupsEnd& end);
    // The seller asked the running lookups to stop.
    void LookupsStopping();
    // The grid may have changed: the plan checks what it was made from.
    void GridChanged();
    // True once a plan was made and nothing it rests on has changed since.
    bool PlanCurrent() const { return m_planned && m_change == PlanChange::None; }
    // What changed since the plan was made (None: nothing, or no plan).
    PlanChange Change() const { return m_change; }
    // Compares the plan with the data as it stands and marks it when they differ.
    void CheckPlan();
    void ImportFile();
    // Asks the items without a time; LookUpAll asks every item again.
    void LookUp();
    void LookUpAll();
    void MakePlan();
    void Export();
    // The plan's moves as calendar reminders (an .ics file).
    void ExportCalendar();

  signals:
    // The list or the times changed: the grid's own marks follow.
    void itemsChanged();
    // The lookups began (true) or ended (false): the window's stop button follows.
    void lookupsRunning(bool running);
    // The lookups ended: their outcome as the status line says it.
    void lookupsEnded(const QString& text);
    // A short confirmation of what was done ("已导出计划…到 连衣裙-plan.csv").
    void told(const QString& text);

  private:
    void StartLookups(LookUpWhich which);
    void ShowItems();
    void ShowPlan();
    // The plan's rows in the order the table shows them.
    DelistPlan PlanAsShown() const;
    // A plan to export, or false with the reason told.
    bool ReadyToExport();
    // "<keyword>-plan.<suffix>" in the folder `settings` chose last.
    void SuggestName(FileDialogSettings& settings, const QString& defaultSuffix) const;
    void ShowSummary();
    void showEvent(QShowEvent* event) override;
    void ShowCurrentTime(QTableWidgetItem* cell, const OwnItem& item, const DateTime& today);
    // The list as the text box holds it, without a word on refusal (the
    // actions that read it say that).
    void ReadListQuietly();
    // The list as typed: its summary, or why it is refused, in the status.
    void ReadListAsTyped();
    // Takes the parsed list; `quiet` says nothing unless it changed.
    void TakeList(const OwnItemParse& parse, bool quiet);
    void Keep();
    void Restore(const std::vector<SavedOwnItem>& saved);
    void Tell(const QString& text);
    void SetStatus(const QString& text);
    void SetSummary(const QString& text);
    void SetLookupsRunning(bool running);
    // The items of a file read off the UI thread, or why none were taken.
    void TakeImport(const QString& path, const OwnItemParse& parse);

    std::shared_ptr<Dialogs> m_dialogs;
    CompetitorsFn m_competitors;
    BasisFn m_basisOf;
    GridKeyFn m_gridKey;
    KeywordFn m_keyword;
    BusyFn m_busy;
    LookUpFn m_lookUp;
    QPointer<StoreWorker> m_worker;

    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_import = nullptr;
    BackgroundFileWork* m_fileWork = nullptr;
    QPushButton* m_lookUpButton = nullptr;
    QPushButton* m_lookUpAllButton = nullptr;
    QPushButton* m_planButton = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_calendar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_summary = nullptr;
    QTableWidget* m_table = nullptr;
    // The width each plan column was last fitted to (0: never): a column at
    // another width than this or the default was set by the seller.
    std::array<int, kPlanColumnCount> m_fittedWidths{};
    FileDialogSettings* m_fileDialog = nullptr;
    FileDialogSettings* m_calendarDialog = nullptr;
    // Fires when the plan's first relist moment comes within the lead.
    QTimer* m_dueTimer = nullptr;
    QTimer* m_readTimer = nullptr;

    std::vector<OwnItem> m_items;
    DelistPlan m_plan;
    std::string m_basis;  // of the grid m_plan was made from
    bool m_planned = false;
    PlanChange m_change = PlanChange::None;  // once marked, until the next plan
    bool m_noCompetitors = false;            // the plan's grid counted no competitor
};

}  // namespace dp::app
