#include "app/ItemTableModel.h"

#include <QFontMetrics>
#include <QThread>
#include <algorithm>
#include <array>

#include "app/QtText.h"
#include "app/UiFont.h"

namespace dp::app {

namespace {

struct Column {
    const char* header;
    int width;
    // The widest content the column usually holds, which it shows uncut
    // whatever the font; empty where cutting is expected (titles, addresses).
    const char* widest;
};
constexpr std::array<Column, kTableColumnCount> kColumns{{
    {"序号", 40, "9999"},
    {"页数", 40, "99"},
    {"标题", 250, ""},
    {"促销价", 50, "9999.00"},
    {"付款数/收货数", 90, "999999"},
    {"卖家账号", 120, ""},
    {"下架时间", 160, "2026/12/20 17:05:19"},
    {"商品网址", 310, ""},
    {"商品ID", 100, "9999999999999"},
    {"关键词", 100, ""},
}};

}  // namespace

void ItemTableRelay::Attach(ItemTableModel* model) {
    std::lock_guard lock(m_mutex);
    m_model = model;
}

// Every report is handed on with the lock held, so the model cannot be
// detached and destroyed while a report reaches it from any thread. The
// lock is recursive: a view that reads the table while the model signals a
// structural change never comes back here, but a listener that did must not
// deadlock on its own thread.
template <class F>
void ItemTableRelay::WithModel(F&& f) {
    std::lock_guard lock(m_mutex);
    if (m_model)
        f(*m_model);
}

void ItemTableRelay::RowsAboutToBeAppended(int first, int count) {
    WithModel([&](ItemTableModel& m) { m.BeginAppend(first, count); });
}
void ItemTableRelay::RowsAppended() {
    WithModel([](ItemTableModel& m) { m.EndAppend(); });
}
void ItemTableRelay::AboutToReset() {
    WithModel([](ItemTableModel& m) { m.BeginReset(); });
}
void ItemTableRelay::Reset() {
    WithModel([](ItemTableModel& m) { m.EndReset(); });
}
void ItemTableRelay::AboutToReorder() {
    WithModel([](ItemTableModel& m) { m.BeginReorder(); });
}
void ItemTableRelay::Reordered() {
    WithModel([](ItemTableModel& m) { m.EndReorder(); });
}
void ItemTableRelay::CellsChanged() {
    WithModel([](ItemTableModel& m) { m.QueueRefresh(); });
}
// A page job removes its blocked page's rows from its own thread, after the
// fact; the view starts over from the table on the UI thread.
void ItemTableRelay::RowsRemoved() {
    WithModel([](ItemTableModel& m) { m.QueueFullReset(); });
}

ItemTableModel::ItemTableModel(ItemTable& table, ItemTableRelay& relay, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_relay(relay) {
    m_rowCount = m_table.RowCount();
    m_relay.Attach(this);
}

ItemTableModel::~ItemTableModel() {
    m_relay.Attach(nullptr);
}

QString ItemTableModel::HeaderText(int column) {
    if (column < 0 || column >= kTableColumnCount)
        return {};
    return QString::fromUtf8(kColumns[column].header);
}

int ItemTableModel::HeaderWidth(int column) {
    if (column < 0 || column >= kTableColumnCount)
        return 0;
    return kColumns[column].width;
}

QString ItemTableModel::WidestText(int column) {
    if (column < 0 || column >= kTableColumnCount)
        return {};
    return QString::fromUtf8(kColumns[column].widest);
}

int ItemTableModel::FittedWidth(int column, const QFontMetrics& metrics) {
    const QString widest = WidestText(column);
    if (widest.isEmpty())
        return HeaderWidth(column);
    return std::max(HeaderWidth(column), metrics.horizontalAdvance(widest) + kCellTextMargins);
}

Qt::Alignment ItemTableModel::ColumnAlignment(int column) {
    // Numbers line up on their last digit, as in a spreadsheet.
    switch (column) {
        case kColNumber:
        case kColPage:
        case kColPrice:
        case kColCount:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kTableColumnCount;
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(index.column()));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A row cleared away since the last report reads "", which the next
    // report replaces.
    return FromUtf8(m_table.Cell(index.row(), index.column()));
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return HeaderText(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(section));
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ItemTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool ItemTableModel::OnUiThread() const {
    return QThread::currentThread() == thread();
}

void ItemTableModel::BeginAppend(int first, int count) {
    if (!OnUiThread())
        return;
    if (first != m_rowCount || count <= 0) {
        m_pendingAppend = -1;
        return;
    }
    m_pendingAppend = count;
    beginInsertRows(QModelIndex(), first, first + count - 1);
}

void ItemTableModel::EndAppend() {
    if (!OnUiThread()) {
        QueueFullReset();
        return;
    }
    if (m_pendingAppend <= 0) {
        m_pendingAppend = 0;
        QueueFullReset();
        return;
    }
    m_rowCount += m_pendingAppend;
    m_pendingAppend = 0;
    endInsertRows();
}

void ItemTableModel::BeginReset() {
    if (OnUiThread())
        beginResetModel();
}

void ItemTableModel::EndReset() {
    if (!OnUiThread()) {
        QueueFullReset();
        return;
    }
    m_rowCount = m_table.RowCount();
    endResetModel();
}

void ItemTableModel::BeginReorder() {
    if (!OnUiThread())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current row are persistent indexes: remember the
    // row each points at, so they follow their items to where the rows go.
    m_movingIndexes = persistentIndexList();
    m_movingRows.clear();
    m_movingRows.reserve(m_movingIndexes.size());
    for (const QModelIndex& index : std::as_const(m_movingIndexes))
        m_movingRows.push_back(m_table.IdAt(index.row()));
}

void ItemTableModel::EndReorder() {
    if (!OnUiThread()) {
        QueueFullReset();
        return;
    }
    // Whole rows move and the count stays.
    QModelIndexList moved;
    moved.reserve(m_movingIndexes.size());
    for (qsizetype i = 0; i < m_movingIndexes.size(); ++i) {
        const int row = m_table.PositionOf(m_movingRows[static_cast<size_t>(i)]);
        moved.push_back(row < 0 || row >= m_rowCount ? QModelIndex()
                                                     : index(row, m_movingIndexes[i].column()));
    }
    changePersistentIndexList(m_movingIndexes, moved);
    m_movingIndexes.clear();
    m_movingRows.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ItemTableModel::QueueRefresh() {
    if (m_refreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (m_rowCount > 0) {
                emit dataChanged(index(0, 0), index(m_rowCount - 1, kTableColumnCount - 1),
                                 {Qt::DisplayRole, Qt::ToolTipRole});
            }
        },
        Qt::QueuedConnection);
}

// Reached when the table's rows changed in a way the model was not told
// about on its own thread beforehand (a removal, an append from elsewhere);
// starting over keeps the view consistent.
void ItemTableModel::QueueFullReset() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            beginResetModel();
            m_rowCount = m_table.RowCount();
            endResetModel();
        },
        Qt::QueuedConnection);
}

}  // namespace dp::app
