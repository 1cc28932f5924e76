#pragma once
// File names made from keywords: the batch command writes DIR/<name>-items.csv
// and the like for any keyword a seller types.
#include <string>
#include <vector>

namespace dp::cli {

// The longest name part in bytes, leaving room for the longest suffix
// ("-NN-items.xlsx") inside the 255 bytes a file name may have.
inline constexpr size_t kMaxStemBytes = 200;

// A name part for one keyword (UTF-8 in, UTF-8 out) that every common file
// system takes, also a Windows share or a USB stick: path separators, control
// characters and the characters Windows refuses (< > : " | ? *) become "_";
// leading and trailing spaces and dots go; a device name of Windows (CON,
// NUL, COM1 …) gets a leading "_"; invalid UTF-8 bytes become "_"; an empty
// result is "keyword".
std::string SafeFileStem(const std::string& keyword);

// One name part per keyword, in order, all distinct also to a file system
// that ignores case; a later keyword whose name is taken gets "-2", "-3" …
// The names in `reserved` (e.g. "merged") are never given out.
std::vector<std::string> DistinctFileStems(const std::vector<std::string>& keywords,
                                           const std::vector<std::string>& reserved = {});

}  // namespace dp::cli
