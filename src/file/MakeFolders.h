#pragma once
// std::filesystem::create_directories without its wrong limit: libstdc++
// refuses a path with more than 1000 missing folders as "file name too long"
// (a 3.85 KB path of short names, well within the system's 4096 bytes). Here
// only the system's own limits apply.
#include <filesystem>
#include <system_error>

namespace dp {

// Makes the folder and each missing folder above it; an existing folder is
// fine. `error` is set as create_directories sets it.
void MakeFolders(const std::filesystem::path& folder, std::error_code& error);

}  // namespace dp
