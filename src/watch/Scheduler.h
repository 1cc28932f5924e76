#pragma once
// The weekly run in the platform's own scheduler, one side per platform:
// systemd user units enabled with systemctl (Scheduler_posix.cpp), a Task
// Scheduler task made with schtasks (Scheduler_windows.cpp). The tools are
// started through RunTool, so tests give their own and never touch the
// user's real scheduler.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "watch/ScheduleUnits.h"

namespace dp {

// Starts a tool (argv[0] found on the PATH) and waits for it: its exit code,
// or -1 when it could not be started.
using RunTool = std::function<int(const std::vector<std::string>& argv)>;
// The system's: starts the process, its output going nowhere.
RunTool SystemTools();

// The program that is running, to be started by the scheduler.
std::string OwnProgramPath();

struct ScheduleResult {
    enum class Outcome {
        Enabled,            // the scheduler runs it from now on
        WrittenNotEnabled,  // the definition is written, the scheduler did not take it (no
                            // user manager: a container, WSL)
        Failed,             // the definition could not be written
    };
    Outcome outcome = Outcome::Failed;
    std::vector<std::filesystem::path> files;  // written (or removed)
    int error = 0;                             // the system's, when Failed
    std::string failedTool;                    // the tool's command that failed, UTF-8
};

ScheduleResult InstallSchedule(const WeeklyTime& time, const WatchCommand& command,
                               const RunTool& run);
// Removes what InstallSchedule made; Enabled when nothing of it is left.
ScheduleResult RemoveSchedule(const RunTool& run);
// The time of the schedule installed, if one is.
std::optional<WeeklyTime> InstalledSchedule();

}  // namespace dp
