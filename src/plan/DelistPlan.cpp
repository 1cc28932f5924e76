#include "plan/DelistPlan.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "analysis/SlotGrid.h"
#include "text/Cp936.h"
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
    const int colon = Find(text, Gbk("："));
    return colon > 0 ? text.substr(static_cast<size_t>(colon) + 1) : text;
}

DateTime NextOccurrence(const DateTime& now, int dayOfWeek, int hour, int minute) {
    const int ahead = (dayOfWeek - DayOfWeek(now) + 7) % 7;
    DateTime at = AddDays(DatePart(now), ahead);
    at.hour = hour;
    at.minute = minute;
    at.second = 0;
    if (ToSerialSeconds(at) <= ToSerialSeconds(now))
        at = AddDays(at, 7);
    return at;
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

WeekSlot WeekSlotOf(const DateTime& t) {
    if (!HasTime(t))
        return {};
    return {DayOfWeek(t), Hour(t)};
}

int ColumnOfWeekday(const DateTime& today, int dayOfWeek) {
    return (dayOfWeek - DayOfWeek(today) + 7) % 7 + 1;
}

DelistPlan MakeDelistPlan(const std::vector<OwnItem>& items, const SlotAnalysis& competitors,
                          const DateTime& now) {
    DelistPlan plan;
    plan.madeAt = now;
    plan.today = competitors.today;
    const std::vector<Recommendation> order =
        RecommendationOrder(competitors.score, competitors.profile);
    const int cells = static_cast<int>(order.size());
    plan.eligibleCells = cells;

    plan.rows.resize(items.size());
    std::vector<int> known;  // indexes of items with a time
    std::vector<DateTime> times(items.size());
    Coverage before;
    for (size_t i = 0; i < items.size(); ++i) {
        PlanRow& row = plan.rows[i];
        row.itemId = items[i].itemId;
        row.title = items[i].title;
        row.currentText = items[i].delistText;
        times[i] = TextToDateTime(items[i].delistText);
        if (!HasTime(times[i]) || cells == 0) {
            row.action = PlanAction::Unknown;
            row.reason = Gbk("下架时间未知");
            continue;
        }
        known.push_back(static_cast<int>(i));
        const WeekSlot slot = WeekSlotOf(times[i]);
        before.Add(ColumnOfWeekday(plan.today, slot.dayOfWeek), slot.dayOfWeek, slot.hour);
    }
    const int n = static_cast<int>(known.size());
    plan.summary.unknown = static_cast<int>(items.size()) - n;
    plan.summary.daysBefore = before.Days();
    plan.summary.hoursBefore = before.Hours();
    if (n == 0)
        return plan;
    plan.perCell = (n + cells - 1) / cells;

    // The n places are the order's cells, lap after lap: the cell at
    // position p has room for one place in each lap that reaches it.
    SlotWeek<int> position;
    for (auto& day : position)
        day.fill(-1);
    for (int p = 0; p < cells; ++p)
        position[order[p].column - 1][order[p].hour] = p;
    auto room = [&](int p) { return p < n ? (n - 1 - p) / cells + 1 : 0; };

    std::sort(known.begin(), known.end(),
              [&](int a, int b) { return IdLess(items[a].itemId, items[b].itemId); });

    // Keep: in id order, while the item's cell has room.
    std::vector<int> kept(static_cast<size_t>(cells), 0);
    std::vector<int> movers;
    for (int i : known) {
        const WeekSlot slot = WeekSlotOf(times[i]);
        const int column = ColumnOfWeekday(plan.today, slot.dayOfWeek);
        const int p = position[column - 1][slot.hour];
        if (p < 0 || kept[p] >= room(p)) {
            movers.push_back(i);
            continue;
        }
        PlanRow& row = plan.rows[i];
        row.action = PlanAction::Keep;
        row.column = column;
        row.dayOfWeek = slot.dayOfWeek;
        row.hour = slot.hour;
        row.minute = times[i].minute;
        row.second = times[i].second;
        row.orderRank = p + 1;
        row.reason = Gbk("已在推荐时段（第") + IntegerToText(p + 1) + Gbk("位），保持：") +
                     CellWords(competitors, column, slot.hour);
        ++kept[p];
    }

    // The free places, lap by lap in the order, go to the others in id order.
    std::vector<int> movedInto(static_cast<size_t>(cells), 0);
    size_t next = 0;
    int placeIndex = 0;
    for (int lap = 0; lap < plan.perCell && next < movers.size(); ++lap) {
        for (int p = 0; p < cells && next < movers.size(); ++p) {
            if (lap >= room(p))
                continue;
            ++placeIndex;
            if (lap < kept[p])
                continue;
            PlanRow& row = plan.rows[movers[next++]];
            row.action = PlanAction::Relist;
            row.column = order[p].column;
            row.dayOfWeek = DayOfWeek(AddDays(plan.today, row.column - 1));
            row.hour = order[p].hour;
            row.orderRank = p + 1;
            row.giveWay = placeIndex > 1;
            ++movedInto[p];
        }
    }

    // The q items moved into one cell spread over its hour.
    std::vector<int> seenInCell(static_cast<size_t>(cells), 0);
    Coverage after;
    for (int i : known) {
        PlanRow& row = plan.rows[i];
        after.Add(row.column, row.dayOfWeek, row.hour);
        if (row.action == PlanAction::Keep) {
            ++plan.summary.kept;
            continue;
        }
        ++plan.summary.relist;
        const int p = row.orderRank - 1;
        const int q = movedInto[p];
        const int k = ++seenInCell[p];
        row.minute = 60 * k / (q + 1);
        row.second = 0;
        row.relistAt = NextOccurrence(now, row.dayOfWeek, row.hour, row.minute);
        row.reason = Gbk("推荐第") + IntegerToText(row.orderRank) + Gbk("位：") +
                     CellWords(competitors, row.column, row.hour);
        if (row.giveWay)
            row.reason += Gbk("；与本店其他宝贝错开");
    }
    plan.summary.daysAfter = after.Days();
    plan.summary.hoursAfter = after.Hours();
    return plan;
}

std::string PlanActionText(PlanAction action) {
    switch (action) {
        case PlanAction::Keep:
            return Gbk("保持");
        case PlanAction::Relist:
            return Gbk("重新上架");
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

std::string RelistText(const PlanRow& row) {
    if (row.action != PlanAction::Relist)
        return {};
    const DateTime& t = row.relistAt;
    return IntegerToText(t.year) + "-" + IntegerToText(t.month) + "-" + IntegerToText(t.day) + " " +
           TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string PlanSummaryText(const DelistPlan& plan) {
    const PlanSummary& s = plan.summary;
    return Gbk("保持") + IntegerToText(s.kept) + Gbk("件，重新上架") + IntegerToText(s.relist) +
           Gbk("件，下架时间未知") + IntegerToText(s.unknown) + Gbk("件；本店宝贝覆盖一周的") +
           IntegerToText(s.daysBefore) + Gbk("天、") + IntegerToText(s.hoursBefore) +
           Gbk("个小时，按计划后为") + IntegerToText(s.daysAfter) + Gbk("天、") +
           IntegerToText(s.hoursAfter) + Gbk("个小时。");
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
