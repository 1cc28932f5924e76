#pragma once
// The program from its arguments to its exit code, so tests and main() run
// the same start-up and shutdown.
namespace dp::app {

int RunApp(int argc, char** argv);

// True when Qt can show a window here: a display is named or a platform
// plugin is chosen explicitly.
bool DisplayAvailable();

}  // namespace dp::app
