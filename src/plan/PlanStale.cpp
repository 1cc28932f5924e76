/*
 * Decides whether a plan still matches what it was made from by checking, in a fixed order, the
 * own items' ids and titles, then their looked-up delist times, the grid's rows and settings, and
 * last the clock against the plan's due moment. The first mismatch is returned. PlanDueAt supplies
 * that due moment, and PlanChangeText turns the result into the text that is shown.
 */
#include "plan/PlanStale.h"

#include "text/Number.h"

namespace dp {

PlanChange PlanChangeSince(const DelistPlan& plan, const GridKey& grid,
                           const std::vector<OwnItem>& items, const DateTime& now) {
    const std::vector<PlanRow>& rows = plan.rows;
    // Rows and items are compared by position, so reordering the items also counts as a list
    // change, as does a different count.
    if (rows.size() != items.size())
        return PlanChange::List;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].itemId != items[i].itemId || rows[i].title != items[i].title)
            return PlanChange::List;
    }
    // Times are compared only after every id and title matched, so a retitled item reports List,
    // never Lookup.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].currentText != items[i].delistText)
            return PlanChange::Lookup;
    }
    if (grid.rows != plan.gridKey.rows)
        return PlanChange::Collection;
    if (grid.settings != plan.gridKey.settings)
        return PlanChange::Settings;
    const DateTime due = PlanDueAt(plan);
    // EarliestDateTime() marks a plan without relists, and such a plan never goes due by time
    // alone.
    if (!(due == EarliestDateTime()) && ToSerialSeconds(now) >= ToSerialSeconds(due))
        return PlanChange::RelistDue;
    return PlanChange::None;
}

DateTime PlanDueAt(const DelistPlan& plan) {
    int64_t first = 0;
    bool any = false;
    for (const PlanRow& row : plan.rows) {
        if (row.action != PlanAction::Relist)
            continue;
        const int64_t at = ToSerialSeconds(row.relistAt);
        // The first relist seeds the minimum; later ones replace it only when earlier. With
        // relists at 22:30 and 21:00, the result is 21:00 minus the lead.
        if (!any || at < first)
            first = at;
        any = true;
    }
    if (!any)
        return EarliestDateTime();
    return FromSerialSeconds(first - kRelistLeadMinutes * 60);
}

std::string PlanChangeText(PlanChange change) {
    switch (change) {
        case PlanChange::None:
            break;
        case PlanChange::List:
            return "我的宝贝列表改了";
        case PlanChange::Lookup:
            return "宝贝的下架时间重新查过了";
        case PlanChange::Collection:
            return "竞品数据变了（新的采集、导入或打开的历史记录）";
        case PlanChange::Settings:
            return "分析的设置变了（买家活跃度或同一商品只计一次）";
        case PlanChange::RelistDue:
            return "有宝贝的重新上架时刻已过或不到" + IntegerToText(kRelistLeadMinutes) + "分钟";
    }
    // None breaks out of the switch and gets this empty text.
    return {};
}

}  // namespace dp
