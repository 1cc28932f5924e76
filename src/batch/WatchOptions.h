#pragma once
// The options of `delist-planner watch`: the watch list's commands (add,
// remove, list), the run, and the platform's schedule (schedule, unschedule,
// status).
#include <filesystem>
#include <string>
#include <vector>

#include "cli/HostOptions.h"

namespace dp::batch {

struct WatchOptions {
    enum class Command { Add, Remove, List, Run, Schedule, Unschedule, Status, Help, Error };
    Command command = Command::Help;
    std::string message;  // the help text, or the one-line error

    std::string keyword;  // UTF-8, checked (add, remove)
    int source = 1;
    int sort = 1;
    int pages = 3;
    std::string myItemsFile;  // add: the own items competing under the keyword

    cli::HostChoice hosts;  // run
    std::string cookieFile;
    std::string outDir;  // run; empty: <data folder>/watch/<yyyy-mm-dd-HHMM>
    bool notify = true;  // run: a desktop notification when there is something to do

    std::string dataDir;  // empty: the store's default folder

    int weekday = 1;  // schedule: 1 = Monday .. 7 = Sunday, Beijing time
    int hour = 9;
    int minute = 0;
};

// `arguments` are those after "watch".
WatchOptions ParseWatchOptions(const std::vector<std::string>& arguments);

std::string WatchHelpText();

// The data folder the options name, else the store's default one.
std::filesystem::path WatchDataFolder(const WatchOptions& options);
// One line on the error stream, "delist-planner watch: <text>".
void PrintWatchError(const std::string& text);

}  // namespace dp::batch
