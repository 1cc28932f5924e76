#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "store/UserFolders.h"

namespace dp {
namespace {

// The user's home folder: $HOME, else the password database's entry for
// this user (a service or a cron job may run without HOME); empty when
// neither names an absolute folder.
std::filesystem::path HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home && std::filesystem::path(home).is_absolute())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && std::filesystem::path(found->pw_dir).is_absolute())
        return found->pw_dir;
    return {};
}

// $variable/delist-planner when the variable holds an absolute path (the XDG
// rules ignore a relative one), else ~/fallback/delist-planner; empty when
// there is no home folder either, never the current folder.
std::filesystem::path XdgFolder(const char* variable, const std::filesystem::path& fallback) {
    const char* xdg = std::getenv(variable);
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "delist-planner";
    const std::filesystem::path home = HomeFolder();
    if (home.empty())
        return {};
    return home / fallback / "delist-planner";
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    return XdgFolder("XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path DefaultConfigDir() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

}  // namespace dp
