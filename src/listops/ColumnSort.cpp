#include "listops/ColumnSort.h"

#include <algorithm>

#include "text/Number.h"

namespace dp {

namespace {

// Where key v goes in the sorted list: the 0-based index it is inserted at.
// The three tie rules keep equal keys in arrival order at the end, put a key
// equal to the first entry in front of it, and place a key equal to a probed
// entry right after that entry.
size_t InsertionIndex(const std::vector<int>& sorted, const std::vector<double>& keys, double v) {
    const size_t m = sorted.size();
    if (m == 0)
        return 0;
    if (v - keys[sorted[m - 1]] >= -kNumberTolerance)
        return m;
    if (v - keys[sorted[0]] <= kNumberTolerance)
        return 0;
    // 1-based bounds, as the probes fall on (lo + hi) / 2.
    size_t lo = 1;
    size_t hi = m;
    while (lo + 1 < hi) {
        const size_t mid = (lo + hi) / 2;
        const double d = v - keys[sorted[mid - 1]];
        if (d >= -kNumberTolerance && d <= kNumberTolerance) {
            lo = mid;
            break;
        }
        if (d < -kNumberTolerance) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return lo;  // right after entry lo (1-based)
}

}  // namespace

std::vector<int> SortOrder(const std::vector<std::string>& columnTexts, bool ascending) {
    const size_t n = columnTexts.size();
    std::vector<double> keys(n);
    for (size_t i = 0; i < n; ++i)
        keys[i] = TextToNumber(columnTexts[i]);

    // Binary insertion into one list of row indexes: the keys stay where they
    // are, so each insertion shifts only 4-byte entries.
    std::vector<int> sorted;
    sorted.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = InsertionIndex(sorted, keys, keys[i]);
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int>(i));
    }
    if (!ascending)
        std::reverse(sorted.begin(), sorted.end());
    return sorted;
}

void SortItemTable(ItemTable& table, int column, bool ascending) {
    if (column < 0 || column >= kTableColumnCount)
        return;
    // Rows are appended and cleared only on the thread that sorts, so the
    // count holds between reading the keys and moving the rows; should it
    // change anyway, the keys are read again. Cell writes in between land in
    // their own rows through the rows' identities.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::vector<std::string> texts = table.Column(column);
        if (texts.empty())
            return;
        if (table.Reorder(SortOrder(texts, ascending)))
            return;
    }
}

void ColumnSorter::OnHeaderClicked(ItemTable& table, int column) {
    ++m_clicks;
    SortItemTable(table, column, m_clicks % 2 == 1);
}

}  // namespace dp
