#include "listops/ColumnSort.h"

#include <algorithm>
#include <numeric>

#include "text/Cp936.h"
#include "text/DateTime.h"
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

std::vector<int> Identity(size_t n) {
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

std::vector<int> DateTimeOrder(const std::vector<std::string>& texts, bool ascending) {
    std::vector<int> order = Identity(texts.size());
    std::vector<std::optional<int64_t>> keys(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const DateTime t = TextToDateTime(texts[i]);
        if (!(t == EarliestDateTime()))
            keys[i] = ToSerialSeconds(t);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto& ka = keys[static_cast<size_t>(a)];
        const auto& kb = keys[static_cast<size_t>(b)];
        if (!ka || !kb)
            return ka.has_value() && !kb.has_value();  // no time: after every time
        return ascending ? *ka < *kb : *kb < *ka;
    });
    return order;
}

std::vector<int> TextOrder(const std::vector<std::string>& texts, bool ascending) {
    std::vector<int> order = Identity(texts.size());
    // In the order of their GBK bytes, which sellers know (Chinese by pinyin
    // for the common characters); std::string compares unsigned bytes.
    std::vector<std::string> keys(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        keys[i] = Utf8ToGbkText(texts[i]);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& ta = keys[static_cast<size_t>(a)];
        const std::string& tb = keys[static_cast<size_t>(b)];
        return ascending ? ta < tb : tb < ta;
    });
    return order;
}

}  // namespace

ColumnKind KindOfColumn(int column) {
    switch (column) {
        case kColNumber:
        case kColPage:
        case kColPrice:
        case kColCount:
            return ColumnKind::Number;
        case kColDelist:
            return ColumnKind::DateTime;
        default:  // 标题, 卖家账号, 商品网址, 商品ID, 关键词
            return ColumnKind::Text;
    }
}

std::vector<int> SortOrder(const std::vector<std::string>& columnTexts, ColumnKind kind,
                           bool ascending) {
    switch (kind) {
        case ColumnKind::DateTime:
            return DateTimeOrder(columnTexts, ascending);
        case ColumnKind::Text:
            return TextOrder(columnTexts, ascending);
        case ColumnKind::Number:
            break;
    }
    return SortOrder(columnTexts, ascending);
}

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
        if (table.Reorder(SortOrder(texts, KindOfColumn(column), ascending)))
            return;
    }
}

void ColumnSorter::OnHeaderClicked(ItemTable& table, int column) {
    ++m_clicks;
    const bool ascending = m_clicks % 2 == 1;
    SortItemTable(table, column, ascending);
    if (column >= 0 && column < kTableColumnCount)
        m_last = LastSort{column, ascending};
}

}  // namespace dp
