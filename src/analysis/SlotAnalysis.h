#pragma once
// The analysis behind the slot grid: per cell the summed payments, the number
// of items and which items; the score of every hour of the week against the
// buyers' activity; the recommended delisting hours and how concentrated the
// competition is. Plain data, built on the UI thread from a snapshot.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/GridKey.h"
#include "table/ItemTable.h"
#include "text/DateTime.h"

namespace dp {

constexpr int kGridDays = 7;
constexpr int kGridHours = 24;
constexpr int kGridSlots = kGridDays * kGridHours;
// As many places as a seller may have own items to place (the page offers
// at least 200, or the number of items in the list).
constexpr int kMaxPicks = 2000;
constexpr int kDefaultPicks = 3;
// A cell is judged with the two hours before it: the hours in which an item
// that delists at the cell's hour is pushed up.
constexpr int kWindowHours = 3;
// Scores within this fraction of the largest score's size count as equal.
constexpr double kScoreTolerance = 1e-9;

// One row of the item table as the analysis reads it: what places, weighs and
// identifies the item, read once. The row's other cells (title, seller, ...)
// stay in the table and are read by the row's identity when shown.
struct AnalysisRow {
    RowId id = 0;         // the row in the item table
    uint64_t press = 0;   // serial of the press that filled the row; later presses are larger
    std::string itemId;   // 商品ID
    double payments = 0;  // 付款数/收货数 as a whole number
    DateTime delisting;   // 下架时间; EarliestDateTime() when the text is no time
};

// The analysis' part of a row's cells.
AnalysisRow AnalysisRowOf(const ItemRow& cells, uint64_t press = 0, RowId id = 0);
// The table's rows as the analysis reads them, in table order: one
// consistent read of only the cells the analysis needs.
std::vector<AnalysisRow> AnalysisRowsOf(const ItemTable& table);

// Where a delisting time falls in the grid of the week that starts at `day0`:
// column 1..7 and hour 0..23, or column 0 when it falls outside (a failure
// text, the past, eight or more days ahead).
struct SlotPlace {
    int column = 0;
    int hour = 0;
};
SlotPlace PlaceOfDelisting(const DateTime& delisting, const DateTime& day0);

// Buying activity by hour of the day, summing to 1.
using ActivityProfile = std::array<double, kGridHours>;
const ActivityProfile& DefaultActivityProfile();
// The figures scaled to sum 1; false when one is negative or not finite, or
// all are 0.
bool NormaliseProfile(const std::array<double, kGridHours>& figures, ActivityProfile& out);

// [column - 1][hour]
template <class T>
using SlotWeek = std::array<std::array<T, kGridHours>, kGridDays>;

struct SlotCell {
    bool counted = false;      // reached by a counted item; the cell then shows its sum, "0" too
    double sum = 0;            // summed payments (or receipts), whole numbers
    int count = 0;             // counted items
    std::vector<int> rows;     // indexes into the analysed rows, in their order
    std::vector<int> ownRows;  // rows of the seller's own items placed here, not counted
};

struct Recommendation {
    int column = 1;  // 1..7
    int hour = 0;    // 0..23
    double score = 0;
};

struct AnalysisOptions {
    // An item id seen in several rows counts once: the row of the latest press
    // that has a delisting time.
    bool countOnce = true;
    int picks = kDefaultPicks;  // 1..kMaxPicks
    ActivityProfile profile = DefaultActivityProfile();
    // The seller's own item ids: their rows are no competition and count
    // nowhere in the grid.
    std::unordered_set<std::string> ownItemIds;
};

struct SlotAnalysis {
    DateTime today;  // date of column 1
    // The moment of the analysis; a recommendation names the next time its
    // hour begins after it.
    DateTime now;
    SlotWeek<SlotCell> cells;
    // Share of the week's payments that delists in the cell's hour and the two before it.
    SlotWeek<double> competition;
    SlotWeek<double> score;
    std::vector<Recommendation> picks;  // in rank order
    double totalSum = 0;
    double maxSum = 0;
    int countedItems = 0;
    int ownItemsAmongRows = 0;  // distinct own item ids found in the rows, not counted
    SlotWeek<int> ownCount{};  // the seller's own items delisting in each cell; the caller fills it
    ActivityProfile profile = DefaultActivityProfile();
    GridKey key;  // of the rows and settings analysed
};

// The whole analysis of the rows for the week that starts on the date of
// `now` (a date alone stands for its midnight).
SlotAnalysis AnalyseSlots(const std::vector<AnalysisRow>& rows, const DateTime& now,
                          const AnalysisOptions& options = {});

// Buying activity of the hour and the two before it, wrapping over the day.
double WindowActivity(const ActivityProfile& profile, int hour);
// The share a window of kWindowHours would hold if the payments were even: 3/168.
constexpr double EvenWindowShare() {
    return static_cast<double>(kWindowHours) / kGridSlots;
}
// The scores of a week of sums: c = s(h-2) + s(h-1) + s(h) in week order,
// wrapping from column 7 hour 23 to column 1 hour 0, s the cell's share of all
// sums (all 0 when nothing was paid); score = (WindowActivity / 7) / (c + 3/168).
void ScoreSlots(const SlotWeek<double>& sums, const ActivityProfile& profile,
                SlotWeek<double>& competition, SlotWeek<double>& score);
// Hours whose activity is below half the hourly mean are never recommended.
bool HourEligible(const ActivityProfile& profile, int hour);
// Up to k (at most kMaxPicks) cells by score, highest first (ties, within kScoreTolerance: smaller
// column, then smaller hour), at most one per day until every day has one,
// then a second, ...
std::vector<Recommendation> PickSlots(const SlotWeek<double>& score, const ActivityProfile& profile,
                                      int k);
// Every eligible cell in the order of PickSlots, which gives its first k.
std::vector<Recommendation> RecommendationOrder(const SlotWeek<double>& score,
                                                const ActivityProfile& profile);

// Texts for the page.
// The date row's weekday name and month-day of a column ("星期三", "12-16").
std::string ColumnWeekday(const SlotAnalysis& analysis, int column);
std::string ColumnMonthDay(const SlotAnalysis& analysis, int column);
// The column's header: its real weekday, short ("周日" over Sunday's column,
// whichever column that is).
std::string ColumnHeader(const SlotAnalysis& analysis, int column);
std::string HourLabel(int hour);  // "21-22"
// The cell's sum as the grid shows it: "" when no counted item reached it.
std::string SumText(const SlotCell& cell);
// When the column's weekday next reaches `hour`: the start of that hour in
// the grid's week, or a week later when it does not lie after the analysis'
// moment (the cell of today's earlier hours, or of the hour under way).
DateTime NextSlotStart(const SlotAnalysis& analysis, int column, int hour);
// "星期日 21时（下次 12-20）": the weekday, the hour and the date it next comes.
std::string SlotWhenText(const SlotAnalysis& analysis, int column, int hour);
// "星期日 21时（下次 12-20）：本时段及前两小时：..." with the reason.
std::string RecommendationText(const SlotAnalysis& analysis, const Recommendation& pick);
// Shown in place of the list when no item was counted.
std::string NothingToRecommendText();
// Share of all summed payments that falls in the busiest 24 of the 168 hours;
// 0 when nothing was paid.
double ConcentrationShare(const SlotAnalysis& analysis);
// The line on whether the delisting time matters for this keyword.
std::string ConcentrationText(const SlotAnalysis& analysis);
// The 1-based rank of the hour's window of activity among the 24 (1 =
// busiest; windows within kScoreTolerance of each other share a rank).
int ActivityRank(const ActivityProfile& profile, int hour);
// The competitors of a cell's window: the cell and the two hours before it in
// week order.
struct WindowCompetition {
    int count = 0;
    double sum = 0;
    double before = 0;  // the part of sum in the two hours before
};
WindowCompetition CompetitionOf(const SlotAnalysis& analysis, int column, int hour);
// The recommendation's rank (1..k) of a cell, or 0.
int PickRank(const SlotAnalysis& analysis, int column, int hour);

// Indexes of the cell's rows, best-selling first (ties keep row order), at
// most `limit`.
std::vector<int> BestSellers(const SlotCell& cell, const std::vector<AnalysisRow>& rows, int limit);
// Tooltip of a cell: count, sum and the three best-selling items with their
// title (titleOf(row id)) and exact delisting minute; lines separated by "\n".
std::string CellToolTip(const SlotAnalysis& analysis, const std::vector<AnalysisRow>& rows,
                        int column, int hour, const std::function<std::string(RowId)>& titleOf);

}  // namespace dp
