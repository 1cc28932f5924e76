#pragma once
// The keyword of the search address. A pure function; any thread may call it.
#include <string>

namespace dp {

// Every byte of the GBK keyword as "%XX" (upper-case hex digits); "" stays "".
std::string PercentEncode(const std::string& text);

}  // namespace dp
