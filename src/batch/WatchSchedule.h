#pragma once
// `watch schedule`, `unschedule` and `status`: the weekly run in the
// platform's scheduler, and what is installed and last ran.
#include "batch/WatchOptions.h"
#include "watch/Scheduler.h"

namespace dp::batch {

// `run` starts the scheduler's tools (tests give their own).
int WatchScheduleMain(const WatchOptions& options, const RunTool& run = SystemTools());

}  // namespace dp::batch
