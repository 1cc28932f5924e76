#include <windows.h>
// After windows.h, which it needs.
#include <knownfolders.h>
#include <shlobj.h>

#include "store/UserFolders.h"

namespace dp {
namespace {

// %LOCALAPPDATA%\delist-planner, as UTF-16 all the way, so a Chinese user
// name in the profile's path stays whole; empty when Windows gives none
// (never the current folder).
std::filesystem::path LocalAppDataFolder() {
    PWSTR path = nullptr;
    std::filesystem::path base;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path)))
        base = std::filesystem::path(path);
    CoTaskMemFree(path);
    return base.empty() ? base : base / "delist-planner";
}

}  // namespace

std::filesystem::path DefaultDataDir() {
    return LocalAppDataFolder();
}

std::filesystem::path DefaultConfigDir() {
    return LocalAppDataFolder();
}

}  // namespace dp
