#pragma once
// `watch run` and the schedule's commands.
#include <string>

#include "batch/WatchOptions.h"
#include "collect/PageOutcome.h"
#include "watch/Scheduler.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions& options);
// What a keyword blocked by the marketplace is told, by the block's kind
// (login, verification, refusal), as the batch command advises it (GBK).
std::string WatchBlockedAdvice(PageOutcome kind);
// schedule, unschedule and status; `run` starts the scheduler's tools.
int WatchScheduleMain(const WatchOptions& options, const RunTool& run = SystemTools());

}  // namespace dp::batch
