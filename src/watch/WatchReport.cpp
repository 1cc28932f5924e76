/*
 * Renders the findings as the text report and as one HTML page. KeywordReportText and
 * OwnItemsReportText build the per-keyword and own-item blocks. WatchReportText stacks them under
 * a heading and the findings line; WatchReportHtml puts the same blocks, escaped, into pre
 * elements and adds a heat map for each keyword that is Done. The heat map and its legend are PNG
 * images embedded as base64 data URLs, so the page stands alone.
 */
#include "watch/WatchReport.h"

#include <cstdio>
#include <sstream>

#include "analysis/SlotGrid.h"
#include "text/DateTime.h"
#include "text/Number.h"
#include "watch/HeatPng.h"

namespace dp {

namespace {

std::string MinuteText(const DateTime& t) {
    // Zero-padded, the same minute form the store-refused report uses.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

std::string HoursText(const std::vector<WeekHour>& hours) {
    // An empty list is shown as "无" rather than as nothing.
    if (hours.empty())
        return "无";
    std::string text;
    for (size_t i = 0; i < hours.size(); ++i)
        text += (i ? "、" : "") + WeekHourText(hours[i]);
    return text;
}

// Hours of `a` that `b` lacks.
std::vector<WeekHour> Without(const std::vector<WeekHour>& a, const std::vector<WeekHour>& b) {
    // Difference that keeps a's order, by linear scan: Without({A,B},{B}) gives {A}.
    std::vector<WeekHour> out;
    for (const WeekHour& h : a) {
        bool found = false;
        for (const WeekHour& o : b)
            found = found || o == h;
        if (!found)
            out.push_back(h);
    }
    return out;
}

std::string HoursChangeText(const KeywordFindings& f) {
    if (!f.compared)
        return "（第一次关注，下周起比较）";
    if (!f.HoursChanged())
        return "（与上次相同）";
    // Both directions are computed, because a change may add hours, drop them, or do both.
    const std::vector<WeekHour> added = Without(f.hoursNow, f.hoursBefore);
    const std::vector<WeekHour> dropped = Without(f.hoursBefore, f.hoursNow);
    std::string text = "（上次：" + HoursText(f.hoursBefore);
    if (!added.empty())
        text += "；新增 " + HoursText(added);
    if (!dropped.empty())
        text += "；不再推荐 " + HoursText(dropped);
    // Both being empty while HoursChanged is true means the same hours came back in another order
    // or count.
    if (added.empty() && dropped.empty())
        text += "；先后次序变了";
    return text + "）";
}

std::string OwnItemName(const std::string& id, const std::string& title) {
    return title.empty() ? id : id + " " + title;
}

// Escapes the four characters that matter inside element text and double-quoted attributes, which
// is how every escaped value below is placed; a single quote passes through.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string FirstLine(const WatchFindings& findings) {
    const std::string line = FindingsLine(findings);
    // The text and HTML reports both open with this, so an empty findings line still says
    // something.
    return line.empty() ? "本周没有需要处理的事。" : line;
}

std::string PaymentsText(const CollectedItem& item) {
    return item.payments.empty() ? std::string() : "，销量 " + item.payments;
}

// "  新竞品（销量前 10 件）：" with one line per competitor.
std::string CompetitorLines(const std::string& what, const std::vector<CollectedItem>& top,
                            int count) {
    // count is the full number that came or went; top holds at most kNamedCompetitors of them.
    if (top.empty())
        return {};
    std::string text = "  " + what + "（按销量，前 " + std::to_string(top.size()) + " 件，共 " +
                       std::to_string(count) + " 件）：\n";
    for (const CollectedItem& item : top)
        text += "    " + OwnItemName(item.itemId.empty() ? item.address : item.itemId, item.title) +
                PaymentsText(item) + (item.seller.empty() ? "" : "，" + item.seller) + "\n";
    return text;
}

// The heat map with its labels: the weekday and date over each column, the
// hour beside each row, and the legend of its colours under it.
std::string HeatMapHtml(const KeywordFindings& f) {
    std::ostringstream html;
    html << "<p>本周的热力图（每列一天，每行一小时；颜色越深，该时段下架的竞品销量越大；"
            "红框为推荐时段）：</p>\n<table class=\"hm\"><tr><th></th>";
    for (int column = 1; column <= kGridDays; ++column) {
        // Column headers start at analysis.today, the same day HoursOf counts columns from.
        const DateTime day = AddDays(f.analysis.today, column - 1);
        char date[16];
        std::snprintf(date, sizeof date, "%d-%d", day.month, day.day);
        html << "<th>" << Escape(WeekdayName(DayOfWeek(day))) << "<br>" << date << "</th>";
    }
    html << "</tr>\n<tr><th>";
    // One label per grid hour, each div kHeatCellPixels tall with a matching line height, stacked
    // in a single header cell beside the image.
    for (int hour = 0; hour < kGridHours; ++hour)
        html << "<div style=\"height:" << kHeatCellPixels << "px;line-height:" << kHeatCellPixels
             << "px;font-size:11px\">" << hour << "时</div>";
    // The image spans all kGridDays columns. maxSum, the week's largest sum, labels the dark end
    // of the legend.
    html << "</th><td colspan=\"" << kGridDays << "\"><img alt=\"" << Escape(f.keyword)
         << " 的热力图\" src=\"data:image/png;base64," << Base64(HeatMapPng(f.analysis))
         << "\"></td></tr>\n</table>\n<p>图例：<img style=\"display:inline;vertical-align:middle\" "
            "alt=\"颜色从浅到深\" src=\"data:image/png;base64,"
         << Base64(HeatLegendPng()) << "\"> 从左到右：这一小时下架的竞品销量从 0 到本周最大（"
         << IntegerToText(static_cast<int64_t>(f.analysis.maxSum)) << "）</p>\n";
    return html.str();
}

}  // namespace

std::string KeywordReportText(const KeywordFindings& f) {
    const std::string keyword = f.keyword;
    // Stopped is checked first: a stopped keyword gets a fixed sentence, or its problem when one
    // was set.
    if (f.state == WatchKeywordState::Stopped)
        return keyword + "：未完成（已停止）" +
               (f.problem.empty() ? "。这次的采集不完整，不与上次比较，也不作为下次比较的基础。"
                                  : "：" + f.problem + "。") +
               "\n";
    // Any other state but Done shows only its problem line.
    if (f.state != WatchKeywordState::Done)
        return keyword + "：" + f.problem + "\n";
    std::string text;
    // A compared keyword gets the came, gone and moved counts; a first-time keyword gets only its
    // competitor count.
    if (f.compared) {
        text += keyword + "：新竞品 " + std::to_string(f.added) + " 件，消失竞品 " +
                std::to_string(f.gone) + " 件，下架时间变了 " + std::to_string(f.moved) + " 件\n";
        if (!f.conditionsDiffer.empty())
            text += "  " + f.conditionsDiffer + "\n";
    } else {
        text += keyword + "：第一次关注，本次 " + std::to_string(f.competitors) +
                " 件竞品，下次起与这次比较\n";
    }
    if (f.ownAmongRows > 0)
        text += "  搜索结果里另有我的宝贝 " + std::to_string(f.ownAmongRows) + " 件，不算竞品\n";
    text += "  推荐时段：" + HoursText(f.hoursNow) + HoursChangeText(f) + "\n";
    text += CompetitorLines("新竞品", f.addedTop, f.added);
    text += CompetitorLines("消失竞品", f.goneTop, f.gone);
    // The pointer to the full comparison appears only when some competitor came or went.
    if (f.added > 0 || f.gone > 0)
        text += "  完整的对比：在窗口【4】历史记录里选中这两次采集，点“对比”\n";
    if (!f.note.empty())
        text += "  " + f.note + "\n";
    return text;
}

std::string OwnItemsReportText(const WatchFindings& findings) {
    if (!findings.plan)
        return {};
    const DelistPlan& plan = *findings.plan;
    std::string text =
        "我的宝贝（" + std::to_string(plan.rows.size()) + " 件，所有关键词合在一起安排一次）：\n";
    int moves = 0;
    for (const PlanRow& row : plan.rows) {
        // This is the same test Moves uses. Here every such row is listed, whereas Moves counts
        // distinct items.
        if (!findings.IsMove(row))
            continue;
        ++moves;
        text += "  移动：" + OwnItemName(row.itemId, row.title) + " " +
                WeekTimeText(row.currentText) + " → " + SuggestedText(row) + "，重新上架 " +
                MinuteText(row.relistAt) + (row.reason.empty() ? "" : "（" + row.reason + "）") +
                "\n";
    }
    if (moves == 0)
        text += "  本周不用移动\n";
    if (!findings.calendarFile.empty())
        text += "  日历提醒：" + findings.calendarFile + "\n";
    if (findings.ownKeptTimes > 0)
        text += "  " + std::to_string(findings.ownKeptTimes) +
                " 件查不到下架时间，按上次已知时间安排\n";
    if (findings.ownNoTime > 0)
        text += "  " + std::to_string(findings.ownNoTime) +
                " 件查不到下架时间，也没有已知时间，这次不安排\n";
    for (const OwnItemChange& change : findings.ownChanged) {
        text += "  下架时间变了：" + OwnItemName(change.itemId, change.title) + " " +
                WeekTimeText(change.before) + " → " + WeekTimeText(change.after) +
                "（你重新上架了它，或淘宝调整了它的下架时间）\n";
    }
    return text;
}

std::string WatchReportText(const WatchFindings& findings, const DateTime& madeAt) {
    std::string text = "每周关注报告 " + MinuteText(madeAt) + "（北京时间）\n";
    // The first line comes before everything, then the own items, then one block per keyword, each
    // followed by a blank line.
    text += FirstLine(findings) + "\n\n";
    if (const std::string own = OwnItemsReportText(findings); !own.empty())
        text += own + "\n";
    for (const KeywordFindings& f : findings.keywords)
        text += KeywordReportText(f) + "\n";
    return text;
}

std::string WatchReportHtml(const WatchFindings& findings, const DateTime& madeAt) {
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>每周关注报告 " << MinuteText(madeAt) << "</title>\n"
         << "<style>body{font-family:sans-serif;margin:2em;max-width:60em}"
            "pre{white-space:pre-wrap;font-family:inherit}"
            "img{image-rendering:pixelated;border:1px solid #888;display:block}"
            "table.hm{border-collapse:collapse}"
            "table.hm th{font-size:11px;font-weight:normal;color:#444;padding:0 4px}"
            "table.hm td{padding:0;vertical-align:top}</style>\n"
         << "</head>\n<body>\n<h1>每周关注报告</h1>\n<p>" << MinuteText(madeAt)
         << "（北京时间）</p>\n";
    // The findings line is escaped like every other text placed in the page.
    html << "<p><strong>" << Escape(FirstLine(findings)) << "</strong></p>\n";
    if (const std::string own = OwnItemsReportText(findings); !own.empty())
        html << "<h2>我的宝贝</h2>\n<pre>" << Escape(own) << "</pre>\n";
    for (const KeywordFindings& f : findings.keywords) {
        html << "<h2>" << Escape(f.keyword) << "</h2>\n<pre>" << Escape(KeywordReportText(f))
             << "</pre>\n";
        // Only Done keywords get a heat map; the others show only their text.
        if (f.state != WatchKeywordState::Done)
            continue;
        html << HeatMapHtml(f);
    }
    html << "</body>\n</html>\n";
    return html.str();
}

}  // namespace dp
