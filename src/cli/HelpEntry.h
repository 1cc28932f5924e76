#pragma once
// One option of a help text (the batch command's and the window's): its name
// in the first 25 columns, its description beside it, wrapped at 80 columns
// by display width, in English or Chinese.
#include <string>

namespace dp::cli {

// `name` and `description` are UTF-8. A line breaks at a space, or between
// two wide (Chinese) characters, but never before a closing mark (，。；：、）”),
// after an opening mark (（“), inside a bracketed name ("<关键词>", "‹关键词›")
// or between a narrow character and a wide one that touch.
std::string HelpEntry(const std::string& name, const std::string& description);

}  // namespace dp::cli
