#pragma once
// `watch run` and the schedule's commands.
#include "batch/WatchOptions.h"
#include "watch/Scheduler.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions& options);
// schedule, unschedule and status; `run` starts the scheduler's tools.
int WatchScheduleMain(const WatchOptions& options, const RunTool& run = SystemTools());

}  // namespace dp::batch
