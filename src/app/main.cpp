#include "app/AppMain.h"
#include "app/QtTsanSuppressions.h"

int main(int argc, char** argv) {
    return dp::app::RunApp(argc, argv);
}
