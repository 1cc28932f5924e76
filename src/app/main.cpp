#include <cstring>

#include "app/AppMain.h"
#include "app/QtTsanSuppressions.h"
#include "batch/BatchMain.h"

int main(int argc, char** argv) {
    // The batch command runs without a window: it is dispatched before
    // anything of Qt is made, so it needs no display.
    if (argc > 1 && std::strcmp(argv[1], "batch") == 0)
        return dp::batch::BatchMain(argc - 1, argv + 1);
    return dp::app::RunApp(argc, argv);
}
