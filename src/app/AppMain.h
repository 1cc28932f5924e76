#pragma once
// The program from its arguments to its exit code, so tests and main() run
// the same start-up and shutdown.
#include <functional>
#include <memory>

namespace dp::app {

class Dialogs;
class MainWindow;

// What a program built on RunApp may add to the window (the shipped program
// adds nothing): dialogs around the desktop's, a step once the window is made
// and one once it is shown.
struct AppExtras {
    std::function<std::shared_ptr<Dialogs>(std::shared_ptr<Dialogs> desktop)> dialogs;
    std::function<void(MainWindow& window)> created;
    std::function<void(MainWindow& window)> shown;
};

int RunApp(int argc, char** argv, const AppExtras& extras = {});

// True when Qt can show a window here: on Windows always; elsewhere when a
// display is named or a platform plugin is chosen explicitly
// (DisplayAvailable_posix.cpp, _windows.cpp).
bool DisplayAvailable();

}  // namespace dp::app
