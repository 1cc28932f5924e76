#include "batch/WatchRun.h"

#include <cstdio>

#include "batch/BatchRun.h"
#include "batch/BatchWords.h"
#include "text/ConsoleText.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions&) {
    WriteText(stderr, "delist-planner watch: " +
                          Say("run is not part of this build yet", "这个版本还不能运行关注") +
                          "\n");
    return kExitBadOption;
}

int WatchScheduleMain(const WatchOptions& options) {
    return WatchRunMain(options);
}

}  // namespace dp::batch
