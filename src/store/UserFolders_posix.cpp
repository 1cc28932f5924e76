#include <cstdlib>

#include "store/UserFolders.h"

namespace dp {
namespace {

// $variable/delist-planner when the variable holds an absolute path (the XDG
// rules ignore a relative one), else ~/fallback/delist-planner.
std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "delist-planner";
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = home && *home ? std::filesystem::path(home) : ".";
    return base / fallback / "delist-planner";
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    return XdgFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path DefaultConfigDir() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

}  // namespace dp
