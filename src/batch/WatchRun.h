#pragma once
// `watch run` and the schedule's commands.
#include "batch/WatchOptions.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions& options);
int WatchScheduleMain(const WatchOptions& options);

}  // namespace dp::batch
