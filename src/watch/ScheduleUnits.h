#pragma once
// The weekly run as each platform's scheduler takes it, as text: the systemd
// user service and timer, the crontab line for a system without a user
// manager, and the Task Scheduler's task definition. Times are Beijing time,
// as every time the tool shows.
#include <cstdint>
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

// Why a path cannot go to a scheduler, in the message language: a newline, a
// carriage return or another control character (the unit file or the crontab
// would read it as a new line of its own), or bytes that are no UTF-8. ""
// when the path can go.
std::string SchedulePathFault(const std::string& pathUtf8);

// The first line of every unit file the tool writes: a file of that name
// without it is the seller's own, which the tool neither replaces nor removes.
inline constexpr const char* kOwnUnitMark =
    "# Written by delist-planner watch schedule; delist-planner watch unschedule removes it.";
// A unit file this tool wrote (with the mark, or as the first releases wrote
// them, named by their description).
bool IsOwnUnitText(const std::string& text);

// "Mon *-*-* 09:30:00 Asia/Shanghai".
std::string OnCalendarText(const WeeklyTime& time);
// `runsFor` is the data folder the run uses, recorded in the unit for the
// status (the default folder when no --data-dir is given). The run is stopped
// after 2 hours (TimeoutStartSec), so a run that hangs never holds the lock
// past the next week.
std::string ServiceUnitText(const WatchCommand& command, const std::string& runsFor = {});
// The data folder recorded in a service of ServiceUnitText; nothing when none is.
std::optional<std::string> DataFolderOfService(const std::string& serviceText);
// OnCalendar at the Beijing time, Persistent=true (a run missed while the
// computer was off happens at the next start).
std::string TimerUnitText(const WeeklyTime& time);
// The time a timer file of TimerUnitText holds; nothing for another file.
std::optional<WeeklyTime> WeeklyTimeOfTimer(const std::string& timerText);
// The weekly Beijing time as this computer's clock shows it at the next run
// (cron reads its times in the computer's own zone).
WeeklyTime LocalWeeklyTime(const WeeklyTime& beijing, int64_t nowUnixSeconds);
// The crontab lines to paste, one a line: a comment naming the Beijing time
// and the local one, then "30 9 * * 1 '/usr/bin/delist-planner' watch run"
// at the local time.
std::string CrontabLines(const WeeklyTime& beijing, const WeeklyTime& local,
                         const WatchCommand& command);
// CrontabLines at this computer's time now.
std::string CrontabLine(const WeeklyTime& time, const WatchCommand& command);
// The task definition for `schtasks /Create /XML` (UTF-16 declared; the
// caller writes it so): weekly at the Beijing time (+08:00), for the current
// user without administrator rights, started as soon as possible after a
// missed start.
// `runsFor` is recorded in the task's description, as in the service. At most
// 2 hours a run (ExecutionTimeLimit).
std::string TaskXmlText(const WeeklyTime& time, const WatchCommand& command,
                        const std::string& runsFor = {});
std::optional<WeeklyTime> WeeklyTimeOfTaskXml(const std::string& xml);
std::optional<std::string> DataFolderOfTaskXml(const std::string& xml);

// "星期一 09:30"; the next moment of `time` after the Unix second `now`
// as "2026-12-21 09:30" (Beijing time).
std::string WeeklyTimeText(const WeeklyTime& time);
std::string NextRunText(const WeeklyTime& time, int64_t nowUnixSeconds);

}  // namespace dp
