/*
 * Holds item rows behind one mutex, each row with a RowId that does not change and a position that
 * does. m_positions maps id − m_firstId to a row's current position (−1 once removed), so a lookup
 * by id is one index, and each change that moves rows rewrites it. The listener is read under the
 * lock but called outside it, so a callback may read the table: structural changes are bracketed
 * by an about-to call and a done call, and cell edits send CellsChanged afterwards.
 */
#include "table/ItemTable.h"

namespace dp {

void ItemTable::SetListener(ItemTableListener* listener) {
    std::lock_guard lock(m_mutex);
    m_listener = listener;
}

int ItemTable::RowCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_rows.size());
}

// Ids come from m_nextId in order and rows go at the end, so row first + i gets ids[i]. For
// example, 3 rows appended to a table of 5 take positions 5 to 7.
template <typename MakeEntry>
std::vector<RowId> ItemTable::AppendEntries(int count, MakeEntry&& makeEntry) {
    std::vector<RowId> ids;
    if (count <= 0)
        return ids;
    // The listener hears of the rows before and after, outside the lock, so
    // it may read the table from its callbacks.
    ItemTableListener* listener;
    int first;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
        first = static_cast<int>(m_rows.size());
    }
    if (listener)
        listener->RowsAboutToBeAppended(first, count);
    {
        std::lock_guard lock(m_mutex);
        ids.reserve(static_cast<size_t>(count));
        m_rows.reserve(m_rows.size() + static_cast<size_t>(count));
        m_positions.reserve(m_positions.size() + static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ids.push_back(m_nextId++);
            // The position is pushed before its row, so it equals the row's index. Because ids are
            // handed out consecutively from m_firstId, m_positions keeps one slot for every id
            // issued since the last reset.
            m_positions.push_back(static_cast<int>(m_rows.size()));
            m_rows.push_back(makeEntry(i, ids.back()));
        }
    }
    if (listener)
        listener->RowsAppended();
    return ids;
}

std::vector<RowId> ItemTable::AppendEmptyRows(int count, const RowOrigin& origin) {
    if (count <= 0)
        return {};
    return AppendEntries(count, [&](int, RowId id) { return Entry{id, {}, origin}; });
}

std::vector<RowId> ItemTable::AppendRows(std::vector<ItemRow> rows,
                                         const std::vector<RowOrigin>& origins) {
    // Rows are moved out of the by-value vector. A row past the end of origins gets a default
    // RowOrigin.
    return AppendEntries(static_cast<int>(rows.size()), [&](int i, RowId id) {
        const auto at = static_cast<size_t>(i);
        return Entry{id, std::move(rows[at]), at < origins.size() ? origins[at] : RowOrigin{}};
    });
}

void ItemTable::DeleteAllRows() {
    ItemTableListener* listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
    }
    if (listener)
        listener->AboutToReset();
    {
        std::lock_guard lock(m_mutex);
        m_rows.clear();
        m_positions.clear();
        // Ids are not reused: the next append starts at m_nextId, and older ids now fall below
        // m_firstId, so looking them up gives −1.
        m_firstId = m_nextId;
    }
    if (listener)
        listener->Reset();
}

int ItemTable::RemoveRows(const std::vector<RowId>& ids) {
    ItemTableListener* listener;
    int removed = 0;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
        for (RowId id : ids) {
            // An id listed twice is counted once: the first pass sets its slot to −1, so the
            // second pass finds no row.
            const int row = PositionOfLocked(id);
            if (row < 0)
                continue;
            m_rows[row].id = 0;  // marks it for the sweep below
            m_positions[id - m_firstId] = -1;
            ++removed;
        }
        if (removed == 0)
            return 0;
        // One sweep removes all marked rows, then every survivor's position is rewritten, since
        // each row after a removed one moves up.
        std::erase_if(m_rows, [](const Entry& e) { return e.id == 0; });
        for (size_t at = 0; at < m_rows.size(); ++at)
            m_positions[m_rows[at].id - m_firstId] = static_cast<int>(at);
    }
    if (listener)
        listener->RowsRemoved();
    return removed;
}

std::string ItemTable::Cell(int row, int column) const {
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return CellOf(m_rows[row], column);
}

// kColKeyword is checked before the bounds test and read from the row's origin. Any other column
// outside the cells gives a static empty string, so the returned reference stays valid; callers
// copy the result while they hold the lock.
const std::string& ItemTable::CellOf(const Entry& entry, int column) {
    static const std::string none;
    if (column == kColKeyword)
        return entry.origin.keyword;
    if (column < 0 || column >= kItemColumnCount)
        return none;
    return entry.cells[column];
}

void ItemTable::SetCell(int row, int column, const std::string& text) {
    ItemTableListener* listener;
    {
        std::lock_guard lock(m_mutex);
        if (row < 0 || row >= static_cast<int>(m_rows.size()) || column < 0 ||
            column >= kItemColumnCount) {
            // An out-of-range row or column is ignored, and no notice is sent.
            return;
        }
        m_rows[row].cells[column] = text;
        listener = m_listener;
    }
    if (listener)
        listener->CellsChanged();
}

int ItemTable::PositionOfLocked(RowId id) const {
    // Ids from before the last reset and ids never handed out give −1, as do removed ids through
    // their −1 slot.
    if (id < m_firstId || id - m_firstId >= m_positions.size())
        return -1;
    return m_positions[id - m_firstId];
}

std::string ItemTable::CellById(RowId id, int column) const {
    std::lock_guard lock(m_mutex);
    const int row = PositionOfLocked(id);
    if (row < 0)
        return {};
    return CellOf(m_rows[row], column);
}

// Sends a one-cell array through SetCellsById, so there is one write path and one CellsChanged
// notice.
bool ItemTable::SetCellById(RowId id, int column, const std::string& text) {
    std::array<const std::string*, kItemColumnCount> cells{};
    if (column < 0 || column >= kItemColumnCount)
        return false;
    cells[column] = &text;
    return SetCellsById(id, cells);
}

// Null entries leave their cells unchanged, and a null keyword leaves the origin's keyword. All
// given cells change under one lock with one notice; an unknown id returns false and sends
// nothing.
bool ItemTable::SetCellsById(RowId id,
                             const std::array<const std::string*, kItemColumnCount>& cells,
                             const std::string* keyword) {
    ItemTableListener* listener;
    {
        std::lock_guard lock(m_mutex);
        const int row = PositionOfLocked(id);
        if (row < 0)
            return false;
        for (int c = 0; c < kItemColumnCount; ++c) {
            if (cells[c])
                m_rows[row].cells[c] = *cells[c];
        }
        if (keyword)
            m_rows[row].origin.keyword = *keyword;
        listener = m_listener;
    }
    if (listener)
        listener->CellsChanged();
    return true;
}

RowOrigin ItemTable::OriginAt(int row) const {
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return m_rows[row].origin;
}

RowOrigin ItemTable::OriginById(RowId id) const {
    std::lock_guard lock(m_mutex);
    const int row = PositionOfLocked(id);
    return row < 0 ? RowOrigin{} : m_rows[row].origin;
}

RowId ItemTable::IdAt(int row) const {
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return 0;
    return m_rows[row].id;
}

int ItemTable::PositionOf(RowId id) const {
    std::lock_guard lock(m_mutex);
    return PositionOfLocked(id);
}

ItemRow ItemTable::Row(int row) const {
    std::lock_guard lock(m_mutex);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return {};
    return m_rows[row].cells;
}

std::vector<ItemRow> ItemTable::Snapshot() const {
    std::lock_guard lock(m_mutex);
    std::vector<ItemRow> rows;
    rows.reserve(m_rows.size());
    for (const Entry& e : m_rows)
        rows.push_back(e.cells);
    return rows;
}

std::vector<TableRow> ItemTable::Rows() const {
    std::lock_guard lock(m_mutex);
    std::vector<TableRow> rows;
    rows.reserve(m_rows.size());
    for (const Entry& e : m_rows)
        rows.push_back(TableRow{e.id, e.cells, e.origin});
    return rows;
}

std::vector<std::optional<ItemRow>> ItemTable::RowsById(const std::vector<RowId>& ids) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::optional<ItemRow>> rows;
    rows.reserve(ids.size());
    for (RowId id : ids) {
        const int row = PositionOfLocked(id);
        if (row < 0)
            rows.emplace_back();
        else
            rows.emplace_back(m_rows[row].cells);
    }
    return rows;
}

std::vector<std::string> ItemTable::Column(int column) const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    if (column < 0 || column >= kTableColumnCount)
        return texts;
    texts.reserve(m_rows.size());
    for (const Entry& e : m_rows)
        texts.push_back(CellOf(e, column));
    return texts;
}

// order[i] names the current position that moves to position i: order {2,0,1} on rows A, B, C
// gives C, A, B. The size is checked again after AboutToReorder because the lock is released for
// the callback. A duplicate or out-of-range index leaves the rows unchanged and returns false, but
// Reordered is still sent.
bool ItemTable::Reorder(const std::vector<int>& order) {
    ItemTableListener* listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_listener;
        if (order.size() != m_rows.size())
            return false;
    }
    if (listener)
        listener->AboutToReorder();
    bool moved = false;
    {
        std::lock_guard lock(m_mutex);
        if (order.size() == m_rows.size()) {
            std::vector<char> seen(order.size(), 0);
            bool valid = true;
            for (int i : order) {
                if (i < 0 || i >= static_cast<int>(order.size()) || seen[i]) {
                    valid = false;
                    break;
                }
                seen[i] = 1;
            }
            if (valid) {
                std::vector<Entry> rows;
                rows.reserve(m_rows.size());
                for (int i : order)
                    rows.push_back(std::move(m_rows[i]));
                m_rows = std::move(rows);
                for (size_t at = 0; at < m_rows.size(); ++at)
                    m_positions[m_rows[at].id - m_firstId] = static_cast<int>(at);
                moved = true;
            }
        }
    }
    if (listener)
        listener->Reordered();
    return moved;
}

}  // namespace dp
