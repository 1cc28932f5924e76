/*
 * Runs the three scheduling subcommands of watch, picked in WatchScheduleMain from the options'
 * command: status, unschedule and schedule. Status reads the scheduler's installed state, then the
 * last run kept in the data folder's store, which it opens read-only. Unschedule and schedule go
 * through the given RunTool, so a test can stand in for the scheduler's tools. Scheduling checks
 * the program and data-folder paths, records any cookie file, installs the weekly time, and then
 * reports the next run, or else the reason it failed and, off Windows, a crontab line to paste.
 */
#include "batch/WatchSchedule.h"

#include "batch/WatchRun.h"

#include <cstdio>
#include <optional>

#include "batch/BatchRun.h"
#include "cli/BatchWords.h"
#include "store/CollectionStore.h"
#include "text/Clock.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"
#include "text/VisibleText.h"
#include "watch/ScheduleStatus.h"

namespace dp::batch {

using cli::Say;
using cli::SystemErrorWords;

namespace {

// Flushes after each line, so every line is out before the next step runs, even when stdout is a
// pipe or a file.
void PrintScheduleLine(const std::string& text) {
    WriteText(stdout, text + "\n");
    std::fflush(stdout);
}

// Turns a recorded exit code into words for the last-run line. 129 and 143 read as stopped along
// with the interrupt code, as the POSIX help's stop exit codes list them for SIGHUP and SIGTERM.
// Any other unknown code is shown as a number: 7 gives "failed (exit code 7)".
std::string OutcomeWords(int code) {
    switch (code) {
        case kExitDone:
            return Say("done", "完成");
        case kExitBlocked:
            return Say("blocked by the marketplace", "被淘宝拦截");
        case kExitNothingCollected:
            return Say("nothing collected", "没有采集到商品");
        case kExitBusy:
            return Say("not run: another run held the data folder",
                       "没有运行：另一个运行正在使用数据文件夹");
        case kExitInterrupted:
        case 129:
        case 143:
            return Say("stopped", "被停止");
        default:
            return Say("failed (exit code ", "失败（退出码 ") + std::to_string(code) +
                   Say(")", "）");
    }
}

// Formats the time in market time to the minute, as YYYY-MM-DD HH:MM; the 32-byte buffer holds
// this 16-character text with room to spare.
std::string MinuteWords(int64_t unixSeconds) {
    const DateTime t = MarketTimeFromUnixSeconds(unixSeconds);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

// The separator goes only between entries, so an empty list gives an empty string and a single
// path gives just that path.
std::string FileList(const std::vector<std::filesystem::path>& files) {
    std::string text;
    for (const std::filesystem::path& file : files)
        text += (text.empty() ? "" : Say(", ", "、")) + VisibleText(Utf8FromPath(file));
    return text;
}

int Status(const WatchOptions& options) {
    const std::filesystem::path shown = WatchDataFolder(options);
    for (const std::string& line :
         ScheduleStatusLines(InstalledScheduleState(), std::filesystem::absolute(shown), UnixNow()))
        PrintScheduleLine(line);
    // A store that does not open leaves `last` empty, so status reports no run yet and still exits
    // done.
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(shown), {.readOnly = true});
    std::optional<WatchRunRecord> last;
    if (opened.store)
        last = opened.store->LastWatchRun();
    if (!last) {
        PrintScheduleLine(Say("Last run: none yet", "上次运行：还没有"));
        return kExitDone;
    }
    // Findings are added only when recorded; the report path goes on a second line of the same
    // print.
    PrintScheduleLine(
        Say("Last run: ", "上次运行：") + MinuteWords(last->startedUnix) + Say(", ", "，") +
        OutcomeWords(last->exitCode) +
        (last->findings.empty() ? std::string() : Say("; ", "；") + VisibleText(last->findings)) +
        "\n" + Say("Report: ", "报告：") + VisibleText(last->report));
    return kExitDone;
}

// Reports each part of the removal: what was stopped, which files were removed, and which files
// were left because this program did not write them. These lines print before any error is
// checked. A system error is checked before an outcome other than Enabled, and either one gives
// kExitRunError.
int Unschedule(const RunTool& run) {
    const ScheduleResult removed = RemoveSchedule(run);
    std::vector<std::string> said;
    if (removed.stopped)
        said.push_back(
#ifdef _WIN32
            Say("the task DelistPlannerWatch is deleted from the Task Scheduler",
                "已从任务计划程序删除任务 DelistPlannerWatch")
#else
            Say("the timer delist-planner-watch.timer is stopped and disabled",
                "已停用计时器 delist-planner-watch.timer")
#endif
        );
    if (!removed.files.empty())
        said.push_back(Say("removed: ", "已删除：") + FileList(removed.files));
    for (const std::string& line : said)
        PrintScheduleLine(Say("The weekly run is removed: ", "已取消每周运行：") + line);
    if (!removed.foreign.empty())
        PrintScheduleLine(
            Say("Left as it is (not written by this program): ", "没有改动（不是本程序写的）：") +
            FileList(removed.foreign));
    if (removed.error != 0) {
        PrintWatchError(Say("the weekly run could not be removed: ", "每周运行没有取消：") +
                        SystemErrorWords(removed.error));
        return kExitRunError;
    }
    if (removed.outcome != ScheduleResult::Outcome::Enabled) {
        PrintWatchError(Say("the scheduler did not take it back (", "计划程序没有撤下它（") +
                        removed.failedTool + Say(")", "）"));
        return kExitRunError;
    }
    // Says that nothing was scheduled only when nothing was stopped, no file was removed and no
    // foreign file was found.
    if (said.empty() && removed.foreign.empty())
        PrintScheduleLine(Say("No weekly run was scheduled; nothing is removed",
                              "本来就没有设置每周运行，没有删除任何东西"));
    return kExitDone;
}

}  // namespace

int WatchScheduleMain(const WatchOptions& options, const RunTool& run) {
    using Command = WatchOptions::Command;
    if (options.command == Command::Status)
        return Status(options);
    if (options.command == Command::Unschedule)
        return Unschedule(run);
    // An empty data folder stays empty, so the run uses the default folder. A given one is made
    // absolute now, because a relative path would otherwise be resolved against whatever directory
    // the scheduled run starts in.
    const std::string dataDir =
        options.dataDir.empty()
            ? std::string()
            : Utf8FromPath(std::filesystem::absolute(PathFromUtf8(options.dataDir)));
    const WatchCommand command{OwnProgramPath(), dataDir};
    // The program path and the data folder must both pass SchedulePathFault; the first fault stops
    // scheduling before anything is installed.
    for (const std::string& path : {command.program, command.dataDir}) {
        if (const std::string fault = SchedulePathFault(path); !fault.empty()) {
            PrintWatchError(Say("the weekly run is not set: ", "每周运行没有设置：") + fault);
            return kExitBadOption;
        }
    }
    // The cookie file is checked and recorded before installing, so an unusable file leaves no
    // schedule behind.
    if (!options.cookieFile.empty() && !RecordWatchCookieFile(options))
        return kExitBadOption;
    const WeeklyTime time{options.weekday, options.hour, options.minute};
    const ScheduleResult made = InstallSchedule(time, command, run);
    switch (made.outcome) {
        case ScheduleResult::Outcome::Failed:
            PrintWatchError(Say("the weekly run is not set: ", "每周运行没有设置：") +
                            (made.refusal.empty() ? SystemErrorWords(made.error) : made.refusal));
            return kExitRunError;
        // The scheduler's files can be written even though it did not accept them; they are listed
        // so the user sees what was left.
        case ScheduleResult::Outcome::WrittenNotEnabled: {
            PrintWatchError(Say("the weekly run is not set: the scheduler did not take it (",
                                "每周运行没有设置：计划程序没有接受它（") +
                            made.failedTool + Say(")", "）") +
                            (made.files.empty()
                                 ? std::string()
                                 : Say("; written: ", "；已写出：") + FileList(made.files)));
#ifndef _WIN32
            // The lines on the output alone, one a line, to be pasted as they are.
            PrintWatchError(
                Say("without a user systemd (a container, WSL), add these lines with "
                    "'crontab -e' (the time is this computer's):",
                    "没有用户级 systemd（容器、WSL）时，请用 'crontab -e' "
                    "加入下面两行（时间是本机时间）："));
            WriteText(stdout, CrontabLine(time, command));
            std::fflush(stdout);
#endif
            return kExitRunError;
        }
        case ScheduleResult::Outcome::Enabled:
            break;
    }
    // On success, prints the weekly time, the next run counted from now, the data folder the run
    // will use, and the files that were written.
    PrintScheduleLine(Say("The watch runs every ", "每周关注将在每") + WeeklyTimeText(time) +
                      Say(" (Beijing time); next: ", "（北京时间）运行；下次：") +
                      NextRunText(time, UnixNow()));
    PrintScheduleLine(Say("Data folder: ", "数据文件夹：") +
                      VisibleText(dataDir.empty() ? Utf8FromPath(DefaultDataDir()) : dataDir));
    PrintScheduleLine(FileList(made.files));
    return kExitDone;
}

}  // namespace dp::batch
