#pragma once
// What a watch run found: for each keyword its collection against the one
// the previous watch run made, the recommended hours then (as that run said
// them) and now; and for the seller's own items one plan over all keywords,
// the items whose delisting time changed and those whose lookup failed.
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "plan/DelistPlan.h"
#include "run/AnalysisSettings.h"
#include "store/Collection.h"
#include "store/CollectionStore.h"

namespace dp {

enum class WatchKeywordState {
    Done,     // collected and compared
    Blocked,  // the marketplace blocked the collection
    Failed,   // nothing collected
    NoTimes,  // items collected, but not one delisting time found
    Stopped,  // the run was stopped while it was collected: partial, not compared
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
    std::string title;
    std::string before;  // delisting time texts as the lookups wrote them
    std::string after;
};

// How many competitors the report names of those that came or went.
constexpr int kNamedCompetitors = 10;

struct KeywordFindings {
    std::string keyword;
    WatchKeywordState state = WatchKeywordState::Done;
    std::string problem;           // what happened and what to do, for a keyword not Done
    std::string note;              // beside a Done keyword (files not written, ...)
    bool compared = false;         // a previous watch collection was there
    std::string conditionsDiffer;  // "" when collected alike
    int competitors = 0;           // the seller's own items not counted
    int ownAmongRows = 0;          // own items the search pages listed
    int added = 0;
    int gone = 0;
    int moved = 0;
    std::vector<CollectedItem> addedTop;  // the most sold first, at most kNamedCompetitors
    std::vector<CollectedItem> goneTop;
    std::vector<WeekHour> hoursNow;     // recommended, in rank order
    std::vector<WeekHour> hoursBefore;  // as the previous run said them
    SlotAnalysis analysis;              // of this week's collection

    bool HoursChanged() const { return compared && hoursNow != hoursBefore; }
    // Not collected whole: blocked, failed, without times, or never asked.
    bool NotCollected() const;
};

struct WatchFindings {
    std::vector<KeywordFindings> keywords;
    // One plan for the seller's own items over all keywords' rows.
    std::optional<DelistPlan> plan;
    std::string calendarFile;  // the plan's .ics beside the report (UTF-8); "" without moves
    std::vector<OwnItemChange> ownChanged;
    int ownKeptTimes = 0;  // lookups failed: planned from the last known time
    int ownNoTime = 0;     // lookups failed and no time known: not placed
    // What the report's first line says before anything else: a stop,
    // a missing login, a login asked for; each with the one thing to do.
    std::vector<std::string> notes;
    bool stopped = false;

    // Distinct own items to relist from a known time: never one only
    // because its lookup failed.
    int Moves() const;
    bool IsMove(const PlanRow& row) const;
};

// The recommended hours of an analysis, in rank order.
std::vector<WeekHour> HoursOf(const SlotAnalysis& analysis);
// "5:22,7:22" as the store keeps them; and back (nullopt for a text that
// is not one).
std::string HoursStoreText(const std::vector<WeekHour>& hours);
std::optional<std::vector<WeekHour>> ParseHoursStoreText(const std::string& text);

// `previous` is the keyword's collection of the previous watch run, if any,
// with the hours that run said (`saidBefore`; when not kept, they are worked
// out again from `previous` with `settings`); `analysis` is this week's grid
// of `current`, the own items (`ownIds`) left out.
KeywordFindings CompareKeyword(const std::string& keyword,
                               const std::optional<Collection>& previous,
                               const std::optional<std::vector<WeekHour>>& saidBefore,
                               const Collection& current, const SlotAnalysis& analysis,
                               const std::unordered_set<std::string>& ownIds,
                               const AnalysisSettings& settings);

// The own items whose delisting moment of the week differs from the one kept.
std::vector<OwnItemChange> OwnTimeChanges(const std::vector<OwnItem>& now,
                                          const std::vector<SavedOwnItem>& before);

// "星期日 21时".
std::string WeekHourText(const WeekHour& hour);

// Whether the run found something the seller should act on: a note, an own
// item to move, a recommended hour that changed, a keyword not collected.
bool SomethingToAct(const WatchFindings& findings);
// The notes, then "本周提醒：2件宝贝该换时段，1个关键词的推荐时段变了，1个关键词没有采集成功"
//, joined by "；"; "" when nothing is to be done.
std::string FindingsLine(const WatchFindings& findings);

}  // namespace dp
