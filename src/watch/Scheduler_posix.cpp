#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "watch/Scheduler.h"

namespace dp {

namespace {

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

std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& word : argv)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

RunTool SystemTools() {
    return [](const std::vector<std::string>& argv) -> int {
        if (argv.empty())
            return -1;
        std::vector<char*> args;
        for (const std::string& word : argv)
            args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        const pid_t child = ::fork();
        if (child < 0)
            return -1;
        if (child == 0) {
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
        while (::waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return -1;
        }
        if (!WIFEXITED(status))
            return -1;
        // 127: the tool is not there.
        return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
    };
}

std::string OwnProgramPath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("delist-planner") : self.string();
}

ScheduleResult InstallSchedule(const WeeklyTime& time, const WatchCommand& command,
                               const RunTool& run) {
    ScheduleResult result;
    std::error_code error;
    std::filesystem::create_directories(UnitFolder(), error);
    if (error) {
        result.error = error.value();
        return result;
    }
    const std::filesystem::path service = UnitFile(".service");
    const std::filesystem::path timer = UnitFile(".timer");
    if ((result.error = WriteFileSafely(service, ServiceUnitText(command))) != 0 ||
        (result.error = WriteFileSafely(timer, TimerUnitText(time))) != 0)
        return result;
    result.files = {service, timer};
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

ScheduleResult RemoveSchedule(const RunTool& run) {
    ScheduleResult result;
    const std::filesystem::path timer = UnitFile(".timer");
    const std::filesystem::path service = UnitFile(".service");
    const std::vector<std::string> disable = {"systemctl", "--user", "disable", "--now",
                                              std::string(kWatchUnitName) + ".timer"};
    const bool disabled = !std::filesystem::exists(timer) || run(disable) == 0;
    for (const std::filesystem::path& file : {timer, service}) {
        std::error_code error;
        if (std::filesystem::remove(file, error))
            result.files.push_back(file);
        if (error) {
            result.error = error.value();
            return result;
        }
    }
    if (!result.files.empty())
        run({"systemctl", "--user", "daemon-reload"});
    result.outcome =
        disabled ? ScheduleResult::Outcome::Enabled : ScheduleResult::Outcome::WrittenNotEnabled;
    if (!disabled)
        result.failedTool = Joined(disable);
    return result;
}

std::optional<WeeklyTime> InstalledSchedule() {
    const FileBytes timer = ReadBoundedFile(UnitFile(".timer"), 64 * 1024);
    if (!timer.ok)
        return std::nullopt;
    return WeeklyTimeOfTimer(timer.bytes);
}

}  // namespace dp
