// The plan's calendar file: one event per relisted item at its relist moment,
// with a reminder; read back by Debian's python3-icalendar as a calendar
// program would import it.
#include "plan/PlanCalendar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "text/Cp936.h"
#include "text/Text.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

// Sunday 13 December 2026, 10:00 marketplace time; two items relisted, one kept.
DelistPlan SmallPlan() {
    const std::vector<OwnItem> own = {
        {"100001", "连衣裙, 夏季; 新款 \\ 长标题长标题长标题长标题长标题长标题",
         "2026-12-15 03:10:00"},
        {"100002", "", ""},
        {"100003", "", "2026-12-13 22:05:00"}};
    const SlotAnalysis grid = AnalyseSlots({}, MakeDateTime(2026, 12, 13, 0, 0, 0));
    return MakeDelistPlan(own, grid, MakeDateTime(2026, 12, 13, 10, 0, 0));
}

// Runs Debian's interpreter on `script` with `file`; its output, or nothing
// when the interpreter or its icalendar module is missing.
std::optional<std::string> Python(const std::string& script, const fs::path& file) {
    const fs::path scriptFile = file.parent_path() / "read.py";
    std::ofstream(scriptFile) << script;
    const std::string command = "/usr/bin/python3 " + scriptFile.string() + " " + file.string();
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (status != 0)
        return std::nullopt;
    return out;
}

TEST(PlanCalendar, LinesFollowTheFormat) {
    const std::string ics = PlanCalendarContent(SmallPlan());
    EXPECT_TRUE(ics.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
    EXPECT_TRUE(ics.ends_with("END:VCALENDAR\r\n"));
    size_t events = 0;
    for (const std::string& line : Split(ics.substr(0, ics.size() - 2), "\r\n")) {
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
        events += line == "BEGIN:VEVENT" ? 1 : 0;
    }
    EXPECT_EQ(events, 2u);  // the kept item needs no reminder
}

TEST(PlanCalendar, ACalendarProgramReadsItBack) {
    const fs::path folder =
        fs::temp_directory_path() / ("dp_calendar_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "plan.ics";
    std::ofstream(file, std::ios::binary) << PlanCalendarContent(SmallPlan());
    const std::string script =
        "import sys, icalendar\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "for e in cal.walk('VEVENT'):\n"
        "    alarm = e.walk('VALARM')[0]\n"
        "    lines = str(e['DESCRIPTION']).split('\\n')\n"
        "    print(e['SUMMARY'], e.decoded('DTSTART').isoformat(),\n"
        "          int(alarm.decoded('TRIGGER').total_seconds()), lines[0], lines[1], sep='|')\n";
    const std::optional<std::string> probe = Python("import icalendar\n", file);
    if (!probe) {
        fs::remove_all(folder);
        GTEST_SKIP() << "Debian's python3-icalendar is not installed (scripts/install-deps.sh)";
    }
    const std::optional<std::string> read = Python(script, file);
    fs::remove_all(folder);
    ASSERT_TRUE(read.has_value());
    // Sunday 22:00 is kept; Tuesday 03:10 moves to Monday 22:30 (14:30 UTC), the
    // unknown one to Tuesday 22:30.
    EXPECT_EQ(*read,
              "重新上架：连衣裙, 夏季; 新款 \\ 长标题长标题长标题长标题长标题长标题|"
              "2026-12-14T14:30:00+00:00|-600|https://item.taobao.com/item.htm?id=100001|"
              "建议下架时间：星期一 22:30（每周）\n"
              "重新上架：100002|2026-12-15T14:30:00+00:00|-600|"
              "https://item.taobao.com/item.htm?id=100002|建议下架时间：星期二 22:30（每周）\n");
}

}  // namespace
}  // namespace dp::tests
