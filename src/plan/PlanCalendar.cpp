/*
 * Writes a DelistPlan as iCalendar text: the calendar header, then one event with a display alarm
 * for each row whose action is Relist. Every line passes through AddLine for folding and CR LF
 * ends; times go through UtcStamp and text values through Escaped before folding.
 */
#include "plan/PlanCalendar.h"

#include <cstdio>

namespace dp {

namespace {

// "20261213T143000Z" for a marketplace time (UTC+8).
std::string UtcStamp(const DateTime& marketTime) {
    // Market time is UTC+8, so 8 hours are taken off in Unix seconds: market 22:30 becomes 143000Z
    // that day, and 03:00 becomes 190000Z the day before.
    const DateTime t = MarketTimeFromUnixSeconds(UnixSecondsFromMarketTime(marketTime) - 8 * 3600);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return buffer;
}

// A TEXT value: backslash, semicolon, comma and line ends escaped.
std::string Escaped(const std::string& utf8) {
    std::string out;
    for (const char c : utf8) {
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// A content line folded after at most 75 octets, never inside a UTF-8
// character; each continuation begins with a space.
void AddLine(std::string& out, const std::string& line) {
    size_t start = 0;
    size_t limit = 75;
    while (line.size() - start > limit) {
        size_t end = start + limit;
        // Bytes of the form 10xxxxxx continue a character; stepping back over them puts the cut
        // before that character's lead byte.
        while (end > start && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        out.append(line, start, end - start);
        out += "\r\n ";
        start = end;
        limit = 74;  // the leading space counts
    }
    out.append(line, start, std::string::npos);
    out += "\r\n";
}

}  // namespace

std::string PlanCalendarContent(const DelistPlan& plan) {
    std::string out;
    AddLine(out, "BEGIN:VCALENDAR");
    AddLine(out, "VERSION:2.0");
    AddLine(out, "PRODID:-//Delist Planner//Own items plan//ZH");
    AddLine(out, "CALSCALE:GREGORIAN");
    AddLine(out, "METHOD:PUBLISH");
    const std::string stamp = UtcStamp(plan.madeAt);
    for (const PlanRow& row : plan.rows) {
        if (row.action != PlanAction::Relist)
            continue;
        // A row without a title is named by its id.
        const std::string name = std::string(row.title.empty() ? row.itemId : row.title);
        // The address uses the marketplace item host whatever search host the lookups used.
        const std::string address = "https://item.taobao.com/item.htm?id=" + row.itemId;
        AddLine(out, "BEGIN:VEVENT");
        // The relist moment is part of the UID, so the same item moved at two times gives two
        // distinct events.
        AddLine(out, "UID:" + row.itemId + "-" + UtcStamp(row.relistAt) + "@delist-planner");
        // Every event carries the plan's creation time as its stamp.
        AddLine(out, "DTSTAMP:" + stamp);
        AddLine(out, "DTSTART:" + UtcStamp(row.relistAt));
        AddLine(out, "DURATION:PT15M");
        AddLine(out, "SUMMARY:" + Escaped("重新上架：" + name));
        AddLine(out, "DESCRIPTION:" + Escaped(address + "\n建议下架时间：" + SuggestedText(row) +
                                              "（每周）\n" + row.reason));
        AddLine(out, "URL:" + address);
        AddLine(out, "BEGIN:VALARM");
        AddLine(out, "ACTION:DISPLAY");
        AddLine(out, "TRIGGER:-PT" + std::to_string(kReminderMinutes) + "M");
        AddLine(out, "DESCRIPTION:" + Escaped("重新上架：" + name));
        AddLine(out, "END:VALARM");
        AddLine(out, "END:VEVENT");
    }
    AddLine(out, "END:VCALENDAR");
    return out;
}

}  // namespace dp
