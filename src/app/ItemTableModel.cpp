#include "app/ItemTableModel.h"

#include <QThread>
#include <array>

#include "app/QtText.h"

namespace dp::app {

namespace {

struct Column {
    const char* header;
    int width;
};
constexpr std::array<Column, kItemColumnCount> kColumns{{
    {"序号", 40},
    {"页数", 40},
    {"标题", 250},
    {"促销价", 50},
    {"付款数/收货数", 90},
    {"卖家账号", 120},
    {"下架时间", 160},
    {"商品网址", 310},
    {"商品ID", 100},
}};

}  // namespace

void ItemTableRelay::Attach(ItemTableModel* model) {
    std::lock_guard lock(m_mutex);
    m_model = model;
}

ItemTableModel* ItemTableRelay::Model() {
    std::lock_guard lock(m_mutex);
    return m_model;
}

// Structural reports arrive on the UI thread, where the model is attached and
// detached, so the pointer read here stays valid for the call.
void ItemTableRelay::RowsAboutToBeAppended(int first, int count) {
    if (ItemTableModel* m = Model())
        m->BeginAppend(first, count);
}
void ItemTableRelay::RowsAppended() {
    if (ItemTableModel* m = Model())
        m->EndAppend();
}
void ItemTableRelay::AboutToReset() {
    if (ItemTableModel* m = Model())
        m->BeginReset();
}
void ItemTableRelay::Reset() {
    if (ItemTableModel* m = Model())
        m->EndReset();
}
void ItemTableRelay::AboutToReorder() {
    if (ItemTableModel* m = Model())
        m->BeginReorder();
}
void ItemTableRelay::Reordered() {
    if (ItemTableModel* m = Model())
        m->EndReorder();
}

void ItemTableRelay::CellsChanged() {
    // Held across the call so the model cannot be detached and destroyed
    // while a worker is queueing its refresh.
    std::lock_guard lock(m_mutex);
    if (m_model)
        m_model->QueueRefresh();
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
    if (column < 0 || column >= kItemColumnCount)
        return {};
    return QString::fromUtf8(kColumns[column].header);
}

int ItemTableModel::HeaderWidth(int column) {
    if (column < 0 || column >= kItemColumnCount)
        return 0;
    return kColumns[column].width;
}

int ItemTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ItemTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kItemColumnCount;
}

QVariant ItemTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // A row cleared away since the last report reads "", which the next
    // report replaces.
    return FromGbk(m_table.Cell(index.row(), index.column()));
}

QVariant ItemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return HeaderText(section);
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
    if (OnUiThread())
        emit layoutAboutToBeChanged();
}

void ItemTableModel::EndReorder() {
    if (!OnUiThread()) {
        QueueFullReset();
        return;
    }
    // Whole rows move and the count stays; positions keep their meaning.
    emit layoutChanged();
}

void ItemTableModel::QueueRefresh() {
    if (m_refreshQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshQueued = false;
            if (m_rowCount > 0) {
                emit dataChanged(index(0, 0), index(m_rowCount - 1, kItemColumnCount - 1),
                                 {Qt::DisplayRole, Qt::ToolTipRole});
            }
        },
        Qt::QueuedConnection);
}

// Only reached when the table was changed in a way the model was not told
// about on its own thread; starting over keeps the view consistent.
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
