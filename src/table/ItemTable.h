#pragma once
// The item table: the one store of collected items. Thread-safe; every
// operation is one indivisible step. Each row carries a hidden identity so
// that page jobs and lookups keep writing into their own item's row while the
// table is sorted, and a write into a row that was cleared away changes nothing.
// Each row also knows where it came from: the keyword, source, order and press
// of the search that filled it.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dp {

// The nine cells of a row: the columns of the export.
constexpr int kItemColumnCount = 9;
// The table view shows one more column, the keyword of the row's origin; it is
// read like a cell but never written as one.
constexpr int kColKeyword = 9;  // 关键词
constexpr int kTableColumnCount = 10;

// Column indexes of the item table.
enum ItemColumn : int {
    kColNumber = 0,   // 序号
    kColPage = 1,     // 页数
    kColTitle = 2,    // 标题
    kColPrice = 3,    // 促销价
    kColCount = 4,    // 付款数/收货数
    kColSeller = 5,   // 卖家账号
    kColDelist = 6,   // 下架时间
    kColAddress = 7,  // 商品网址
    kColItemId = 8,   // 商品ID
};

using RowId = uint64_t;  // 0 is never a row
using ItemRow = std::array<std::string, kItemColumnCount>;

// The search a row came from. Set when the press reserves the row; the page
// job that fills it confirms the keyword it actually searched for.
struct RowOrigin {
    std::string keyword;
    int source = 0;      // 1 whole marketplace (全网), 2 Tmall (天猫); 0 unknown
    int sort = 0;        // 1 popularity (人气), 2 sales (销量); 0 unknown
    uint64_t press = 0;  // serial of the press that reserved the row, from 1; 0 none

    bool operator==(const RowOrigin&) const = default;
};

// One row with its identity and origin, as a snapshot hands it out.
struct TableRow {
    RowId id = 0;
    ItemRow cells;
    RowOrigin origin;
};

// Told about changes. Structural changes (append, clear, reorder) happen on
// the thread that owns the view and are reported before and after, outside the
// table's lock; cell changes and removals may come from any thread, and a
// removal is reported once, after it, outside the lock.
class ItemTableListener {
  public:
    virtual ~ItemTableListener() = default;
    virtual void RowsAboutToBeAppended(int first, int count) = 0;
    virtual void RowsAppended() = 0;
    virtual void AboutToReset() = 0;
    virtual void Reset() = 0;
    virtual void AboutToReorder() = 0;
    virtual void Reordered() = 0;
    virtual void CellsChanged() = 0;
    virtual void RowsRemoved() = 0;
};

class ItemTable {
  public:
    ItemTable() = default;
    ItemTable(const ItemTable&) = delete;
    ItemTable& operator=(const ItemTable&) = delete;

    void SetListener(ItemTableListener* listener);

    int RowCount() const;
    // Appends count empty rows of the given origin and returns their
    // identities in order.
    std::vector<RowId> AppendEmptyRows(int count, const RowOrigin& origin = {});
    void DeleteAllRows();
    // Removes the rows of the given identities in one step; the other rows
    // keep their identities, cells and order. Any thread. Returns how many
    // rows went.
    int RemoveRows(const std::vector<RowId>& ids);
    // Appends filled rows in one step (rows read back from a file or the
    // history) and returns their identities in order. Row i gets origins[i]
    // when there is one.
    std::vector<RowId> AppendRows(std::vector<ItemRow> rows,
                                  const std::vector<RowOrigin>& origins = {});

    // Position-addressed cells (0-based); a row or column that does not exist
    // reads "" and is left alone on write. kColKeyword reads the origin's
    // keyword and is never written.
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, const std::string& text);

    // Identity-addressed cells; false / "" when the row is gone.
    std::string CellById(RowId id, int column) const;
    bool SetCellById(RowId id, int column, const std::string& text);
    // Writes several cells of one row as one step; cells whose text is
    // nullptr are left alone. A keyword, when given, replaces the origin's.
    bool SetCellsById(RowId id, const std::array<const std::string*, kItemColumnCount>& cells,
                      const std::string* keyword = nullptr);

    RowOrigin OriginAt(int row) const;     // {} when the row does not exist
    RowOrigin OriginById(RowId id) const;  // {} when the row is gone

    RowId IdAt(int row) const;       // 0 when the row does not exist
    int PositionOf(RowId id) const;  // -1 when the row is gone

    ItemRow Row(int row) const;
    std::vector<ItemRow> Snapshot() const;
    // Every row with its identity and origin, in table order.
    std::vector<TableRow> Rows() const;
    // Calls read(id, cells, origin) for every row in table order, all under
    // one lock: one consistent read that copies only what the caller takes.
    // `read` must not call back into the table.
    template <typename Read>
    void ReadRows(Read&& read) const {
        std::lock_guard lock(m_mutex);
        for (const Entry& e : m_rows)
            read(e.id, e.cells, e.origin);
    }
    // The rows of the given identities in one step; nullopt for a row that is
    // gone.
    std::vector<std::optional<ItemRow>> RowsById(const std::vector<RowId>& ids) const;
    std::vector<std::string> Column(int column) const;
    // Moves whole rows: new position i holds the row that stood at order[i].
    // order must be a permutation of 0..RowCount()-1; otherwise nothing moves.
    bool Reorder(const std::vector<int>& order);

  private:
    struct Entry {
        RowId id;
        ItemRow cells;
        RowOrigin origin;
    };
    int PositionOfLocked(RowId id) const;
    // Appends `count` rows made by makeEntry(index, id) in one step.
    template <typename MakeEntry>
    std::vector<RowId> AppendEntries(int count, MakeEntry&& makeEntry);
    // The text of a view column of one row; kColKeyword is the origin's keyword.
    static const std::string& CellOf(const Entry& entry, int column);

    mutable std::mutex m_mutex;
    std::vector<Entry> m_rows;
    RowId m_nextId = 1;
    // Rows are appended with consecutive identities, so every identity from
    // m_firstId to m_nextId - 1 has a slot: m_positions[id - m_firstId] is the
    // row's position, or -1 for a row that was removed.
    RowId m_firstId = 1;
    std::vector<int> m_positions;
    ItemTableListener* m_listener = nullptr;
};

}  // namespace dp
