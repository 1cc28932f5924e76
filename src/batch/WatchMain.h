#pragma once
// `delist-planner watch …`: the weekly watch without a window.

namespace dp::batch {

// argv[0] is "watch". Returns the process's exit code (those of the batch
// command; a run refused because another holds the data folder exits 5).
int WatchMain(int argc, char** argv);

}  // namespace dp::batch
