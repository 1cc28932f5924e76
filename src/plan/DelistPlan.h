#pragma once
// The plan for the seller's own items: each keeps its hour unless a free
// cell of the competitors' grid scores clearly better, items without a
// usable hour take the best free cells, and each moved item gets the moment
// to relist it so that it delists there every week.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "text/DateTime.h"

namespace dp {

struct OwnItem {
    OwnItem() = default;
    OwnItem(std::string id, std::string itemTitle = {}, std::string delist = {})
        : itemId(std::move(id)), title(std::move(itemTitle)), delistText(std::move(delist)) {}

    std::string itemId;      // digits
    std::string title;       // may be empty
    std::string delistText;  // 下架时间 as the lookup wrote it, a failure text, or ""
    // When that time was found; EarliestDateTime(): not known.
    DateTime foundAt;
    // The failure of the last lookup when it left a known time in place.
    std::string failure;
    // The relist moment the last plan gave the item; EarliestDateTime(): none.
    DateTime plannedRelist;

    friend bool operator==(const OwnItem&, const OwnItem&) = default;
};

// A known time counts as due for a new lookup when it is older than this, or
// was found before the item's planned relist moment and that moment has come.
constexpr int kTimeFreshDays = 7;
bool LookupDue(const OwnItem& item, const DateTime& now);

// The weekday (1 = Sunday .. 7 = Saturday) and hour of a delisting time; the
// week repeats, so only these place an item.
struct WeekSlot {
    int dayOfWeek = 0;  // 0: no time
    int hour = 0;
};
WeekSlot WeekSlotOf(const DateTime& t);
// The grid column (1..7) of a weekday in the week that starts at `today`.
int ColumnOfWeekday(const DateTime& today, int dayOfWeek);

// A move must raise an item's score by at least this factor: a relist takes
// the item out of the search for a moment and costs the seller's time, so a
// gain within the noise of the score is not worth one.
constexpr double kRelistGain = 1.10;
// The guard as the texts write it: "10%".
std::string RelistGainText(double gain = kRelistGain);

// A relist moment is at least this far ahead when the plan is made, and a
// plan whose first relist moment comes closer is out of date: the calendar
// reminds the seller this long before.
constexpr int kRelistLeadMinutes = 10;

// Unknown: no eligible cell to place the item in (never with a usable profile).
enum class PlanAction { Keep, Relist, Unknown };

struct PlanRow {
    std::string itemId;
    std::string title;
    std::string currentText;  // 现在下架时间, as given
    DateTime foundAt;         // when it was found (EarliestDateTime(): not known)
    PlanAction action = PlanAction::Unknown;
    bool timeKnown = false;  // the current text is a time
    double scoreBefore = 0;  // the score of the current cell (timeKnown only)
    double scoreAfter = 0;   // the score of the planned cell
    bool shared = false;     // the current cell had no room left for it
    bool night = false;      // the current time lies in an hour never recommended
    int column = 0;          // the planned cell (1..7; 0 without a place)
    int dayOfWeek = 0;       // its weekday, 1 = Sunday .. 7 = Saturday
    int hour = 0;
    int minute = 0;
    int second = 0;
    DateTime relistAt;        // 重新上架时刻 (Relist only)
    int scoreRank = 0;        // 1-based rank of the cell's score among the eligible cells
    bool giveWay = false;     // other own items took better cells
    bool lastTarget = false;  // the planned cell is the one the last plan chose
    // Kept rows: the best cell left free, which the item turned down
    // (column 0: none was left).
    Recommendation turnedDown{0, 0, 0};
    std::string reason;
};

struct PlanSummary {
    int kept = 0;
    int relist = 0;         // moved from a known time
    int placed = 0;         // placed, their time unknown before
    int unknown = 0;        // without a place
    int timed = 0;          // items with a known time, whom the means cover
    double meanBefore = 0;  // mean score of their current cells
    double meanAfter = 0;   // and of their planned ones
    int daysBefore = 0;     // weekdays holding at least one own item
    int hoursBefore = 0;    // hours of the week holding at least one own item
    int daysAfter = 0;
    int hoursAfter = 0;
    // When the oldest of the times used was found (EarliestDateTime(): none
    // known); `undated` times have no such moment.
    DateTime oldestFound;
    int undated = 0;
};

struct DelistPlan {
    std::vector<PlanRow> rows;  // in the order of the items given
    PlanSummary summary;
    DateTime madeAt;
    DateTime today;  // date of the grid's column 1
    int eligibleCells = 0;
    int perCell = 0;  // most items one cell takes
    GridKey gridKey;  // of the competitors' grid it was made from
};

// Where the last plan placed an item: the weekday and time it delists at
// every week once relisted (or, kept, where it already delisted).
struct PlanTarget {
    int dayOfWeek = 0;  // 1 = Sunday .. 7 = Saturday
    int hour = 0;
    int minute = 0;
    friend bool operator==(const PlanTarget&, const PlanTarget&) = default;
};
// By item id.
using PlanTargets = std::map<std::string, PlanTarget>;
// Every placed row of a plan, kept or moved.
PlanTargets PlanTargetsOf(const DelistPlan& plan);
// The items' stored relist moments (OwnItem::plannedRelist): the targets of
// the last plan's moves, across restarts.
PlanTargets PlanTargetsOf(const std::vector<OwnItem>& items);

// `competitors` is the analysis of the competitors' rows with the own items
// left out; `now` the marketplace time the plan is made at. Every item takes
// part; the rule is stated in docs/analysis.md. `last`, the last plan's
// targets, keeps a plan made again on a similar market from moving its
// targets for gains within the guard. `relistGain` other than kRelistGain
// only measures the guard (bench/week).
DelistPlan MakeDelistPlan(const std::vector<OwnItem>& items, const SlotAnalysis& competitors,
                          const DateTime& now, const PlanTargets& last = {},
                          double relistGain = kRelistGain);

// Texts of the plan table.
std::string PlanActionText(PlanAction action);  // "保持", "重新上架", ""
// "星期四 21:30"; "" for an unknown time.
std::string SuggestedText(const PlanRow& row);
// A delisting text as the plan table shows it: "星期二 11:23" for a time,
// anything else as it is.
std::string WeekTimeText(const std::string& delistText);
// "2026-12-17 21:30:00" (month and day without leading zeros, as the item
// page's stamps are written); "" unless the row is relisted.
std::string RelistText(const PlanRow& row);
std::string PlanSummaryText(const DelistPlan& plan);
// "查于 12-14 09:12" for a known moment, "" otherwise.
std::string FoundAtText(const DateTime& foundAt);
// A score as the plan's texts show it: "0.81".
std::string ScoreText(double score);

// How many own items with a known time delist in each cell of the grid that
// starts at `today`; [column - 1][hour] holds their indexes into `items`.
SlotWeek<std::vector<int>> OwnItemCells(const std::vector<OwnItem>& items, const DateTime& today);

}  // namespace dp
