#pragma once
// The keyword of the search address, and pages that arrive in UTF-8. Pure
// functions; any thread may call them at once.
#include <string>

namespace dp {

// Every byte of the GBK keyword as "%XX" (upper-case hex digits); "" stays "".
std::string PercentEncode(const std::string& text);

// UTF-8 up to the first zero byte, as GBK; what GBK lacks, or invalid UTF-8,
// becomes "?".
std::string Utf8ToGbk(const std::string& text);

}  // namespace dp
