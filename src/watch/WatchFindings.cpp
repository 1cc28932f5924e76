/*
 * Turns one watch run's collections into findings, and the findings into the short line that heads
 * the report. CompareKeyword counts the seller's own rows and the competitors in a keyword's
 * collection. When the previous watch collection is given, it also counts the competitors that
 * came, went or moved, and takes the hours recommended then, either as stored or worked out again
 * by HoursWorkedOut. HoursStoreText and ParseHoursStoreText write and read those stored hours.
 * OwnTimeChanges compares own items' delisting times with the kept ones, and FindingsLine sums
 * moves, changed hours and uncollected keywords into the line that SomethingToAct tests.
 */
#include "watch/WatchFindings.h"

#include <algorithm>
#include <charconv>

#include "analysis/AnalysisBasis.h"
#include "analysis/SlotGrid.h"
#include "ownitems/SellerAnalysis.h"
#include "store/CompareCollections.h"
#include "text/Number.h"

namespace dp {

namespace {

// The same moment of the week: weekday, hour and minute.
bool SameWeekMoment(const std::string& a, const std::string& b) {
    // The dates are ignored, so the same time one week later counts as the same moment.
    const DateTime x = TextToDateTime(a);
    const DateTime y = TextToDateTime(b);
    return DayOfWeek(x) == DayOfWeek(y) && x.hour == y.hour && x.minute == y.minute;
}

// The hours an earlier run recommended, worked out again from its
// collection: only for a run that kept none.
std::vector<WeekHour> HoursWorkedOut(const Collection& collection,
                                     const std::unordered_set<std::string>& ownIds,
                                     const AnalysisSettings& settings) {
    std::vector<AnalysisRow> rows;
    rows.reserve(collection.items.size());
    // Rows are numbered from 1 in the collection's order, and that number also serves as the row's
    // id.
    int number = 0;
    for (const CollectedItem& item : collection.items) {
        ++number;
        rows.push_back(AnalysisRowOf(ItemRowOf(item, number), 1, static_cast<RowId>(number)));
    }
    AnalysisOptions options = AnalysisOptionsOf(settings);
    options.ownItemIds = ownIds;
    // The grid's columns count from the day that earlier collection started, not from today.
    const DateTime then = MarketTimeFromUnixSeconds(collection.info.startedUnix);
    return HoursOf(AnalyseSlots(rows, then, options));
}

double Sales(const CollectedItem& item) {
    // The payments figure, as the analysis row reads it from the item.
    return AnalysisRowOf(ItemRowOf(item, 0)).payments;
}

// The most sold first (ties in the collection's order), at most kNamedCompetitors.
std::vector<CollectedItem> TopBySales(std::vector<CollectedItem> items) {
    // stable_sort keeps equal sales in collection order. Sales is worked out again at each
    // comparison.
    std::stable_sort(
        items.begin(), items.end(),
        [](const CollectedItem& a, const CollectedItem& b) { return Sales(a) > Sales(b); });
    if (items.size() > static_cast<size_t>(kNamedCompetitors))
        items.resize(kNamedCompetitors);
    return items;
}

}  // namespace

bool KeywordFindings::NotCollected() const {
    return state == WatchKeywordState::Blocked || state == WatchKeywordState::Failed ||
           state == WatchKeywordState::NoTimes || state == WatchKeywordState::Skipped;
}

bool WatchFindings::IsMove(const PlanRow& row) const {
    return row.action == PlanAction::Relist && row.timeKnown;
}

int WatchFindings::Moves() const {
    if (!plan)
        return 0;
    // A set, so an item relisted by several rows counts once.
    std::unordered_set<std::string> items;
    for (const PlanRow& row : plan->rows) {
        if (IsMove(row))
            items.insert(row.itemId);
    }
    return static_cast<int>(items.size());
}

std::vector<WeekHour> HoursOf(const SlotAnalysis& analysis) {
    std::vector<WeekHour> hours;
    for (const Recommendation& pick : analysis.picks)
        hours.push_back({DayOfWeek(AddDays(analysis.today, pick.column - 1)), pick.hour});
    return hours;
}

std::string HoursStoreText(const std::vector<WeekHour>& hours) {
    // An empty list gives "", which ParseHoursStoreText reads back as an empty list, not as
    // nullopt.
    std::string text;
    for (const WeekHour& h : hours)
        text +=
            (text.empty() ? "" : ",") + std::to_string(h.dayOfWeek) + ":" + std::to_string(h.hour);
    return text;
}

std::optional<std::vector<WeekHour>> ParseHoursStoreText(const std::string& text) {
    std::vector<WeekHour> hours;
    const char* p = text.data();
    const char* end = p + text.size();
    // At most kMaxPicks hours are read. A text with more leaves p short of end and is refused
    // after the loop.
    while (p < end && hours.size() < static_cast<size_t>(kMaxPicks)) {
        WeekHour h;
        auto [afterDay, dayError] = std::from_chars(p, end, h.dayOfWeek);
        // from_chars accepts no sign or leading space, so "+5:3" and " 5:3" are refused, as is a
        // day with no ":" after it.
        if (dayError != std::errc() || afterDay == end || *afterDay != ':')
            return std::nullopt;
        auto [afterHour, hourError] = std::from_chars(afterDay + 1, end, h.hour);
        // A missing hour, as in "5:", fails here too, because from_chars finds no digits at end.
        if (hourError != std::errc() || h.dayOfWeek < 1 || h.dayOfWeek > 7 || h.hour < 0 ||
            h.hour >= kGridHours)
            return std::nullopt;
        hours.push_back(h);
        p = afterHour;
        if (p == end)
            break;
        // A comma stands between two hours, never at the end.
        if (*p != ',' || ++p == end)
            return std::nullopt;
    }
    if (p != end)
        return std::nullopt;
    return hours;
}

KeywordFindings CompareKeyword(const std::string& keyword,
                               const std::optional<Collection>& previous,
                               const std::optional<std::vector<WeekHour>>& saidBefore,
                               const Collection& current, const SlotAnalysis& analysis,
                               const std::unordered_set<std::string>& ownIds,
                               const AnalysisSettings& settings) {
    KeywordFindings f;
    f.keyword = keyword;
    std::unordered_set<std::string> own;
    // Own items are counted once per id even when several rows list them. The competitor count
    // below counts every non-own row, duplicates included.
    for (const CollectedItem& item : current.items) {
        if (ownIds.count(item.itemId) && own.insert(item.itemId).second)
            ++f.ownAmongRows;
    }
    f.competitors = static_cast<int>(
        std::count_if(current.items.begin(), current.items.end(),
                      [&](const CollectedItem& item) { return !ownIds.count(item.itemId); }));
    f.analysis = analysis;
    f.hoursNow = HoursOf(analysis);
    // Without a previous collection nothing is compared: compared stays false and the counts stay
    // zero, so HoursChanged is false.
    if (!previous)
        return f;
    f.compared = true;
    const CollectionComparison comparison = CompareCollections(*previous, current, ownIds);
    f.added = static_cast<int>(comparison.added.size());
    f.gone = static_cast<int>(comparison.gone.size());
    f.moved = static_cast<int>(comparison.moved.size());
    f.addedTop = TopBySales(comparison.added);
    f.goneTop = TopBySales(comparison.gone);
    f.conditionsDiffer = ConditionsDifferText(previous->info, current.info);
    // Hours are worked out again only for a previous run that stored none, using this run's
    // settings and own ids.
    f.hoursBefore = saidBefore ? *saidBefore : HoursWorkedOut(*previous, ownIds, settings);
    return f;
}

std::vector<OwnItemChange> OwnTimeChanges(const std::vector<OwnItem>& now,
                                          const std::vector<SavedOwnItem>& before) {
    std::vector<OwnItemChange> changes;
    for (const OwnItem& item : now) {
        // A failed lookup keeps the known time: nothing changed that is known.
        if (!item.failure.empty())
            continue;
        // Only the first kept entry with the same id is looked at; an item not kept before yields
        // no change.
        for (const SavedOwnItem& kept : before) {
            if (kept.itemId != item.itemId)
                continue;
            // Both texts must be found times. A change means the weekday, hour or minute moved,
            // not just the date.
            if (IsFoundDelistTime(kept.delistTime) && IsFoundDelistTime(item.delistText) &&
                !SameWeekMoment(kept.delistTime, item.delistText))
                changes.push_back({item.itemId, item.title.empty() ? kept.title : item.title,
                                   kept.delistTime, item.delistText});
            break;
        }
    }
    return changes;
}

std::string WeekHourText(const WeekHour& hour) {
    return WeekdayName(hour.dayOfWeek) + " " + IntegerToText(hour.hour) + "时";
}

bool SomethingToAct(const WatchFindings& findings) {
    // Anything that makes the line non-empty counts, the failed own lookups included.
    return !FindingsLine(findings).empty();
}

std::string FindingsLine(const WatchFindings& findings) {
    const int moves = findings.Moves();
    int changed = 0;
    int failed = 0;
    // Each keyword adds at most one to changed hours and at most one to not collected.
    for (const KeywordFindings& f : findings.keywords) {
        changed += f.HoursChanged() ? 1 : 0;
        failed += f.NotCollected() ? 1 : 0;
    }
    std::vector<std::string> parts;
    if (moves > 0)
        parts.push_back(IntegerToText(moves) + "件宝贝该换时段");
    if (changed > 0)
        parts.push_back(IntegerToText(changed) + "个关键词的推荐时段变了");
    if (failed > 0)
        parts.push_back(IntegerToText(failed) + "个关键词没有采集成功");
    std::string line;
    // The line is built in this order: notes, own items planned from a kept time, own items not
    // placed, then the reminder. Pieces are joined by "；" and the reminder's parts by "，".
    for (const std::string& note : findings.notes)
        line += (line.empty() ? "" : "；") + note;
    if (findings.ownKeptTimes > 0)
        line += (line.empty() ? "" : "；") + std::string("我的宝贝：") +
                IntegerToText(findings.ownKeptTimes) + " 件查不到下架时间，按上次已知时间安排";
    if (findings.ownNoTime > 0)
        line += (line.empty() ? "" : "；") + std::string("我的宝贝：") +
                IntegerToText(findings.ownNoTime) + " 件查不到下架时间，也没有已知时间，这次不安排";
    if (!parts.empty()) {
        std::string reminder = "本周提醒：";
        for (size_t i = 0; i < parts.size(); ++i)
            reminder += (i ? "，" : "") + parts[i];
        line += (line.empty() ? "" : "；") + reminder;
    }
    return line;
}

}  // namespace dp
