/*
 * Fills the text cells of the analysis page's hour-by-day slot grid: fixed headers and hour
 * labels, weekday names counted from Sunday, and a rebuild that adds each item's payment count
 * into the cell of its delisting day and hour. OnAnalysisPageChanged rebuilds only for page 1, and
 * only once the collection is finished, with today's date taken from Now().
 */
#include "analysis/SlotGrid.h"

#include <cmath>

#include "analysis/SlotAnalysis.h"
#include "analysis/TimeText.h"
#include "text/Number.h"

namespace dp {

const std::array<std::string, 8>& SlotGridHeaders() {
    static const std::array<std::string, 8> headers = {"时间", "周一", "周二", "周三",
                                                       "周四", "周五", "周六", "周日"};
    return headers;
}

SlotGridCells SlotGridPreset() {
    SlotGridCells cells;
    cells[0][0] = "时间段";
    for (int h = 0; h < 24; ++h) {
        cells[h + 1][0] = HourLabel(h);
    }
    return cells;
}

// dayOfWeek 1 is Sunday; anything outside 1..7 returns an empty string instead of indexing past
// the array.
std::string WeekdayName(int dayOfWeek) {
    static const std::array<std::string, 7> names = {"星期日", "星期一", "星期二", "星期三",
                                                     "星期四", "星期五", "星期六"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return names[dayOfWeek - 1];
}

std::string ShortWeekdayName(int dayOfWeek) {
    static const std::array<std::string, 7> names = {"周日", "周一", "周二", "周三",
                                                     "周四", "周五", "周六"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return names[dayOfWeek - 1];
}

// Columns 1..7 of every row, the date row included, are cleared first so the sums start afresh.
// With today a Monday, an item delisting Wednesday at 21:40 gives days 2, so column 3 and row 22;
// one delisting next Monday gives days 7 and joins column 1.
void BuildSlotGrid(const ItemTable& table, const DateTime& today, SlotGridCells& cells) {
    const DateTime day0 = DatePart(today);
    for (auto& row : cells) {
        for (int column = 1; column < 8; ++column)
            row[column].clear();
    }
    for (int j = 1; j <= 7; ++j) {
        const DateTime d = AddDays(day0, j - 1);
        cells[0][j] = WeekdayName(DayOfWeek(d)) + "/" + TimeText(d, 1, 2);
    }
    // One consistent read of the table.
    const std::vector<ItemRow> rows = table.Snapshot();
    for (const ItemRow& item : rows) {
        const DateTime t = TextToDateTime(item[kColDelist]);
        const double days = std::trunc(DaysBetween(DatePart(t), day0));
        int column;
        if (days == 7) {
            column = 1;  // exactly a week ahead lies on today's weekday
        } else if (days < 0 || days > 7) {
            continue;  // failures, the past, and beyond the grid
        } else {
            column = static_cast<int>(days) + 1;
        }
        const int row = Hour(t) + 1;
        const double pay = PaymentCount(item[kColCount]);
        // The cell's current text is parsed and the item's payment count is added to it, so items
        // that share a slot accumulate.
        const double current = TextToNumber(cells[row][column]);
        cells[row][column] = WholeNumberText(current + pay);
    }
}

bool OnAnalysisPageChanged(const ItemTable& table, bool finished, int pageIndex,
                           SlotGridCells& cells) {
    if (pageIndex != 1 || !finished)
        return false;
    BuildSlotGrid(table, DatePart(Now()), cells);
    return true;
}

}  // namespace dp
