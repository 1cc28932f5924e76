#pragma once
#include <string>
#include <string_view>

namespace dp {

// The text strictly between the first leftMarker (from startPosition, 1-based)
// and the first rightMarker after it; "" when either is missing. "#引号" in a
// marker stands for a double quote.
std::string TextBetween(std::string_view text, std::string_view leftMarker,
                        std::string_view rightMarker, int startPosition = 0,
                        bool ignoreCase = false);

}  // namespace dp
