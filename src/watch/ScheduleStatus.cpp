/*
 * Builds the status lines that describe the weekly scheduled run, each in Chinese or English as
 * CurrentMessageLanguage says. ScheduleStatusLines picks the text by the schedule's kind and, when
 * a schedule is set or written, adds FolderLine, which uses SameFolder to tell whether the run's
 * recorded data folder is the one shown.
 */
#include "watch/ScheduleStatus.h"

#include "text/MessageLanguage.h"
#include "text/PathText.h"
#include "text/VisibleText.h"

namespace dp {

namespace {

// Both texts are built by the caller; only the one for the current language is returned.
std::string Say(const std::string& chinese, const std::string& english) {
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

std::string FolderLine(const ScheduleState& state, const std::filesystem::path& shown) {
    // An empty recorded folder gets its own line instead of a comparison with the shown one.
    if (state.dataDir.empty())
        return Say("计划运行使用的数据文件夹：没有记下（由早先的版本设置；重新设置一次即可记下）",
                   "Data folder of the scheduled run: not recorded (set by an earlier version; "
                   "schedule it again to record it)");
    const std::string folder = VisibleText(state.dataDir);
    if (SameFolder(PathFromUtf8(state.dataDir), shown))
        return Say("计划运行使用的数据文件夹：" + folder + "（就是这里的数据文件夹）",
                   "Data folder of the scheduled run: " + folder + " (the one shown here)");
    const std::string here = VisibleText(Utf8FromPath(shown));
    return Say("计划运行使用的数据文件夹：" + folder + "（不是这里的 " + here +
                   "：这里关注的关键词不会按时运行）",
               "Data folder of the scheduled run: " + folder + " (not the one shown here, " + here +
                   ": the keywords watched here are not run on schedule)");
}

}  // namespace

// weakly_canonical resolves links and dot segments in the part that exists, so "data/../data"
// matches "data"; if either path cannot be resolved, both are compared lexically normalised
// instead.
bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    const std::filesystem::path first = std::filesystem::weakly_canonical(a, error);
    if (error)
        return a.lexically_normal() == b.lexically_normal();
    const std::filesystem::path second = std::filesystem::weakly_canonical(b, error);
    if (error)
        return a.lexically_normal() == b.lexically_normal();
    return first == second;
}

std::vector<std::string> ScheduleStatusLines(const ScheduleState& state,
                                             const std::filesystem::path& shownDataDir,
                                             int64_t nowUnixSeconds) {
    using Kind = ScheduleState::Kind;
    std::vector<std::string> lines;
    switch (state.kind) {
        case Kind::None:
            lines.push_back(Say("每周运行：没有设置（delist-planner watch schedule）",
                                "Weekly run: not set (delist-planner watch schedule)"));
            break;
        case Kind::Foreign: {
            // Every file of a schedule not written by this program is named, joined by ", ".
            std::string names;
            for (const std::filesystem::path& file : state.files)
                names += (names.empty() ? "" : ", ") + VisibleText(Utf8FromPath(file));
            lines.push_back(
                Say("每周运行：没有设置。" + names + " 不是本程序写的，本程序不改动也不删除它",
                    "Weekly run: not set. " + names +
                        " was not written by this program; it is left as it is"));
            break;
        }
        case Kind::NotTaken: {
            lines.push_back(
                Say("每周运行：没有设置。计划文件已写出，但系统的计划程序没有接受它。没有用户级 "
                    "systemd（容器、WSL）时，请用 'crontab -e' 加入下面两行（时间是本机时间）：",
                    "Weekly run: not set. The schedule's files are written, but the system's "
                    "scheduler did not take them. Without a user systemd (a container, WSL), "
                    "add these lines with 'crontab -e' (the time is this computer's):"));
            // The weekly time is turned into this computer's local time as of nowUnixSeconds, the
            // time the crontab lines are given in.
            const std::string crontab = CrontabLines(
                state.time, LocalWeeklyTime(state.time, nowUnixSeconds), state.command);
            // Each piece ending in a newline becomes its own line; text after the last newline is
            // not pushed.
            size_t start = 0;
            for (size_t end = crontab.find('\n'); end != std::string::npos;
                 start = end + 1, end = crontab.find('\n', start))
                lines.push_back(crontab.substr(start, end - start));
            // Only a set or written schedule has a data folder to report; None and Foreign add no
            // folder line.
            lines.push_back(FolderLine(state, shownDataDir));
            break;
        }
        case Kind::Set:
            lines.push_back(
                Say("每周运行：已设置。下次运行：" + NextRunText(state.time, nowUnixSeconds) +
                        "（每周 " + WeeklyTimeText(state.time) + "，北京时间）",
                    "Weekly run: set. Next run: " + NextRunText(state.time, nowUnixSeconds) +
                        " (every " + WeeklyTimeText(state.time) + ", Beijing time)"));
            lines.push_back(FolderLine(state, shownDataDir));
            break;
    }
    return lines;
}

}  // namespace dp
