#pragma once
// Keeping a file of the user's secrets (the kept cookie) the user's alone:
// the one part of keeping it that differs by platform (PrivateFile_posix.cpp,
// PrivateFile_windows.cpp).
#include <filesystem>
#include <string>

namespace dp {

// Makes each missing folder of `folder` the user's alone. Empty, or why not
// (UTF-8, naming the folder).
std::string MakePrivateFolders(const std::filesystem::path& folder);

// Before `file` is read: a plain file that only the user may read, narrowed
// to the user alone where others could read it. Empty when it may be read or
// does not exist; else why not (UTF-8, naming the file).
std::string CheckPrivateFile(const std::filesystem::path& file);

}  // namespace dp
