#pragma once
// The fourth page: the kept collections, newest first. Open one into the item
// table, delete one, filter by keyword, compare two of one keyword, and bring
// an exported table back in. Owns the store, on a worker thread of its own,
// and the record of the presses whose work has not ended yet; without a
// usable store it says so once and the rest of the window works on.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "listops/CsvImport.h"
#include "press/PressRecorder.h"
#include "press/PressRunner.h"
#include "store/CollectionStore.h"
#include "store/CompareCollections.h"
#include "table/ItemTable.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace dp::app {

class BackgroundFileWork;
class StoreWorker;
class Dialogs;

class HistoryPage final : public QWidget {
    Q_OBJECT
  public:
    HistoryPage(ItemTable& table, PressRunner& runner, Dialogs& dialogs, QWidget* parent = nullptr);
    ~HistoryPage() override;

    // Opens the store; a store that cannot be used, or only read, is said
    // once in a box that does not block the window.
    void OpenStore(const std::filesystem::path& file, const CollectionStore::Options& options = {});
    // Every use of the store goes through its worker, in order.
    StoreWorker& Worker() { return *m_worker; }
    // The ids of the seller's own items, which a comparison leaves out.
    using OwnIdsFn = std::function<std::unordered_set<std::string>()>;
    void SetOwnIds(OwnIdsFn ownIds) { m_ownIds = std::move(ownIds); }

    // A press of the collect button that reserved these rows.
    void NotePress(CollectionInfo info, std::vector<RowId> rows);
    // Remembers the presses of the runner (the window passes it their start).
    PressRecorder& Recorder() { return m_presses; }
    // Saves every noted press whose work has ended (all of them: called when
    // the completion is announced, and at close for work that was stopped).
    void SaveEndedPresses();

    // Reads the list again from the store, with the filter as it stands.
    void Refresh();
    // The collections as listed, row by row.
    const std::vector<CollectionInfo>& Listed() const { return m_listed; }

    // The actions of the page's buttons, for the rows selected in the list.
    void OpenSelected();
    void DeleteSelected();
    void CompareSelected();
    void ImportFile();

  signals:
    // Rows were appended to the item table from the store or a file.
    void rowsAdded(int count);
    // A kept collection was appended as press `press`; it was collected at
    // `startedUnix`.
    void collectionOpened(quint64 press, qint64 startedUnix);
    // A short confirmation of what was done ("已导入 136 行（连衣裙.csv）").
    void told(const QString& text);

  private:
    void BuildCompareView();
    void ShowComparison(const CollectionInfo& older, const CollectionInfo& newer,
                        const CollectionComparison& comparison);
    void Tell(const QString& text);
    // The rows of a file read off the UI thread, or why none were taken.
    void KeepImported(std::vector<Collection> collections);
    void TakeImport(const QString& path, ImportResult result);
    void ShowStoreState(const QString& text);
    void ShowListed(std::vector<CollectionInfo> listed);
    std::vector<int> SelectedRows() const;

    ItemTable& m_table;
    PressRunner& m_runner;
    Dialogs& m_dialogs;
    OwnIdsFn m_ownIds;
    StoreWorker* m_worker = nullptr;
    bool m_usable = false;    // a store opened
    bool m_readOnly = false;  // and may only be read
    PressRecorder m_presses;
    bool m_saveFailed = false;
    std::vector<CollectionInfo> m_listed;

    QLineEdit* m_filter = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_import = nullptr;
    BackgroundFileWork* m_reading = nullptr;
    QLabel* m_state = nullptr;
    QTableWidget* m_list = nullptr;
    QTabWidget* m_compareTabs = nullptr;
    QLabel* m_compareTitle = nullptr;
    QLabel* m_compareConditions = nullptr;  // shown when the two were collected differently
    QTableWidget* m_added = nullptr;
    QTableWidget* m_gone = nullptr;
    QTableWidget* m_moved = nullptr;
    QTableWidget* m_difference = nullptr;
};

// The cell colour of a difference on a diverging scale: white at 0, deeper
// red the more it grew, deeper blue the more it shrank, relative to `maxAbs`.
QColor DivergingColor(double value, double maxAbs);

}  // namespace dp::app
