#pragma once
// Every match of a pattern (the collector's item patterns), found with PCRE2
// on the GBK bytes as the system's regex object matches them (ignore case,
// multi-line, global, "." never crossing a line feed).
#include <array>
#include <string>
#include <vector>

namespace dp::tests {

using Groups = std::array<std::string, 7>;  // [0] whole match, [1..6] the groups

std::vector<Groups> MatchAll(const std::string& pattern, const std::string& subject);

}  // namespace dp::tests
