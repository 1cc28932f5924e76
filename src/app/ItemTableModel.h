#pragma once
// The item table as a Qt model. The core's ItemTable stays the one store of
// rows; this adapter only turns its change reports into model signals on the
// UI thread.
#include <QAbstractTableModel>
#include <atomic>
#include <mutex>
#include <vector>

#include "table/ItemTable.h"

class QFontMetrics;

namespace dp::app {

class ItemTableModel;

// Receives the table's change reports for as long as the session lives, and
// hands them to the model while one is attached. Cell changes may come from
// any thread; structural ones come from the UI thread.
class ItemTableRelay final : public ItemTableListener {
  public:
    void Attach(ItemTableModel* model);  // UI thread; nullptr detaches

    void RowsAboutToBeAppended(int first, int count) override;
    void RowsAppended() override;
    void AboutToReset() override;
    void Reset() override;
    void AboutToReorder() override;
    void Reordered() override;
    void CellsChanged() override;
    void RowsRemoved() override;

  private:
    template <class F>
    void WithModel(F&& f);

    std::recursive_mutex m_mutex;
    ItemTableModel* m_model = nullptr;
};

class ItemTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    ItemTableModel(ItemTable& table, ItemTableRelay& relay, QObject* parent = nullptr);
    ~ItemTableModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    static QString HeaderText(int column);
    static int HeaderWidth(int column);
    // The widest text the column usually holds ("9999.00" for prices), or
    // empty where long texts are cut (titles, addresses).
    static QString WidestText(int column);
    // The column's first width: its design width, or wider where the font
    // needs more room for its widest text (Windows' fonts set "1299.00"
    // wider than the price column's 50 pixels).
    static int FittedWidth(int column, const QFontMetrics& metrics);
    static Qt::Alignment ColumnAlignment(int column);

  private:
    friend class ItemTableRelay;
    bool OnUiThread() const;
    void BeginAppend(int first, int count);
    void EndAppend();
    void BeginReset();
    void EndReset();
    void BeginReorder();
    void EndReorder();
    // Thread-safe: many cell changes become one refresh on the UI thread.
    void QueueRefresh();
    void QueueFullReset();

    ItemTable& m_table;
    ItemTableRelay& m_relay;
    int m_rowCount = 0;  // changes only inside the structural reports
    int m_pendingAppend = 0;
    // Between the two reorder reports: the persistent indexes and their rows.
    QModelIndexList m_movingIndexes;
    std::vector<RowId> m_movingRows;
    std::atomic<bool> m_refreshQueued{false};
};

}  // namespace dp::app
