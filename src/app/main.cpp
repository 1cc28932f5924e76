#include <cstring>

#include "app/AppMain.h"
#include "app/QtTsanSuppressions.h"
#include "batch/BatchMain.h"
#include "batch/RulesMain.h"
#include "batch/WatchMain.h"
#include "text/ConsoleText.h"
#include "text/Utf8Arguments.h"

int main(int argc, char** argv) {
    dp::OpenMissingStandardStreams();
    dp::Utf8Arguments arguments(argc, argv);
    argc = arguments.Count();
    argv = arguments.Values();
    // The batch command runs without a window: it is dispatched before
    // anything of Qt is made, so it needs no display.
    if (argc > 1 && std::strcmp(argv[1], "batch") == 0)
        return dp::batch::BatchMain(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "watch") == 0)
        return dp::batch::WatchMain(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "rules") == 0)
        return dp::batch::RulesMain(argc - 1, argv + 1);
    dp::LeaveOwnConsole();
    return dp::app::RunApp(argc, argv);
}
