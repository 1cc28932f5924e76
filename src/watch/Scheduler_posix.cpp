/*
 * Implements the scheduler interface with systemd user units kept in the user's configuration
 * folder. InstallSchedule checks the paths and refuses when a unit file of the schedule's name
 * lacks the tool's mark. It then writes the service and timer, has systemd-analyze verify them,
 * and runs daemon-reload and enable --now. RemoveSchedule disables and deletes only the tool's own
 * files. InstalledScheduleState reads the files back and uses the timers.target.wants link to
 * decide whether the manager took the timer. External tools go through the given RunTool, whose
 * system version forks and execs them with their output discarded.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "store/UserFolders.h"
#include "text/MessageLanguage.h"
#include "watch/Scheduler.h"

namespace dp {

namespace {

// XDG_CONFIG_HOME is used only when it is absolute. Otherwise, or when it is unset, the folder
// sits under HOME, falling back to the root when HOME is unset.
std::filesystem::path UnitFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::filesystem::path(config) / "systemd" / "user";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".config" / "systemd" / "user";
}

std::filesystem::path UnitFile(const char* suffix) {
    return UnitFolder() / (std::string(kWatchUnitName) + suffix);
}

// Joins the command with spaces for failedTool; the words are not quoted.
std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

RunTool SystemTools() {
    // Searches the PATH for argv[0]; an empty argv or a failed fork gives -1.
    return [](const std::vector<std::string>& argv) -> int {
        if (argv.empty())
            return -1;
        // The pointers point into argv's strings, which outlive the wait. execvp takes a
        // null-terminated array of char*, hence the const_cast.
        std::vector<char*> args;
        for (const std::string& word : argv)
            args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        // In the child, _exit(127) after a failed execvp reports a tool that could not start,
        // without running the parent's exit handlers.
        if (child == 0) {
            // The three standard streams go to /dev/null; if it cannot be opened, the tool
            // inherits the parent's streams.
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, STDIN_FILENO);
                ::dup2(devnull, STDOUT_FILENO);
                ::dup2(devnull, STDERR_FILENO);
            }
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        int status = 0;
        // waitpid is retried when a signal interrupts it; any other failure is reported as -1.
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        // A tool ended by a signal counts as one that could not be run.
        if (!WIFEXITED(status))
            return -1;
        // 127: the tool is not there.
        return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    };
}

// Reads /proc/self/exe; when that fails, the bare program name is returned instead.
std::string OwnProgramPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("delist-planner") : self.string();
}

namespace {

// The link that systemctl --user enable makes for the timer; InstalledScheduleState counts its
// presence as taken.
std::filesystem::path WantsLink() {
    return UnitFolder() / "timers.target.wants" / (std::string(kWatchUnitName) + ".timer");
}

// A unit file of the schedule's name, read: missing, ours or the seller's.
enum class UnitFound { Missing, Own, Foreign };
// symlink_status makes a dangling link count as present. A file that the bounded read (64 KiB)
// does not return, or whose text IsOwnUnitText rejects, counts as foreign. The text is handed back
// only for an own file.
UnitFound FindUnit(const std::filesystem::path& file, std::string* text = nullptr) {
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        return UnitFound::Missing;
    const FileBytes bytes = ReadBoundedFile(file, 64 * 1024);
    if (!bytes.ok || !IsOwnUnitText(bytes.bytes))
        return UnitFound::Foreign;
    if (text)
        *text = bytes.bytes;
    return UnitFound::Own;
}

// Lists all foreign files, comma-separated, in the message language.
std::string ForeignRefusal(const std::vector<std::filesystem::path>& files) {
    std::string names;
    for (const std::filesystem::path& file : files)
        names += (names.empty() ? "" : ", ") + file.string();
    const std::string chinese = names +
                                " 不是本程序写的（可能是你自己写的），本程序不改动也不删除它；"
                                "要用本程序的每周运行，请先把它改名或移走";
    const std::string english = names +
                                " was not written by this program (perhaps by you); it is left "
                                "as it is. To use this program's weekly run, rename or move it "
                                "first";
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

}  // namespace

ScheduleResult InstallSchedule(const WeeklyTime& time, const WatchCommand& command,
                               const RunTool& run) {
    ScheduleResult result;
    // A fault in either path refuses the install with outcome Failed, before any folder or file is
    // touched.
    for (const std::string& path : {command.program, command.dataDir}) {
        if (std::string fault = SchedulePathFault(path); !fault.empty()) {
            result.refusal = std::move(fault);
            return result;
        }
    }
    // This folder is written into the service, so the default folder used when none is given goes
    // through the same check.
    const std::string runsFor =
        command.dataDir.empty() ? DefaultDataDir().string() : command.dataDir;
    if (std::string fault = SchedulePathFault(runsFor); !fault.empty()) {
        result.refusal = std::move(fault);
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(UnitFolder(), error);
    // A folder that cannot be made fails with the system error and no refusal text.
    if (error) {
        result.error = error.value();
        return result;
    }
    const std::filesystem::path service = UnitFile(".service");
    const std::filesystem::path timer = UnitFile(".timer");
    // Both names are checked before refusing, so the message lists every foreign file.
    for (const std::filesystem::path& file : {service, timer}) {
        if (FindUnit(file) == UnitFound::Foreign)
            result.foreign.push_back(file);
    }
    if (!result.foreign.empty()) {
        result.refusal = ForeignRefusal(result.foreign);
        return result;
    }
    // The service is written first. If the timer write fails, the service stays written and
    // result.error holds the failed write's code.
    if ((result.error = WriteFileSafely(service, ServiceUnitText(command, runsFor))) != 0 ||
        (result.error = WriteFileSafely(timer, TimerUnitText(time))) != 0)
        return result;
    // A unit systemd would refuse is no schedule: checked before it is
    // enabled, and taken away again. No checker installed: nothing to ask.
    const std::vector<std::string> verify = {"systemd-analyze", "verify", service.string(),
                                             timer.string()};
    // -1 means systemd-analyze is missing or could not start, which counts as passing. Any other
    // non-zero exit removes both files and refuses the schedule.
    if (const int verified = run(verify); verified != 0 && verified != -1) {
        std::filesystem::remove(service, error);
        std::filesystem::remove(timer, error);
        result.failedTool = Joined(verify);
        const std::string chinese = "systemd 不接受这个计划（" + result.failedTool + "）";
        const std::string english = "systemd refuses the schedule (" + result.failedTool + ")";
        result.refusal = CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
        return result;
    }
    // Set before enabling, so a WrittenNotEnabled result still lists the written files.
    result.files = {service, timer};
    // daemon-reload runs before enable so that the manager sees the new files. The first tool that
    // fails ends the loop and leaves the files in place with outcome WrittenNotEnabled.
    for (const std::vector<std::string>& tool :
         {std::vector<std::string>{"systemctl", "--user", "daemon-reload"},
          std::vector<std::string>{"systemctl", "--user", "enable", "--now",
                                   std::string(kWatchUnitName) + ".timer"}}) {
        if (run(tool) != 0) {
            result.outcome = ScheduleResult::Outcome::WrittenNotEnabled;
            result.failedTool = Joined(tool);
            return result;
        }
    }
    result.outcome = ScheduleResult::Outcome::Enabled;
    return result;
}

// Sorts the two unit files into foreign and own; foreign ones are reported and left alone.
ScheduleResult RemoveSchedule(const RunTool& run) {
    ScheduleResult result;
    const std::filesystem::path timer = UnitFile(".timer");
    const std::filesystem::path service = UnitFile(".service");
    std::vector<std::filesystem::path> own;
    for (const std::filesystem::path& file : {timer, service}) {
        const UnitFound found = FindUnit(file);
        if (found == UnitFound::Foreign)
            result.foreign.push_back(file);
        else if (found == UnitFound::Own)
            own.push_back(file);
    }
    // own is filled in timer-then-service order, so the timer is own exactly when it is the first
    // entry.
    const bool ownTimer = !own.empty() && own.front() == timer;
    const std::vector<std::string> disable = {"systemctl", "--user", "disable", "--now",
                                              std::string(kWatchUnitName) + ".timer"};
    // With no own timer there is nothing to disable, and the removal counts as disabled.
    bool disabled = true;
    if (ownTimer) {
        disabled = run(disable) == 0;
        result.stopped = disabled;
    }
    // Deletion stops at the first error and returns Failed, with that error and the files removed
    // so far.
    for (const std::filesystem::path& file : own) {
        std::error_code error;
        if (std::filesystem::remove(file, error))
            result.files.push_back(file);
        if (error) {
            result.error = error.value();
            return result;
        }
    }
    // The manager is reloaded only when a file was removed, and its exit code is not checked.
    if (!result.files.empty())
        run({"systemctl", "--user", "daemon-reload"});
    // A failed disable still deletes the files, but it reports WrittenNotEnabled along with the
    // disable command.
    result.outcome =
        disabled ? ScheduleResult::Outcome::Enabled : ScheduleResult::Outcome::WrittenNotEnabled;
    if (!disabled)
        result.failedTool = Joined(disable);
    return result;
}

ScheduleState InstalledScheduleState() {
    ScheduleState state;
    std::string timerText;
    std::string serviceText;
    // A foreign file of either name makes the whole state Foreign, and only the foreign files are
    // listed.
    const UnitFound timer = FindUnit(UnitFile(".timer"), &timerText);
    const UnitFound service = FindUnit(UnitFile(".service"), &serviceText);
    for (const auto& [found, suffix] :
         {std::pair{timer, ".timer"}, std::pair{service, ".service"}}) {
        if (found == UnitFound::Foreign)
            state.files.push_back(UnitFile(suffix));
    }
    if (!state.files.empty()) {
        state.kind = ScheduleState::Kind::Foreign;
        return state;
    }
    // Without an own timer holding a readable time, the state stays None, even when an own service
    // remains.
    const std::optional<WeeklyTime> time =
        timer == UnitFound::Own ? WeeklyTimeOfTimer(timerText) : std::nullopt;
    if (!time)
        return state;
    state.time = *time;
    // When the service is missing, serviceText is empty and the folder below falls back to the
    // default one. A service that has --data-dir but no recorded folder gives an empty folder,
    // meaning not known.
    state.files = {UnitFile(".timer"), UnitFile(".service")};
    // The first releases recorded no folder: without --data-dir the default one.
    state.dataDir = DataFolderOfService(serviceText)
                        .value_or(serviceText.find(" --data-dir ") == std::string::npos
                                      ? DefaultDataDir().string()
                                      : std::string());
    // dataDir stays empty when it equals the default folder, so the crontab lines carry no
    // --data-dir for it.
    state.command.program = OwnProgramPath();
    if (state.dataDir != DefaultDataDir().string())
        state.command.dataDir = state.dataDir;
    // `systemctl --user enable` links the timer here: the manager took it.
    std::error_code error;
    // Only the wants link is checked, and a dangling link still counts as Set.
    state.kind = std::filesystem::exists(std::filesystem::symlink_status(WantsLink(), error))
                     ? ScheduleState::Kind::Set
                     : ScheduleState::Kind::NotTaken;
    return state;
}

// Only a Set schedule gives a time; NotTaken, Foreign and None give nothing.
std::optional<WeeklyTime> InstalledSchedule() {
    const ScheduleState state = InstalledScheduleState();
    if (state.kind != ScheduleState::Kind::Set)
        return std::nullopt;
    return state.time;
}

}  // namespace dp
