#pragma once
// The program from its arguments to its exit code, so tests and main() run
// the same start-up and shutdown.
#include <QString>
#include <optional>

namespace dp::app {

// What a test of the whole program drives from outside, as a seller would.
// Only the test build of the program sets these (tests/app/program); the
// shipped program reads them from nowhere.
struct TestHooks {
    std::optional<QString> collectKeyword;  // typed, and collect pressed, once shown
    int closeAfterMs = -1;                  // the window closes this long after it shows
    int closeOnMessageMs = -1;              // ... this long after any message box opens
};

int RunApp(int argc, char** argv, const TestHooks& hooks = {});

// True when Qt can show a window here: a display is named or a platform
// plugin is chosen explicitly.
bool DisplayAvailable();

}  // namespace dp::app
