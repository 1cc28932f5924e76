#pragma once
// The weekly run as each platform's scheduler takes it, as text: the systemd
// user service and timer, the crontab line for a system without a user
// manager, and the Task Scheduler's task definition. Times are Beijing time,
// as every time the tool shows.
#include <optional>
#include <string>

namespace dp {

struct WeeklyTime {
    int weekday = 1;  // 1 = Monday .. 7 = Sunday
    int hour = 9;
    int minute = 0;
    friend bool operator==(const WeeklyTime&, const WeeklyTime&) = default;
};

inline constexpr const char* kWatchUnitName = "delist-planner-watch";
inline constexpr const char* kWatchTaskName = "DelistPlannerWatch";

// The command the scheduler starts: the program and its arguments, UTF-8.
struct WatchCommand {
    std::string program;
    std::string dataDir;  // "" : the default data folder
};

// "Mon *-*-* 09:30:00 Asia/Shanghai".
std::string OnCalendarText(const WeeklyTime& time);
std::string ServiceUnitText(const WatchCommand& command);
// OnCalendar at the Beijing time, Persistent=true (a run missed while the
// computer was off happens at the next start).
std::string TimerUnitText(const WeeklyTime& time);
// The time a timer file of TimerUnitText holds; nothing for another file.
std::optional<WeeklyTime> WeeklyTimeOfTimer(const std::string& timerText);
// "30 9 * * 1 '/usr/bin/delist-planner' watch run" with CRON_TZ for the
// Beijing time where cron honours it.
std::string CrontabLine(const WeeklyTime& time, const WatchCommand& command);
// The task definition for `schtasks /Create /XML` (UTF-16 declared; the
// caller writes it so): weekly at the Beijing time (+08:00), for the current
// user without administrator rights, started as soon as possible after a
// missed start.
std::string TaskXmlText(const WeeklyTime& time, const WatchCommand& command);
std::optional<WeeklyTime> WeeklyTimeOfTaskXml(const std::string& xml);

// "星期一 09:30"; the next moment of `time` after the Unix second `now`
// as "2026-12-21 09:30" (Beijing time).
std::string WeeklyTimeText(const WeeklyTime& time);
std::string NextRunText(const WeeklyTime& time, int64_t nowUnixSeconds);

}  // namespace dp
