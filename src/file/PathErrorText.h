#pragma once
// A failure to write or read a path, in the seller's words and language
// the system's reason, and for a path that is too long how long it is
// and how long it may be.
#include <filesystem>
#include <string>

namespace dp {

std::string PathErrorText(int code, const std::filesystem::path& path);

}  // namespace dp
