/*
 * Builds, as text, the definitions each scheduler takes for the weekly run: a systemd service and
 * timer, crontab lines, and a Task Scheduler XML task. It also reads the time and data folder back
 * out of the texts it wrote. Each reader looks for the exact keys and layout its writer puts down
 * (the mark on the first line, the data-folder line, the OnCalendar value, the StartBoundary day),
 * so a change on one side must be made on the other. Paths are quoted for each target: systemd
 * quoting, shell quoting with cron's %, Windows argument quoting, and XML escaping. Weekdays run
 * 1..7 from Monday and serve as array indexes minus one, so callers must pass times in range.
 */
#include "watch/ScheduleUnits.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "text/Clock.h"
#include "text/DateTime.h"
#include "text/MessageLanguage.h"
#include "text/VisibleText.h"

namespace dp {

namespace {

// Indexed by weekday - 1, so the order must match the 1 = Monday numbering; WeeklyTimeOfTimer
// scans this table in order to recover the weekday.
constexpr std::array<const char*, 7> kSystemdDays = {"Mon", "Tue", "Wed", "Thu",
                                                     "Fri", "Sat", "Sun"};
// Element names for the task XML's DaysOfWeek, written as an empty element such as <Monday />.
constexpr std::array<const char*, 7> kTaskDays = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};
// Used by WeeklyTimeText for the time shown to the seller.
constexpr std::array<const char*, 7> kChineseDays = {"星期一", "星期二", "星期三", "星期四",
                                                     "星期五", "星期六", "星期日"};

// Zero-padded hh:mm: hour 9, minute 5 gives "09:05".
std::string ClockText(int hour, int minute) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

// Written as a line of its own in the service and found again at a line's start by
// DataFolderOfService, so both sides must use this exact prefix.
constexpr const char* kDataFolderKey = "# Data folder: ";
// Starts the task's Description, and IsOwnUnitText looks for it at the start of a unit's
// Description; DataFolderOfTaskXml searches for it followed by kTaskDataFolder.
constexpr const char* kTaskDescription = "Delist Planner weekly watch";
constexpr const char* kTaskDataFolder = "; data folder: ";

// A word of a unit's command line: quoted, with systemd's specifiers (%),
// its variables ($) and the quoting's own characters escaped. Control
// characters never get here (SchedulePathFault).
std::string UnitWord(const std::string& word) {
    std::string out = "\"";
    // Each byte is handled alone, so multibyte UTF-8 passes through unchanged; 50%$ becomes
    // "50%%$$".
    for (char c : word) {
        if (c == '%')
            out += "%%";
        else if (c == '$')
            out += "$$";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + "\"";
}

// Single-quotes a word for the crontab's shell: an embedded ' closes the quote, adds an escaped
// quote and reopens it, so it's becomes 'it'\''s'.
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

// Reverses XmlText. &amp; is replaced last, so &amp;lt; yields &lt; and not <. Each search resumes
// one past the replacement, so a character just produced is not scanned again.
std::string XmlUnescaped(std::string text) {
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities) {
        const std::string from = entity;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
            text.replace(at, from.size(), plain);
    }
    return text;
}

// The rest of the line after `key` at a line's start; nothing without one.
std::optional<std::string> LineValue(const std::string& text, const std::string& key) {
    // Matches the key only at the very start of the text or right after a newline, so a key in the
    // middle of a line is ignored. at then points at the key or at the newline before it, and the
    // next step skips that newline as well.
    size_t at = text.rfind(key, 0) == 0 ? 0 : text.find("\n" + key);
    if (at == std::string::npos)
        return std::nullopt;
    at += text[at] == '\n' ? key.size() + 1 : key.size();
    // With no newline after the value, the value runs to the end of the text.
    const size_t end = text.find('\n', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Escapes the four characters that matter in XML text. Used for the command, its arguments and the
// recorded folder; DataFolderOfTaskXml undoes it for the folder.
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
        // Backslashes are only counted here and are written once the next character shows whether
        // they stand before a quote.
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Before a quote, n backslashes become 2n+1, the extra one escaping the quote; elsewhere
        // they stay n. The input a\"b gives a\\\"b.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

// The ranges each reader checks before returning a time, so a mangled file yields nothing and
// never an out-of-range index.
bool Valid(const WeeklyTime& t) {
    return t.weekday >= 1 && t.weekday <= 7 && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60;
}

}  // namespace

// The weekday indexes kSystemdDays, so it must be 1..7. The fixed zone makes the timer fire at
// Beijing time whatever the computer's zone.
std::string OnCalendarText(const WeeklyTime& time) {
    return std::string(kSystemdDays[static_cast<size_t>(time.weekday - 1)]) + " *-*-* " +
           ClockText(time.hour, time.minute) + ":00 Asia/Shanghai";
}

// Returns empty unless HasControlCharacter finds something. The message shows the path through
// VisibleText and uses the language current at the call.
std::string SchedulePathFault(const std::string& pathUtf8) {
    if (!HasControlCharacter(pathUtf8))
        return {};
    const std::string shown = VisibleText(pathUtf8);
    const std::string chinese = "路径 " + shown +
                                " 里有换行或其他控制字符（或不是 UTF-8 文本），计划程序会把它读成"
                                "命令的一部分；请换一个没有这些字符的文件夹";
    const std::string english = "the path " + shown +
                                " holds a line break or another control character (or is no "
                                "UTF-8 text), which the scheduler would read as part of its "
                                "commands; choose a folder without one";
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

// A unit is ours when the mark is its first line, or when its Description starts with
// kTaskDescription; the service's and the timer's descriptions both start with it.
bool IsOwnUnitText(const std::string& text) {
    return text.rfind(kOwnUnitMark, 0) == 0 ||
           LineValue(text, "Description=").value_or("").rfind(kTaskDescription, 0) == 0;
}

// The program and folder go through UnitWord, and --data-dir is left out when no folder is given,
// so the run uses the default one. The mark must stay first for IsOwnUnitText, and the data-folder
// line is written only when runsFor is not empty.
std::string ServiceUnitText(const WatchCommand& command, const std::string& runsFor) {
    std::string exec = UnitWord(command.program) + " watch run";
    if (!command.dataDir.empty())
        exec += " --data-dir " + UnitWord(command.dataDir);
    return std::string(kOwnUnitMark) + "\n" +
           (runsFor.empty() ? std::string() : kDataFolderKey + runsFor + "\n") +
           "[Unit]\n"
           "Description=Delist Planner weekly watch run\n"
           "\n"
           "[Service]\n"
           "Type=oneshot\n"
           "TimeoutStartSec=2h\n"
           "ExecStart=" +
           exec + "\n";
}

std::optional<std::string> DataFolderOfService(const std::string& serviceText) {
    return LineValue(serviceText, kDataFolderKey);
}

// The timer starts the service named by kWatchUnitName, so the service file must be written under
// that name.
std::string TimerUnitText(const WeeklyTime& time) {
    return std::string(kOwnUnitMark) +
           "\n"
           "[Unit]\n"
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

// Reads only the first OnCalendar line that follows a newline, taking at most 30 characters. The
// value must start with a day prefix from kSystemdDays followed by two colon-separated numbers;
// the seconds and zone after them are not checked.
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
            // An out-of-range time such as 25:00 is dropped and the remaining prefixes are tried;
            // when none matches, the result is nothing.
            if (Valid(time))
                return time;
        }
    }
    return std::nullopt;
}

// Finds the next Beijing occurrence after now, turns it into Unix seconds and reads it through the
// computer's local zone. If that conversion fails, the Beijing time is returned unchanged. Monday
// 09:30 Beijing, seen on a UTC clock, is Monday 01:30.
WeeklyTime LocalWeeklyTime(const WeeklyTime& beijing, int64_t nowUnixSeconds) {
    const DateTime next = NextWeekly(MarketTimeFromUnixSeconds(nowUnixSeconds),
                                     beijing.weekday % 7 + 1, beijing.hour, beijing.minute);
    const std::time_t at = static_cast<std::time_t>(UnixSecondsFromMarketTime(next));
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &at) != 0)
        return beijing;
#else
    if (!localtime_r(&at, &local))
        return beijing;
#endif
    // tm_wday: 0 = Sunday.
    return {local.tm_wday == 0 ? 7 : local.tm_wday, local.tm_hour, local.tm_min};
}

std::string CrontabLines(const WeeklyTime& beijing, const WeeklyTime& local,
                         const WatchCommand& command) {
    // cron counts 0 = Sunday, so weekday % 7 maps Sunday 7 to 0 and leaves Monday..Saturday as
    // 1..6. Fields are unpadded, as in 30 9 * * 1.
    std::string job = std::to_string(local.minute) + " " + std::to_string(local.hour) + " * * " +
                      std::to_string(local.weekday % 7) + " " + ShellWord(command.program) +
                      " watch run";
    if (!command.dataDir.empty())
        job += " --data-dir " + ShellWord(command.dataDir);
    // The comment line keeps the Beijing time in view, since the job line holds only the local
    // one.
    return "# Delist Planner weekly watch: " + WeeklyTimeText(beijing) +
           " Beijing time = " + WeeklyTimeText(local) + " on this computer's clock\n" + job + "\n";
}

std::string CrontabLine(const WeeklyTime& time, const WatchCommand& command) {
    // Takes the offset in force around the next run after the current clock, so the local time
    // follows the zone's current rules.
    return CrontabLines(time, LocalWeeklyTime(time, UnixNow()), command);
}

std::string TaskXmlText(const WeeklyTime& time, const WatchCommand& command,
                        const std::string& runsFor) {
    // 2026-01-05 is a Monday; the offset pins the hour to Beijing time
    // whatever the computer's zone.
    char start[40];
    // The day of the month is 4 + weekday, which puts weekday 1 on a Monday and weekday 7 on the
    // Sunday, day 11. WeeklyTimeOfTaskXml subtracts the 4 again.
    std::snprintf(start, sizeof start, "2026-01-%02dT%02d:%02d:00+08:00", 4 + time.weekday,
                  time.hour, time.minute);
    // Only the arguments get WindowsArgument quoting, since the program sits alone in Command;
    // both are XML-escaped afterwards.
    std::string arguments = "watch run";
    if (!command.dataDir.empty())
        arguments += " --data-dir " + WindowsArgument(command.dataDir);
    // The data folder is appended to the Description after kTaskDataFolder, which is where
    // DataFolderOfTaskXml looks for it.
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
               "<Task version=\"1.2\" "
               "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
               "  <RegistrationInfo>\n"
               "    <Description>") +
           kTaskDescription +
           (runsFor.empty() ? std::string() : kTaskDataFolder + XmlText(runsFor)) +
           "</Description>\n"
           "  </RegistrationInfo>\n"
           "  <Triggers>\n"
           "    <CalendarTrigger>\n"
           "      <StartBoundary>" +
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
    // The day number is scanned right after the 23-character prefix searched for here.
    const size_t at = xml.find("<StartBoundary>2026-01-");
    if (at == std::string::npos)
        return std::nullopt;
    int day = 0, hour = 0, minute = 0;
    if (std::sscanf(xml.c_str() + at + 23, "%2dT%2d:%2d", &day, &hour, &minute) != 3)
        return std::nullopt;
    // Undoes the 4 + weekday of TaskXmlText; Valid rejects any day outside that range.
    const WeeklyTime time{day - 4, hour, minute};
    return Valid(time) ? std::optional(time) : std::nullopt;
}

std::optional<std::string> DataFolderOfTaskXml(const std::string& xml) {
    const std::string key = std::string("<Description>") + kTaskDescription + kTaskDataFolder;
    const size_t at = xml.find(key);
    // If the key is missing, end stays npos and nothing is returned. A task written without
    // runsFor has no key and so yields nothing.
    const size_t end = at == std::string::npos ? at : xml.find("</Description>", at);
    if (end == std::string::npos)
        return std::nullopt;
    // The text between the key and </Description> is unescaped, undoing XmlText.
    return XmlUnescaped(xml.substr(at + key.size(), end - at - key.size()));
}

// Indexes kChineseDays by weekday - 1, so the weekday must be 1..7; {3, 18, 5} gives 星期三 18:05.
std::string WeeklyTimeText(const WeeklyTime& time) {
    return std::string(kChineseDays[static_cast<size_t>(time.weekday - 1)]) + " " +
           ClockText(time.hour, time.minute);
}

std::string NextRunText(const WeeklyTime& time, int64_t nowUnixSeconds) {
    // The schedule's 1 is Monday; DayOfWeek's 1 is Sunday.
    const DateTime next = NextWeekly(MarketTimeFromUnixSeconds(nowUnixSeconds),
                                     time.weekday % 7 + 1, time.hour, time.minute);
    // The next occurrence in market time, formatted as YYYY-MM-DD hh:mm.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", next.year, next.month, next.day,
                  next.hour, next.minute);
    return text;
}

}  // namespace dp
