#include "app/AppMain.h"

namespace dp::app {

// A Windows session always has its desktop; no variable names it.
bool DisplayAvailable() {
    return true;
}

}  // namespace dp::app
