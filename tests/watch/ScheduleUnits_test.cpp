// The weekly run as the schedulers take it: the systemd timer at the Beijing
// time with Persistent=true, the Task Scheduler's definition for the current
// user that starts a missed run as soon as it can, each read back to its time.
#include <gtest/gtest.h>

#include "text/DateTime.h"
#include "watch/ScheduleUnits.h"

namespace dp::tests {
namespace {

// Plain substring search, so a check passes wherever the fragment sits in the unit text; fragments
// wrapped in newlines must match a whole line.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each case pairs a weekday (1 is Monday, 7 is Sunday, judging by the expected text), hour and
// minute with the OnCalendar line it must produce, pinned to Asia/Shanghai rather than the
// machine's zone.
TEST(ScheduleUnits, TheTimerRunsAtTheBeijingTimeAndCatchesUpAMissedRun) {
    const struct {
        WeeklyTime time;
        std::string onCalendar;
    } cases[] = {{{1, 9, 30}, "OnCalendar=Mon *-*-* 09:30:00 Asia/Shanghai\n"},
                 {{7, 23, 5}, "OnCalendar=Sun *-*-* 23:05:00 Asia/Shanghai\n"}};
    for (const auto& c : cases) {
        const std::string timer = TimerUnitText(c.time);
        EXPECT_TRUE(Has(timer, c.onCalendar)) << timer;
        EXPECT_TRUE(Has(timer, "\nPersistent=true\n"));
        EXPECT_TRUE(Has(timer, "\nUnit=delist-planner-watch.service\n"));
        // Round trip: the time read back from the written timer must equal the time written, so
        // writer and reader have to agree on the format.
        EXPECT_EQ(WeeklyTimeOfTimer(timer), c.time);
    }
    // An OnCalendar value not in the weekly form yields no time rather than a guess.
    EXPECT_EQ(WeeklyTimeOfTimer("[Timer]\nOnCalendar=daily\n"), std::nullopt);
}

TEST(ScheduleUnits, TheServiceQuotesItsProgramAndDataFolder) {
    const std::string service =
        ServiceUnitText({"/opt/delist planner/bin/delist-planner", "/home/s/100%\"$data"});
    // In the expected ExecStart, % becomes %% and $ becomes $$, the systemd escapes, while the
    // embedded quote gets a backslash inside the double-quoted argument; the program path with a
    // space is quoted as well.
    EXPECT_TRUE(Has(service,
                    "\nExecStart=\"/opt/delist planner/bin/delist-planner\" watch run --data-dir "
                    "\"/home/s/100%%\\\"$$data\"\n"))
        << service;
    EXPECT_TRUE(Has(service, "\nType=oneshot\n"));
}

TEST(ScheduleUnits, TheCrontabLinesRunAtTheLocalTimeOfTheBeijingOne) {
    // The first time is Beijing's and the second the local one; the cron fields come from the
    // local time, so Beijing Monday 08:00 as local Sunday 00:00 gives "0 0 * * 0", and an empty
    // folder drops --data-dir.
    EXPECT_EQ(CrontabLines({1, 9, 30}, {1, 9, 30}, {"/usr/bin/delist-planner", ""}),
              "# Delist Planner weekly watch: 星期一 09:30 Beijing time = 星期一 09:30 on this "
              "computer's clock\n30 9 * * 1 '/usr/bin/delist-planner' watch run\n");
    // Sunday is cron's 0; a quote and a % are the shell's and cron's.
    EXPECT_EQ(CrontabLines({1, 8, 0}, {7, 0, 0}, {"/x/it's", "/d/50%"}),
              "# Delist Planner weekly watch: 星期一 08:00 Beijing time = 星期日 00:00 on this "
              "computer's clock\n0 0 * * 0 '/x/it'\\''s' watch run --data-dir '/d/50\\%'\n");
}

TEST(ScheduleUnits, PathsTheSchedulerWouldReadAsSyntaxAreRefused) {
    const struct {
        std::string path;
        bool refused;
    } cases[] = {
        {"/home/s/店铺数据", false},
        {"/home/s/it's \"100%\" $HOME ${HOME} %h \\", false},
        {"/home/s/a\nExecStart=/bin/sh", true},
        {"/home/s/a\r", true},
        {"/home/s/\t", true},
        {"/home/s/\x1b[31m", true},
        {"/home/s/\xc2\x9d", true},  // C1: a terminal's OSC
        {"/home/s/\xff", true},      // no UTF-8
    };
    for (const auto& c : cases) {
        const std::string fault = SchedulePathFault(c.path);
        // A path is refused exactly when the fault text is non-empty; quotes, %, $ and backslashes
        // pass because the writers escape them, while control characters and invalid UTF-8 are
        // refused.
        EXPECT_EQ(!fault.empty(), c.refused) << c.path;
        // The fault text itself carries no newline or escape character, so printing it cannot
        // split the line or drive the terminal.
        EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
        EXPECT_EQ(fault.find('\x1b'), std::string::npos) << fault;
    }
}

TEST(ScheduleUnits, OwnUnitsAreMarkedAndRecordTheirDataFolder) {
    const std::string service = ServiceUnitText({"/usr/bin/delist-planner", ""}, "/home/s/数据");
    // rfind with position 0 only matches at the start, so this checks the service text begins with
    // the mark.
    EXPECT_EQ(service.rfind(kOwnUnitMark, 0), 0u) << service;
    EXPECT_TRUE(IsOwnUnitText(service));
    EXPECT_TRUE(IsOwnUnitText(TimerUnitText({1, 9, 0})));
    // The folder given as the second argument is recorded in the unit and read back verbatim,
    // non-ASCII included.
    EXPECT_EQ(DataFolderOfService(service), "/home/s/数据");
    EXPECT_TRUE(Has(service, "\nTimeoutStartSec=2h\n")) << service;
    // As the first release wrote it: ours, without a folder recorded.
    const std::string first =
        "[Unit]\nDescription=Delist Planner weekly watch run\n\n[Service]\nType=oneshot\n"
        "ExecStart=\"/usr/bin/delist-planner\" watch run\n";
    EXPECT_TRUE(IsOwnUnitText(first));
    // A unit with no recorded folder gives nullopt rather than an empty path.
    EXPECT_EQ(DataFolderOfService(first), std::nullopt);
    EXPECT_FALSE(IsOwnUnitText("[Unit]\nDescription=my own\n"));

    const std::string xml = TaskXmlText({1, 9, 0}, {"C:\\p.exe", ""}, "C:\\Users\\s\\我的店 & <x>");
    // &, < and > are escaped on writing and unescaped on reading, so the folder comes back
    // unchanged.
    EXPECT_EQ(DataFolderOfTaskXml(xml), "C:\\Users\\s\\我的店 & <x>");
    EXPECT_TRUE(Has(xml, "<ExecutionTimeLimit>PT2H</ExecutionTimeLimit>"));
}

TEST(ScheduleUnits, TheTaskRunsWeeklyForTheUserAndAfterAMissedStart) {
    const std::string xml = TaskXmlText(
        {3, 21, 0},
        {"C:\\Program Files\\Delist & Co\\delist-planner.exe", "C:\\Users\\s\\My Data\\"});
    // Weekday 3 lands on 2026-01-07, a Wednesday, with a +08:00 offset, so the task keeps the
    // Beijing hour whatever the machine's zone.
    EXPECT_TRUE(Has(xml, "<StartBoundary>2026-01-07T21:00:00+08:00</StartBoundary>")) << xml;
    EXPECT_TRUE(Has(xml, "<DaysOfWeek><Wednesday /></DaysOfWeek>"));
    EXPECT_TRUE(Has(xml, "<WeeksInterval>1</WeeksInterval>"));
    EXPECT_TRUE(Has(xml, "<StartWhenAvailable>true</StartWhenAvailable>"));
    EXPECT_TRUE(Has(xml, "<RunLevel>LeastPrivilege</RunLevel>"));
    EXPECT_TRUE(Has(xml, "<LogonType>InteractiveToken</LogonType>"));
    EXPECT_TRUE(
        Has(xml, "<Command>C:\\Program Files\\Delist &amp; Co\\delist-planner.exe</Command>"));
    // A trailing backslash doubled before the closing quote.
    EXPECT_TRUE(Has(xml,
                    "<Arguments>watch run --data-dir &quot;C:\\Users\\s\\My Data\\\\&quot;"
                    "</Arguments>"));
    EXPECT_EQ(WeeklyTimeOfTaskXml(xml), (WeeklyTime{3, 21, 0}));
}

TEST(ScheduleUnits, TheNextRunIsTheNextSuchMomentInBeijingTime) {
    // 2026-12-14 is a Monday.
    const int64_t mondayNine = UnixSecondsFromMarketTime(MakeDateTime(2026, 12, 14, 9, 0));
    const struct {
        WeeklyTime time;
        int64_t now;
        std::string next;
    } cases[] = {
        {{1, 9, 30}, mondayNine, "2026-12-14 09:30"},
        {{1, 9, 0}, mondayNine, "2026-12-21 09:00"},
        {{7, 8, 0}, mondayNine, "2026-12-20 08:00"},
        {{2, 0, 0}, mondayNine, "2026-12-15 00:00"},
    };
    // A run exactly at now is not next: 09:30 that Monday is still ahead, but 09:00 equals now and
    // moves to 12-21; Sunday 08:00 gives 12-20 and Tuesday midnight 12-15.
    for (const auto& c : cases)
        EXPECT_EQ(NextRunText(c.time, c.now), c.next) << WeeklyTimeText(c.time);
}

}  // namespace
}  // namespace dp::tests
