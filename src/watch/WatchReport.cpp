#include "watch/WatchReport.h"

#include <cstdio>
#include <sstream>

#include "analysis/SlotGrid.h"
#include "text/Cp936.h"
#include "text/Number.h"
#include "watch/HeatPng.h"

namespace dp {

namespace {

std::string U(const std::string& gbk) {
    return GbkToUtf8(gbk);
}

std::string MinuteText(const DateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

std::string HoursText(const std::vector<WeekHour>& hours) {
    if (hours.empty())
        return "无";
    std::string text;
    for (size_t i = 0; i < hours.size(); ++i)
        text += (i ? "、" : "") + U(WeekHourText(hours[i]));
    return text;
}

// Hours of `a` that `b` lacks.
std::vector<WeekHour> Without(const std::vector<WeekHour>& a, const std::vector<WeekHour>& b) {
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
    const std::vector<WeekHour> added = Without(f.hoursNow, f.hoursBefore);
    const std::vector<WeekHour> dropped = Without(f.hoursBefore, f.hoursNow);
    std::string text = "（上次：" + HoursText(f.hoursBefore);
    if (!added.empty())
        text += "；新增 " + HoursText(added);
    if (!dropped.empty())
        text += "；不再推荐 " + HoursText(dropped);
    if (added.empty() && dropped.empty())
        text += "；先后次序变了";
    return text + "）";
}

std::string OwnItemName(const std::string& id, const std::string& title) {
    return title.empty() ? id : id + " " + U(title);
}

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

}  // namespace

std::string KeywordReportText(const KeywordFindings& f) {
    const std::string keyword = U(f.keyword);
    if (f.state != WatchKeywordState::Done)
        return keyword + "：" + U(f.problem) + "\n";
    std::string text;
    if (f.compared) {
        text += keyword + "：新竞品 " + std::to_string(f.added) + " 件，消失竞品 " +
                std::to_string(f.gone) + " 件，下架时间变了 " + std::to_string(f.moved) + " 件\n";
        if (!f.conditionsDiffer.empty())
            text += "  " + U(f.conditionsDiffer) + "\n";
    } else {
        text += keyword + "：第一次关注，本次 " + std::to_string(f.competitors) +
                " 件竞品，下次起与这次比较\n";
    }
    text += "  推荐时段：" + HoursText(f.hoursNow) + HoursChangeText(f) + "\n";
    for (const PlanRow& row : f.plan.rows) {
        if (row.action != PlanAction::Relist)
            continue;
        text += "  移动：" + OwnItemName(row.itemId, row.title) + " " +
                U(WeekTimeText(row.currentText)) + " → " + U(SuggestedText(row)) + "，重新上架 " +
                MinuteText(row.relistAt) + "\n";
    }
    if (!f.calendarFile.empty())
        text += "  日历提醒：" + f.calendarFile + "\n";
    for (const OwnItemChange& change : f.ownChanged) {
        text += "  下架时间变了：" + OwnItemName(change.itemId, change.title) + " " +
                U(WeekTimeText(change.before)) + " → " + U(WeekTimeText(change.after)) +
                "（你重新上架了它，或淘宝调整了它的下架时间）\n";
    }
    return text;
}

std::string WatchReportText(const std::vector<KeywordFindings>& findings, const DateTime& madeAt) {
    std::string text = "每周关注报告 " + MinuteText(madeAt) + "（北京时间）\n";
    const std::string line = FindingsLine(findings);
    text += (line.empty() ? "本周没有需要处理的事。" : U(line)) + "\n\n";
    for (const KeywordFindings& f : findings)
        text += KeywordReportText(f) + "\n";
    return text;
}

std::string WatchReportHtml(const std::vector<KeywordFindings>& findings, const DateTime& madeAt) {
    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>每周关注报告 " << MinuteText(madeAt) << "</title>\n"
         << "<style>body{font-family:sans-serif;margin:2em;max-width:60em}"
            "pre{white-space:pre-wrap;font-family:inherit}"
            "img{image-rendering:pixelated;border:1px solid #888}"
            "table.hm td{font-size:11px;color:#444;padding:0 4px}</style>\n"
         << "</head>\n<body>\n<h1>每周关注报告</h1>\n<p>" << MinuteText(madeAt)
         << "（北京时间）</p>\n";
    const std::string line = FindingsLine(findings);
    html << "<p><strong>" << Escape(line.empty() ? "本周没有需要处理的事。" : U(line))
         << "</strong></p>\n";
    for (const KeywordFindings& f : findings) {
        html << "<h2>" << Escape(U(f.keyword)) << "</h2>\n<pre>" << Escape(KeywordReportText(f))
             << "</pre>\n";
        if (f.state != WatchKeywordState::Done)
            continue;
        html << "<p>本周的热力图（每列一天，从 "
             << Escape(U(WeekdayName(DayOfWeek(f.analysis.today))))
             << " 起；每行一小时，0 时在上；红框为推荐时段）：</p>\n"
             << "<img alt=\"" << Escape(U(f.keyword)) << " 的热力图\" src=\"data:image/png;base64,"
             << Base64(HeatMapPng(f.analysis)) << "\">\n";
    }
    html << "</body>\n</html>\n";
    return html.str();
}

}  // namespace dp
