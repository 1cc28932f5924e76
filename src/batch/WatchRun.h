#pragma once
// `watch run`.
#include "batch/WatchOptions.h"

namespace dp::batch {

int WatchRunMain(const WatchOptions& options);

}  // namespace dp::batch
