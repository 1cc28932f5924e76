#include "watch/ScheduleUnits.h"

#include <array>
#include <cstdio>

#include "text/DateTime.h"

namespace dp {

namespace {

constexpr std::array<const char*, 7> kSystemdDays = {"Mon", "Tue", "Wed", "Thu",
                                                     "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 7> kTaskDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
constexpr std::array<const char*, 7> kChineseDays = {"星期一", "星期二", "星期三", "星期四",
                                                     "星期五", "星期六", "星期日"};

std::string ClockText(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// A word of a unit's command line: quoted, with systemd's specifiers (%)
// and the quoting's own characters escaped.
std::string UnitWord(const std::string& word) {
    std::string out = "\"";
    for (char c : word) {
        if (c == '%')
            out += "%%";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

std::string ShellWord(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else if (c == '%')
            out += "\\%";  // cron ends the command at a bare %
        else
            out += c;
    }
    return out + "'";
}

std::string XmlText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

std::string WindowsArgument(const std::string& word) {
    // The quoting CommandLineToArgvW undoes: backslashes before a quote doubled.
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

bool Valid(const WeeklyTime& t) {
    return t.weekday >= 1 && t.weekday <= 7 && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60;
}

}  // namespace

std::string OnCalendarText(const WeeklyTime& time) {
    return std::string(kSystemdDays[static_cast<size_t>(time.weekday - 1)]) + " *-*-* " +
           ClockText(time.hour, time.minute) + ":00 Asia/Shanghai";
}

std::string ServiceUnitText(const WatchCommand& command) {
    std::string exec = UnitWord(command.program) + " watch run";
    if (!command.dataDir.empty())
        exec += " --data-dir " + UnitWord(command.dataDir);
    return "[Unit]\n"
           "Description=Delist Planner weekly watch run\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "ExecStart=" +
           exec + "\n";
}

std::string TimerUnitText(const WeeklyTime& time) {
    return "[Unit]\n"
           "Description=Delist Planner weekly watch\n"
           "\n"
           "[Timer]\n"
           "OnCalendar=" +
           OnCalendarText(time) +
           "\n"
           "Persistent=true\n"
           "Unit=" +
           std::string(kWatchUnitName) +
           ".service\n"
           "\n"
           "[Install]\n"
           "WantedBy=timers.target\n";
}

std::optional<WeeklyTime> WeeklyTimeOfTimer(const std::string& timerText) {
    const std::string key = "\nOnCalendar=";
    const size_t at = timerText.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    const std::string value = timerText.substr(at + key.size(), 30);
    for (size_t day = 0; day < kSystemdDays.size(); ++day) {
        WeeklyTime time;
        int hour = 0, minute = 0;
        const std::string prefix = std::string(kSystemdDays[day]) + " *-*-* ";
        if (value.rfind(prefix, 0) == 0 &&
            std::sscanf(value.c_str() + prefix.size(), "%2d:%2d", &hour, &minute) == 2) {
            time = {static_cast<int>(day) + 1, hour, minute};
            if (Valid(time))
                return time;
        }
    }
    return std::nullopt;
}

std::string CrontabLine(const WeeklyTime& time, const WatchCommand& command) {
    std::string line = "CRON_TZ=Asia/Shanghai\n" + std::to_string(time.minute) + " " +
                       std::to_string(time.hour) + " * * " + std::to_string(time.weekday % 7) +
                       " " + ShellWord(command.program) + " watch run";
    if (!command.dataDir.empty())
        line += " --data-dir " + ShellWord(command.dataDir);
    return line;
}

std::string TaskXmlText(const WeeklyTime& time, const WatchCommand& command) {
    // 2026-01-05 is a Monday; the offset pins the hour to Beijing time
    // whatever the computer's zone.
    char start[40];
    std::snprintf(start, sizeof start, "2026-01-%02dT%02d:%02d:00+08:00", 4 + time.weekday,
                  time.hour, time.minute);
    std::string arguments = "watch run";
    if (!command.dataDir.empty())
        arguments += " --data-dir " + WindowsArgument(command.dataDir);
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
               "<Task version=\"1.2\" "
               "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
               "  <RegistrationInfo>\n"
               "    <Description>Delist Planner weekly watch</Description>\n"
               "  </RegistrationInfo>\n"
               "  <Triggers>\n"
               "    <CalendarTrigger>\n"
               "      <StartBoundary>") +
           start +
           "</StartBoundary>\n"
           "      <Enabled>true</Enabled>\n"
           "      <ScheduleByWeek>\n"
           "        <DaysOfWeek><" +
           kTaskDays[static_cast<size_t>(time.weekday - 1)] +
           " /></DaysOfWeek>\n"
           "        <WeeksInterval>1</WeeksInterval>\n"
           "      </ScheduleByWeek>\n"
           "    </CalendarTrigger>\n"
           "  </Triggers>\n"
           "  <Principals>\n"
           "    <Principal id=\"Author\">\n"
           "      <LogonType>InteractiveToken</LogonType>\n"
           "      <RunLevel>LeastPrivilege</RunLevel>\n"
           "    </Principal>\n"
           "  </Principals>\n"
           "  <Settings>\n"
           "    <StartWhenAvailable>true</StartWhenAvailable>\n"
           "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
           "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
           "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
           "    <ExecutionTimeLimit>PT2H</ExecutionTimeLimit>\n"
           "  </Settings>\n"
           "  <Actions Context=\"Author\">\n"
           "    <Exec>\n"
           "      <Command>" +
           XmlText(command.program) +
           "</Command>\n"
           "      <Arguments>" +
           XmlText(arguments) +
           "</Arguments>\n"
           "    </Exec>\n"
           "  </Actions>\n"
           "</Task>\n";
}

std::optional<WeeklyTime> WeeklyTimeOfTaskXml(const std::string& xml) {
    const size_t at = xml.find("<StartBoundary>2026-01-");
    if (at == std::string::npos)
        return std::nullopt;
    int day = 0, hour = 0, minute = 0;
    if (std::sscanf(xml.c_str() + at + 23, "%2dT%2d:%2d", &day, &hour, &minute) != 3)
        return std::nullopt;
    const WeeklyTime time{day - 4, hour, minute};
    return Valid(time) ? std::optional(time) : std::nullopt;
}

std::string WeeklyTimeText(const WeeklyTime& time) {
    return std::string(kChineseDays[static_cast<size_t>(time.weekday - 1)]) + " " +
           ClockText(time.hour, time.minute);
}

std::string NextRunText(const WeeklyTime& time, int64_t nowUnixSeconds) {
    // The schedule's 1 is Monday; DayOfWeek's 1 is Sunday.
    const DateTime next = NextWeekly(MarketTimeFromUnixSeconds(nowUnixSeconds),
                                     time.weekday % 7 + 1, time.hour, time.minute);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", next.year, next.month, next.day,
                  next.hour, next.minute);
    return text;
}

}  // namespace dp
