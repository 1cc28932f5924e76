#pragma once
// What a watch run found for one keyword: its collection against the one the
// previous watch run made, the recommended hours then and now, the plan for
// the own items that compete under it, and the own items whose delisting
// time changed since.
#include <optional>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"
#include "store/Collection.h"
#include "store/CollectionStore.h"

namespace dp {

enum class WatchKeywordState {
    Done,     // collected and compared
    Blocked,  // the marketplace blocked the collection
    Failed,   // nothing collected, or its files not written
    Skipped,  // not asked: the run stopped before it (a block, a stop)
};

// An hour of the week: weekday 1 = Sunday .. 7 = Saturday, as DayOfWeek.
struct WeekHour {
    int dayOfWeek = 0;
    int hour = 0;
    friend bool operator==(const WeekHour&, const WeekHour&) = default;
};

struct OwnItemChange {
    std::string itemId;
    std::string title;   // GBK
    std::string before;  // delisting time texts as the lookups wrote them
    std::string after;
};

struct KeywordFindings {
    std::string keyword;  // GBK
    WatchKeywordState state = WatchKeywordState::Done;
    std::string problem;           // GBK: what happened and what to do, for a keyword not Done
    bool compared = false;         // a previous watch collection was there
    std::string conditionsDiffer;  // GBK; "" when collected alike
    int competitors = 0;
    int added = 0;
    int gone = 0;
    int moved = 0;
    std::vector<WeekHour> hoursNow;     // recommended, in rank order
    std::vector<WeekHour> hoursBefore;  // of the previous collection
    SlotAnalysis analysis;              // of this week's collection
    DelistPlan plan;                    // of the own items (empty without any)
    std::vector<OwnItemChange> ownChanged;
    std::string calendarFile;  // the plan's .ics beside the report, UTF-8 name; "" without moves

    bool HoursChanged() const { return compared && hoursNow != hoursBefore; }
    int Moves() const;  // own items to relist now
};

// `previous` is the keyword's collection of the previous watch run, if any;
// `ownNow` the own items with the times found this run, `ownBefore` those
// kept from the run before; `now` the run's marketplace time.
KeywordFindings FindChanges(const std::string& keyword, const std::optional<Collection>& previous,
                            const Collection& current, const std::vector<OwnItem>& ownNow,
                            const std::vector<SavedOwnItem>& ownBefore, const DateTime& now,
                            int picks);

// "星期日 21时" (GBK).
std::string WeekHourText(const WeekHour& hour);

// Whether the run found something the seller should act on: an own item to
// move, a recommended hour that changed, a keyword blocked or failed.
bool SomethingToAct(const std::vector<KeywordFindings>& findings);
// "本周提醒：2件宝贝该换时段，1个关键词的推荐时段变了，1个关键词没有采集成功" (GBK); "" when
// nothing is to be done.
std::string FindingsLine(const std::vector<KeywordFindings>& findings);

}  // namespace dp
