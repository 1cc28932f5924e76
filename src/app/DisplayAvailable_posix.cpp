/*
 * Tells whether a display can be reached: any of three environment variables set to a non-empty
 * value counts.
 */
#include <cstdlib>

#include "app/AppMain.h"

namespace dp::app {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
}

}  // namespace dp::app
