#pragma once
// The run's own folder, made by this run: a name already taken (an earlier
// run's folder of the same minute, a file, or a link planted there) is never
// entered or followed; the next free name is taken instead.
#include <filesystem>
#include <string>

namespace dp {

struct RunFolder {
    std::filesystem::path path;  // the folder made; empty when none could be
    int error = 0;               // the system's, when none could be made
};

// Makes `parent` as needed, then `parent/name` with mkdir, else "name-2",
// "name-3" … "name-99".
RunFolder MakeRunFolder(const std::filesystem::path& parent, const std::string& name);

}  // namespace dp
