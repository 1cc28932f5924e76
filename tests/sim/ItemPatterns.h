#pragma once
// The collector's two item patterns, matched with PCRE2 on the GBK bytes as
// the system's regex object matches them (ignore case, multi-line, global,
// "." never crossing a line feed).
#include <array>
#include <string>
#include <vector>

namespace dp::tests {

using Groups = std::array<std::string, 7>;  // [0] whole match, [1..6] the groups

// Payments pattern (sort by popularity) or receipts pattern (sort by sales).
const std::string& ItemPattern(bool receipts);

std::vector<Groups> MatchAll(const std::string& pattern, const std::string& subject);

}  // namespace dp::tests
