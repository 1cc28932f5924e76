#include "watch/WatchFindings.h"

#include <unordered_set>

#include "analysis/AnalysisBasis.h"
#include "analysis/SlotGrid.h"
#include "ownitems/SellerAnalysis.h"
#include "store/CompareCollections.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp {

namespace {

SlotAnalysis AnalysisOf(const Collection& collection, const DateTime& at, int picks,
                        const std::vector<OwnItem>& own) {
    std::vector<AnalysisRow> rows;
    rows.reserve(collection.items.size());
    int number = 0;
    for (const CollectedItem& item : collection.items) {
        ++number;
        rows.push_back(AnalysisRowOf(ItemRowOf(item, number), 1, static_cast<RowId>(number)));
    }
    AnalysisOptions options;
    options.picks = picks;
    return SellerAnalysis(rows, at, options, own);
}

std::vector<WeekHour> HoursOf(const SlotAnalysis& analysis) {
    std::vector<WeekHour> hours;
    for (const Recommendation& pick : analysis.picks)
        hours.push_back({DayOfWeek(AddDays(analysis.today, pick.column - 1)), pick.hour});
    return hours;
}

bool IsTime(const std::string& text) {
    return IsFoundDelistTime(text);
}

// The same moment of the week: weekday, hour and minute.
bool SameWeekMoment(const std::string& a, const std::string& b) {
    const DateTime x = TextToDateTime(a);
    const DateTime y = TextToDateTime(b);
    return DayOfWeek(x) == DayOfWeek(y) && x.hour == y.hour && x.minute == y.minute;
}

}  // namespace

int KeywordFindings::Moves() const {
    int moves = 0;
    for (const PlanRow& row : plan.rows)
        moves += row.action == PlanAction::Relist ? 1 : 0;
    return moves;
}

KeywordFindings FindChanges(const std::string& keyword, const std::optional<Collection>& previous,
                            const Collection& current, const std::vector<OwnItem>& ownNow,
                            const std::vector<SavedOwnItem>& ownBefore, const DateTime& now,
                            int picks) {
    KeywordFindings f;
    f.keyword = keyword;
    f.competitors = static_cast<int>(current.items.size());
    f.analysis = AnalysisOf(current, now, picks, ownNow);
    f.hoursNow = HoursOf(f.analysis);
    if (previous) {
        f.compared = true;
        std::unordered_set<std::string> ownIds;
        for (const OwnItem& item : ownNow)
            ownIds.insert(item.itemId);
        const CollectionComparison comparison = CompareCollections(*previous, current, ownIds);
        f.added = static_cast<int>(comparison.added.size());
        f.gone = static_cast<int>(comparison.gone.size());
        f.moved = static_cast<int>(comparison.moved.size());
        f.conditionsDiffer = ConditionsDifferText(previous->info, current.info);
        const DateTime then = MarketTimeFromUnixSeconds(previous->info.startedUnix);
        f.hoursBefore = HoursOf(AnalysisOf(*previous, then, picks, ownNow));
    }
    if (!ownNow.empty())
        f.plan = MakeDelistPlan(ownNow, f.analysis, now);
    for (const OwnItem& item : ownNow) {
        for (const SavedOwnItem& before : ownBefore) {
            if (before.itemId != item.itemId)
                continue;
            if (IsTime(before.delistTime) && IsTime(item.delistText) &&
                !SameWeekMoment(before.delistTime, item.delistText))
                f.ownChanged.push_back({item.itemId, item.title.empty() ? before.title : item.title,
                                        before.delistTime, item.delistText});
            break;
        }
    }
    return f;
}

std::string WeekHourText(const WeekHour& hour) {
    return WeekdayName(hour.dayOfWeek) + " " + IntegerToText(hour.hour) + Gbk("时");
}

bool SomethingToAct(const std::vector<KeywordFindings>& findings) {
    return !FindingsLine(findings).empty();
}

std::string FindingsLine(const std::vector<KeywordFindings>& findings) {
    int moves = 0;
    int changed = 0;
    int failed = 0;
    for (const KeywordFindings& f : findings) {
        moves += f.Moves();
        changed += f.HoursChanged() ? 1 : 0;
        failed +=
            f.state == WatchKeywordState::Blocked || f.state == WatchKeywordState::Failed ? 1 : 0;
    }
    std::vector<std::string> parts;
    if (moves > 0)
        parts.push_back(IntegerToText(moves) + Gbk("件宝贝该换时段"));
    if (changed > 0)
        parts.push_back(IntegerToText(changed) + Gbk("个关键词的推荐时段变了"));
    if (failed > 0)
        parts.push_back(IntegerToText(failed) + Gbk("个关键词没有采集成功"));
    if (parts.empty())
        return {};
    std::string line = Gbk("本周提醒：");
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i ? Gbk("，") : "") + parts[i];
    return line;
}

}  // namespace dp
