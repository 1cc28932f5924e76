#pragma once
// The parts of the help that differ by platform: where the program keeps its
// files and how a run is stopped, as a seller of that platform names them.
// UTF-8 texts; `chinese` picks the language.
#include <string>

namespace dp::cli {

// The collection history's default folder.
std::string DataDirWhere(bool chinese);
// The login cookie file that the window remembers.
std::string CookieFileWhere(bool chinese);
// The exit codes of a stopped run and what stops it.
std::string StopExitCodes(bool chinese);

}  // namespace dp::cli
