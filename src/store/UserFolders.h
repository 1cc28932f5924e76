#pragma once
// The folders of the seller's own files when none is given, on one side per
// platform (UserFolders_posix.cpp, UserFolders_windows.cpp).
#include <filesystem>

namespace dp {

// The folder of the collection store: $XDG_DATA_HOME/delist-planner, else
// ~/.local/share/delist-planner, the home folder from $HOME or else the
// password database; on Windows %LOCALAPPDATA%\delist-planner. Empty when
// there is no such folder: the caller says so rather than use the current
// folder.
std::filesystem::path DefaultDataDir();

// The folder of the kept cookie and the window's settings:
// $XDG_CONFIG_HOME/delist-planner, else ~/.config/delist-planner; on Windows
// %LOCALAPPDATA%\delist-planner as well (the cookie is a secret: it stays on
// this computer rather than travel with a roaming profile).
std::filesystem::path DefaultConfigDir();

}  // namespace dp
