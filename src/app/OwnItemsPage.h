#pragma once
// Page 5, the seller's own items: the pasted or imported list, the lookup
// of their delisting times, the plan that spreads them over the good hours
// of the competitors' grid, and its export.
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace dp {
class CollectionStore;
}

namespace dp::app {

class Dialogs;
class FileDialogSettings;

class OwnItemsPage final : public QWidget {
    Q_OBJECT
  public:
    OwnItemsPage(std::shared_ptr<Dialogs> dialogs, QWidget* parent = nullptr);

    // The competitors' analysis with these own ids left out, as the
    // analysis page would make it now.
    using CompetitorsFn =
        std::function<SlotAnalysis(const std::unordered_set<std::string>& ownItemIds)>;
    void SetCompetitors(CompetitorsFn competitors) { m_competitors = std::move(competitors); }
    // Starts the lookups of the items (UI thread); false when they cannot
    // start now. The page learns the times through SetTimes.
    using LookUpFn = std::function<bool(const std::vector<OwnItem>& items)>;
    void SetLookUp(LookUpFn lookUp) { m_lookUp = std::move(lookUp); }
    // Restores the list kept in the store and keeps it there from now on.
    void SetStore(CollectionStore* store);

    const std::vector<OwnItem>& Items() const { return m_items; }
    std::unordered_set<std::string> ItemIds() const;
    const DelistPlan& Plan() const { return m_plan; }

    // Reads the text box; false (with a message, nothing changed) when it
    // is refused. Times already found stay with their ids.
    bool ReadList();
    // The delisting times found (item id, text), as the lookups end.
    void SetTimes(const std::vector<std::pair<std::string, std::string>>& times);
    // While the lookups run: how many of them have ended.
    void ShowProgress(int done, int asked);
    // While the lookups run: the time (or failure text) one of them found,
    // shown in its row at once; the list takes it with SetTimes at the end.
    void ShowLookedUp(const std::string& itemId, const std::string& delistText);
    // The lookups ended; `message` is their completion message (may be
    // empty). Stopped: the seller stopped them, so some items may not have
    // been looked up this time.
    void LookupsEnded(const QString& message, bool stopped = false);
    // The seller asked the running lookups to stop.
    void LookupsStopping();
    void ImportFile();
    void LookUp();
    void MakePlan();
    void Export();

  signals:
    // The list or the times changed: the grid's own marks follow.
    void itemsChanged();
    // The lookups began (true) or ended (false): the window's stop button follows.
    void lookupsRunning(bool running);

  private:
    void ShowItems();
    void ShowPlan();
    void Keep();
    void Tell(const QString& text);

    std::shared_ptr<Dialogs> m_dialogs;
    CompetitorsFn m_competitors;
    LookUpFn m_lookUp;
    CollectionStore* m_store = nullptr;

    QPlainTextEdit* m_text = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_lookUpButton = nullptr;
    QPushButton* m_planButton = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_status = nullptr;
    QTableWidget* m_table = nullptr;
    FileDialogSettings* m_fileDialog = nullptr;

    std::vector<OwnItem> m_items;
    DelistPlan m_plan;
    bool m_planned = false;
};

}  // namespace dp::app
