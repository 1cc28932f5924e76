#include "plan/DelistPlan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "analysis/SlotGrid.h"
#include "text/Number.h"
#include "text/Text.h"

namespace dp {

namespace {

bool HasTime(const DateTime& t) {
    return !(t == EarliestDateTime());
}

// Item ids compared as the numbers they are.
bool IdLess(const std::string& a, const std::string& b) {
    const size_t za = std::min(a.find_first_not_of('0'), a.size());
    const size_t zb = std::min(b.find_first_not_of('0'), b.size());
    const std::string_view na = std::string_view(a).substr(za);
    const std::string_view nb = std::string_view(b).substr(zb);
    if (na.size() != nb.size())
        return na.size() < nb.size();
    if (na != nb)
        return na < nb;
    return a < b;
}

// The recommendation's words for a cell, without its leading weekday and
// hour (the plan's row shows those).
std::string CellWords(const SlotAnalysis& competitors, int column, int hour) {
    const Recommendation cell{column, hour, competitors.score[column - 1][hour]};
    const std::string text = RecommendationText(competitors, cell);
    constexpr std::string_view kColon = "：";
    const int colon = Find(text, kColon);
    return colon > 0 ? text.substr(static_cast<size_t>(colon) - 1 + kColon.size()) : text;
}

struct Coverage {
    std::array<bool, 8> days{};
    SlotWeek<bool> hours{};

    void Add(int column, int dayOfWeek, int hour) {
        days[static_cast<size_t>(dayOfWeek)] = true;
        hours[static_cast<size_t>(column - 1)][static_cast<size_t>(hour)] = true;
    }
    int Days() const { return static_cast<int>(std::count(days.begin(), days.end(), true)); }
    int Hours() const {
        int n = 0;
        for (const auto& day : hours)
            n += static_cast<int>(std::count(day.begin(), day.end(), true));
        return n;
    }
};

std::string TwoDigits(int n) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

}  // namespace

bool LookupDue(const OwnItem& item, const DateTime& now) {
    if (!HasTime(TextToDateTime(item.delistText)) || !HasTime(item.foundAt))
        return true;
    const int64_t found = ToSerialSeconds(item.foundAt);
    if (ToSerialSeconds(now) - found > int64_t{kTimeFreshDays} * 24 * 3600)
        return true;
    // Relisted as planned: the time found before it is last week's.
    return HasTime(item.plannedRelist) && found < ToSerialSeconds(item.plannedRelist) &&
           ToSerialSeconds(now) >= ToSerialSeconds(item.plannedRelist);
}

std::string FoundAtText(const DateTime& foundAt) {
    if (!HasTime(foundAt))
        return {};
    return "查于 " + TwoDigits(foundAt.month) + "-" + TwoDigits(foundAt.day) + " " +
           TwoDigits(foundAt.hour) + ":" + TwoDigits(foundAt.minute);
}

WeekSlot WeekSlotOf(const DateTime& t) {
    if (!HasTime(t))
        return {};
    return {DayOfWeek(t), Hour(t)};
}

int ColumnOfWeekday(const DateTime& today, int dayOfWeek) {
    return (dayOfWeek - DayOfWeek(today) + 7) % 7 + 1;
}

DelistPlan MakeDelistPlan(const std::vector<OwnItem>& items, const SlotAnalysis& competitors,
                          const DateTime& now, const PlanTargets& last, double relistGain) {
    DelistPlan plan;
    plan.madeAt = now;
    plan.today = competitors.today;
    plan.gridKey = competitors.key;
    const std::vector<Recommendation> order =
        RecommendationOrder(competitors.score, competitors.profile);
    const int cells = static_cast<int>(order.size());
    const int n = static_cast<int>(items.size());
    plan.eligibleCells = cells;
    auto scoreOf = [&](int column, int hour) { return competitors.score[column - 1][hour]; };

    plan.rows.resize(items.size());
    std::vector<DateTime> times(items.size());
    Coverage before;
    double sumBefore = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        PlanRow& row = plan.rows[i];
        row.itemId = items[i].itemId;
        row.title = items[i].title;
        row.currentText = items[i].delistText;
        row.foundAt = items[i].foundAt;
        times[i] = TextToDateTime(items[i].delistText);
        row.timeKnown = HasTime(times[i]);
        if (!row.timeKnown)
            continue;
        if (!HasTime(row.foundAt)) {
            ++plan.summary.undated;
        } else if (!HasTime(plan.summary.oldestFound) ||
                   ToSerialSeconds(row.foundAt) < ToSerialSeconds(plan.summary.oldestFound)) {
            plan.summary.oldestFound = row.foundAt;
        }
        const WeekSlot slot = WeekSlotOf(times[i]);
        const int column = ColumnOfWeekday(plan.today, slot.dayOfWeek);
        before.Add(column, slot.dayOfWeek, slot.hour);
        row.scoreBefore = scoreOf(column, slot.hour);
        sumBefore += row.scoreBefore;
        ++plan.summary.timed;
    }
    plan.summary.daysBefore = before.Days();
    plan.summary.hoursBefore = before.Hours();
    if (plan.summary.timed > 0)
        plan.summary.meanBefore = sumBefore / plan.summary.timed;
    if (n == 0)
        return plan;
    if (cells == 0) {
        for (PlanRow& row : plan.rows)
            row.reason = "没有可选的时段";
        plan.summary.unknown = n;
        return plan;
    }
    plan.perCell = (n + cells - 1) / cells;

    SlotWeek<int> position;
    for (auto& day : position)
        day.fill(-1);
    for (int p = 0; p < cells; ++p)
        position[order[p].column - 1][order[p].hour] = p;
    // Scores within the tolerance of the largest's size are equal, as in the
    // recommendation order.
    double largest = 0;
    for (const Recommendation& r : order)
        largest = std::max(largest, std::abs(r.score));
    const double tolerance = kScoreTolerance * largest;
    auto higher = [&](double a, double b) { return a > b + tolerance; };

    std::vector<int> byId(items.size());
    for (int i = 0; i < n; ++i)
        byId[i] = i;
    std::sort(byId.begin(), byId.end(),
              [&](int a, int b) { return IdLess(items[a].itemId, items[b].itemId); });

    // The eligible cell the last plan chose for each item (-1: none), and
    // whether the item delists there now.
    std::vector<int> lastPlace(items.size(), -1);
    std::vector<int> lastMinute(items.size(), -1);
    std::vector<bool> atLast(items.size(), false);
    for (int i = 0; i < n; ++i) {
        const auto found = last.find(items[i].itemId);
        if (found == last.end() || found->second.dayOfWeek < 1 || found->second.dayOfWeek > 7 ||
            found->second.hour < 0 || found->second.hour >= kGridHours)
            continue;
        const PlanTarget& t = found->second;
        lastPlace[i] = position[ColumnOfWeekday(plan.today, t.dayOfWeek) - 1][t.hour];
        lastMinute[i] = t.minute >= 0 && t.minute < 60 ? t.minute : -1;
        const WeekSlot slot = WeekSlotOf(times[i]);
        atLast[i] = plan.rows[i].timeKnown && slot.dayOfWeek == t.dayOfWeek && slot.hour == t.hour;
    }

    // An item keeps its cell when the cell is eligible and has room: first
    // the items the last plan sent there, then the smaller ids; its value is
    // then the cell's score, else 0.
    std::vector<int> keepOrder = byId;
    std::stable_partition(keepOrder.begin(), keepOrder.end(), [&](int i) { return atLast[i]; });
    std::vector<int> held(static_cast<size_t>(cells), 0);
    std::vector<int> place(items.size(), -1);
    std::vector<double> value(items.size(), 0);
    for (int i : keepOrder) {
        if (!plan.rows[i].timeKnown)
            continue;
        const WeekSlot slot = WeekSlotOf(times[i]);
        const int p = position[ColumnOfWeekday(plan.today, slot.dayOfWeek) - 1][slot.hour];
        if (p < 0) {
            plan.rows[i].night = true;
            continue;
        }
        if (held[p] >= plan.perCell) {
            plan.rows[i].shared = true;
            continue;
        }
        place[i] = p;
        value[i] = order[p].score;
        ++held[p];
    }
    // The free cell that scores highest; ties go by the recommendation order.
    auto bestWithRoom = [&] {
        int best = -1;
        for (int p = 0; p < cells; ++p)
            if (held[p] < plan.perCell && (best < 0 || higher(order[p].score, order[best].score)))
                best = p;
        return best;
    };

    // The best free cell goes to the item of lowest value (ties: smaller id)
    // while it gains enough; a moved item frees its cell and moves no more.
    // Values never change, so one pass in value order does it, and the first
    // item that stays ends it: every later one is worth at least as much.
    std::vector<int> byValue = byId;
    std::stable_sort(byValue.begin(), byValue.end(),
                     [&](int a, int b) { return value[a] < value[b]; });
    std::vector<int> target(items.size(), -1);
    std::vector<std::vector<int>> movedInto(static_cast<size_t>(cells));
    auto move = [&](int i, int p) {
        if (place[i] >= 0)
            --held[place[i]];
        ++held[p];
        target[i] = p;
        movedInto[p].push_back(i);
    };
    // The last plan's cell, when it is free and still wanted over where the
    // item is: a move goes there unless the best free cell beats it by the
    // guard, so a plan made again on a similar market keeps its targets.
    auto lastWithRoom = [&](int i) {
        const int p = lastPlace[i];
        if (p < 0 || p == place[i] || held[p] >= plan.perCell)
            return -1;
        return place[i] < 0 || higher(order[p].score, value[i]) ? p : -1;
    };
    size_t next = 0;
    for (; next < byValue.size(); ++next) {
        const int i = byValue[next];
        const int p = bestWithRoom();
        if (p < 0 || (place[i] >= 0 && !(order[p].score >= relistGain * value[i])))
            break;
        const int l = lastWithRoom(i);
        move(i, l >= 0 && !(order[p].score >= relistGain * order[l].score) ? l : p);
    }
    // A move the last plan asked for and the seller has not made yet stands
    // while its cell is free and better than where the item is, even when
    // the market shifted the gain under the guard: advice does not flip
    // back and forth between two runs.
    for (; next < byValue.size(); ++next) {
        const int i = byValue[next];
        if (const int l = lastWithRoom(i); l >= 0)
            move(i, l);
    }
    // What the kept items were offered and turned down.
    const int bestFree = bestWithRoom();

    // The q items moved into one cell spread over its hour in the order
    // they moved; an item sent to the cell the last plan chose keeps that
    // plan's minute, so its reminder stays where it was.
    for (int p = 0; p < cells; ++p) {
        const int q = static_cast<int>(movedInto[p].size());
        for (int k = 1; k <= q; ++k) {
            const int i = movedInto[p][k - 1];
            plan.rows[i].lastTarget = lastPlace[i] == p;
            plan.rows[i].minute =
                plan.rows[i].lastTarget && lastMinute[i] >= 0 ? lastMinute[i] : 60 * k / (q + 1);
        }
    }

    auto rankOf = [&](int p) {
        int rank = 1;
        for (const Recommendation& r : order)
            rank += higher(r.score, order[p].score) ? 1 : 0;
        return rank;
    };
    const std::string among = "在" + IntegerToText(cells) + "个可选时段中排第";
    Coverage after;
    double sumAfter = 0;
    for (int i = 0; i < n; ++i) {
        PlanRow& row = plan.rows[i];
        const int p = target[i] >= 0 ? target[i] : place[i];
        if (p < 0) {
            // Never reached: the places are at least as many as the items.
            row.reason = "没有可选的时段";
            ++plan.summary.unknown;
            continue;
        }
        row.column = order[p].column;
        row.dayOfWeek = DayOfWeek(AddDays(plan.today, row.column - 1));
        row.hour = order[p].hour;
        row.scoreRank = rankOf(p);
        row.scoreAfter = order[p].score;
        after.Add(row.column, row.dayOfWeek, row.hour);
        if (row.timeKnown)
            sumAfter += row.scoreAfter;
        const std::string rank = among + IntegerToText(row.scoreRank);
        const std::string words = CellWords(competitors, row.column, row.hour);
        if (target[i] < 0) {
            row.action = PlanAction::Keep;
            row.lastTarget = atLast[i];
            row.minute = times[i].minute;
            row.second = times[i].second;
            row.reason =
                "已在可选时段，保持：得分" + ScoreText(row.scoreAfter) + "，" + rank + "：" + words;
            if (bestFree >= 0) {
                row.turnedDown = order[bestFree];
                row.reason +=
                    "；可换的最好时段是" +
                    WeekdayName(DayOfWeek(AddDays(plan.today, order[bestFree].column - 1))) + " " +
                    IntegerToText(order[bestFree].hour) + "时，得分" +
                    ScoreText(order[bestFree].score);
                row.reason += higher(order[bestFree].score, row.scoreAfter)
                                  ? "，提高不到" + RelistGainText(relistGain) + "，不值得重新上架"
                                  : "，不比现在高";
            } else {
                row.reason += "；没有空着的可选时段";
            }
            ++plan.summary.kept;
            continue;
        }
        row.action = PlanAction::Relist;
        row.second = 0;
        // At least the lead ahead, so the seller has time to act on it.
        row.relistAt =
            NextWeekly(FromSerialSeconds(ToSerialSeconds(now) + kRelistLeadMinutes * 60 - 1),
                       row.dayOfWeek, row.hour, row.minute);
        // Every cell before it in the order was full: own items took them.
        row.giveWay = p > 0 && !row.lastTarget;
        if (row.timeKnown) {
            row.reason = "得分 " + ScoreText(row.scoreBefore) + " → " + ScoreText(row.scoreAfter);
            // A move for a reason other than the score says it.
            if (row.shared)
                row.reason += "（本店另一件宝贝已在此时段）";
            else if (row.night)
                row.reason += "（夜间时段）";
            ++plan.summary.relist;
        } else {
            row.reason = "下架时间未知，按计划后得分 " + ScoreText(row.scoreAfter);
            ++plan.summary.placed;
        }
        row.reason += "；" + rank + "：" + words;
        if (row.giveWay)
            row.reason += "；与本店其他宝贝错开";
        if (row.lastTarget)
            row.reason += "；与上次计划相同";
    }
    plan.summary.daysAfter = after.Days();
    plan.summary.hoursAfter = after.Hours();
    if (plan.summary.timed > 0)
        plan.summary.meanAfter = sumAfter / plan.summary.timed;
    return plan;
}

std::string RelistGainText(double gain) {
    return IntegerToText(static_cast<int64_t>(std::lround((gain - 1) * 100))) + "%";
}

PlanTargets PlanTargetsOf(const DelistPlan& plan) {
    PlanTargets targets;
    for (const PlanRow& row : plan.rows)
        if (row.action != PlanAction::Unknown)
            targets[row.itemId] = {row.dayOfWeek, row.hour, row.minute};
    return targets;
}

PlanTargets PlanTargetsOf(const std::vector<OwnItem>& items) {
    PlanTargets targets;
    for (const OwnItem& item : items)
        if (HasTime(item.plannedRelist))
            targets[item.itemId] = {DayOfWeek(item.plannedRelist), item.plannedRelist.hour,
                                    item.plannedRelist.minute};
    return targets;
}

std::string PlanActionText(PlanAction action) {
    switch (action) {
        case PlanAction::Keep:
            return "保持";
        case PlanAction::Relist:
            return "重新上架";
        case PlanAction::Unknown:
            break;
    }
    return {};
}

std::string SuggestedText(const PlanRow& row) {
    if (row.action == PlanAction::Unknown)
        return {};
    return WeekdayName(row.dayOfWeek) + " " + TwoDigits(row.hour) + ":" + TwoDigits(row.minute);
}

std::string WeekTimeText(const std::string& delistText) {
    const DateTime t = TextToDateTime(delistText);
    if (!HasTime(t))
        return delistText;
    return WeekdayName(DayOfWeek(t)) + " " + TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

std::string RelistText(const PlanRow& row) {
    if (row.action != PlanAction::Relist)
        return {};
    const DateTime& t = row.relistAt;
    return IntegerToText(t.year) + "-" + IntegerToText(t.month) + "-" + IntegerToText(t.day) + " " +
           TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string PlanSummaryText(const DelistPlan& plan) {
    const PlanSummary& s = plan.summary;
    std::string text =
        "保持" + IntegerToText(s.kept) + "件，重新上架" + IntegerToText(s.relist) + "件";
    if (s.placed > 0)
        text += "，另有下架时间未知的" + IntegerToText(s.placed) + "件一并安排";
    if (s.unknown > 0)
        text += "，没有安排" + IntegerToText(s.unknown) + "件";
    if (s.timed > 0) {
        text += "；平均得分 " + ScoreText(s.meanBefore) + " → " + ScoreText(s.meanAfter);
        if (s.timed < static_cast<int>(plan.rows.size()))
            text += "（有下架时间的" + IntegerToText(s.timed) + "件）";
    }
    text += "；本店宝贝覆盖一周的" + IntegerToText(s.daysBefore) + "天、" +
            IntegerToText(s.hoursBefore) + "个小时，按计划后为" + IntegerToText(s.daysAfter) +
            "天、" + IntegerToText(s.hoursAfter) + "个小时";
    // How old the times are that the plan rests on.
    if (HasTime(s.oldestFound))
        text += "；用到的下架时间最早的" + FoundAtText(s.oldestFound);
    if (s.undated > 0)
        text += "；" + IntegerToText(s.undated) + "件的下架时间不知何时查到";
    return text + "。";
}

std::string ScoreText(double score) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", score);
    return buffer;
}

SlotWeek<std::vector<int>> OwnItemCells(const std::vector<OwnItem>& items, const DateTime& today) {
    SlotWeek<std::vector<int>> cells;
    for (size_t i = 0; i < items.size(); ++i) {
        const WeekSlot slot = WeekSlotOf(TextToDateTime(items[i].delistText));
        if (slot.dayOfWeek == 0)
            continue;
        cells[static_cast<size_t>(ColumnOfWeekday(today, slot.dayOfWeek) - 1)]
             [static_cast<size_t>(slot.hour)]
                 .push_back(static_cast<int>(i));
    }
    return cells;
}

}  // namespace dp
