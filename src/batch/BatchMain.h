#pragma once
// `delist-planner batch`: from the arguments after "batch" to the exit code.
// Plain C++: it runs before, and instead of, anything of the window.
namespace dp::batch {

// argv[0] is "batch".
int BatchMain(int argc, char** argv);

}  // namespace dp::batch
