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
    // Failed for another reason than a system error: a path the scheduler
    // would read as syntax, a unit the checker refused, a file of the same
    // name the tool did not write. In the message language.
    std::string refusal;
    // Files of the schedule's names that the seller wrote: left as they are.
    std::vector<std::filesystem::path> foreign;
    bool stopped = false;  // remove: the scheduler stopped and dropped the timer or task
};

// Checks the paths, writes the definition (systemd units are checked with
// systemd-analyze verify where it is installed) and has the scheduler take it.
ScheduleResult InstallSchedule(const WeeklyTime& time, const WatchCommand& command,
                               const RunTool& run);
// Removes what InstallSchedule made; Enabled when nothing of it is left.
// Files of the same names that the tool did not write stay (`foreign`).
ScheduleResult RemoveSchedule(const RunTool& run);

// What is installed, as the status tells it.
struct ScheduleState {
    enum class Kind {
        None,      // nothing of the schedule
        Set,       // the scheduler took it: it runs
        NotTaken,  // the definition is written, the scheduler did not take it
        Foreign,   // a file of the schedule's name that the tool did not write
    };
    Kind kind = Kind::None;
    WeeklyTime time;
    std::string dataDir;   // the data folder the scheduled run uses, UTF-8; "" not known
    WatchCommand command;  // for the crontab lines of a schedule not taken
    std::vector<std::filesystem::path> files;
};
ScheduleState InstalledScheduleState();
// The time of the schedule the scheduler took, if it took one.
std::optional<WeeklyTime> InstalledSchedule();

}  // namespace dp
