// The weekly run as the schedulers take it: the systemd timer at the Beijing
// time with Persistent=true, the Task Scheduler's definition for the current
// user that starts a missed run as soon as it can, each read back to its time.
#include <gtest/gtest.h>

#include "text/DateTime.h"
#include "watch/ScheduleUnits.h"

namespace dp::tests {
namespace {

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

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
        EXPECT_EQ(WeeklyTimeOfTimer(timer), c.time);
    }
    EXPECT_EQ(WeeklyTimeOfTimer("[Timer]\nOnCalendar=daily\n"), std::nullopt);
}

TEST(ScheduleUnits, TheServiceQuotesItsProgramAndDataFolder) {
    const std::string service =
        ServiceUnitText({"/opt/delist planner/bin/delist-planner", "/home/s/100%\"data"});
    EXPECT_TRUE(Has(service,
                    "\nExecStart=\"/opt/delist planner/bin/delist-planner\" watch run --data-dir "
                    "\"/home/s/100%%\\\"data\"\n"))
        << service;
    EXPECT_TRUE(Has(service, "\nType=oneshot\n"));
}

TEST(ScheduleUnits, TheCrontabLineNamesTheSameWeekdayAndTime) {
    EXPECT_EQ(CrontabLine({1, 9, 30}, {"/usr/bin/delist-planner", ""}),
              "CRON_TZ=Asia/Shanghai\n30 9 * * 1 '/usr/bin/delist-planner' watch run");
    // Sunday is cron's 0; a quote and a % are the shell's and cron's.
    EXPECT_EQ(CrontabLine({7, 0, 0}, {"/x/it's", "/d/50%"}),
              "CRON_TZ=Asia/Shanghai\n0 0 * * 0 '/x/it'\\''s' watch run --data-dir '/d/50\\%'");
}

TEST(ScheduleUnits, TheTaskRunsWeeklyForTheUserAndAfterAMissedStart) {
    const std::string xml = TaskXmlText(
        {3, 21, 0},
        {"C:\\Program Files\\Delist & Co\\delist-planner.exe", "C:\\Users\\s\\My Data\\"});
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
    for (const auto& c : cases)
        EXPECT_EQ(NextRunText(c.time, c.now), c.next) << WeeklyTimeText(c.time);
}

}  // namespace
}  // namespace dp::tests
