#pragma once
// The slot grid of the analysis page (超级列表框2): for each hour of the
// coming seven days, the summed payments (or receipts) of the collected items
// that delist in it.
#include <array>
#include <string>

#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

// [row][column]: row 0 is the date row, row h + 1 the hour h; column 0 holds
// the preset labels, column j the day today + (j - 1).
using SlotGridCells = std::array<std::array<std::string, 8>, 25>;

// The window's preset of the grid: the column headers ("时间", "周一" ..
// "周日") and the labels of column 0 ("时间段", "0-1" .. "23-24"). Shown, the
// day headers name their columns' real weekdays (ColumnHeader).
const std::array<std::string, 8>& SlotGridHeaders();
SlotGridCells SlotGridPreset();

// "星期日" .. "星期六" for 1 = Sunday .. 7 = Saturday, else "".
std::string WeekdayName(int dayOfWeek);
// "周日" .. "周六" likewise: the grid's column headers.
std::string ShortWeekdayName(int dayOfWeek);

// Rebuilds rows 0..24, columns 1..7 from the table; column 0 is not touched.
// `today` is a date (its time part is ignored).
void BuildSlotGrid(const ItemTable& table, const DateTime& today, SlotGridCells& cells);

// The page-changed handler of 高级选择夹1, without the refusal: acts for the
// page index 1 only, and only once the work is `finished` (the window shows
// "太心急啦！数据还没采集完毕！" otherwise); then rebuilds the grid for today in
// marketplace time. True when it rebuilt.
bool OnAnalysisPageChanged(const ItemTable& table, bool finished, int pageIndex,
                           SlotGridCells& cells);

}  // namespace dp
