/*
 * Cuts out the text lying between two markers, turning the 1-based positions that Find returns
 * into zero-based substring offsets.
 */
#include "net/TextBetween.h"

#include "text/Text.h"

namespace dp {

std::string TextBetween(std::string_view text, std::string_view leftMarker,
                        std::string_view rightMarker, int startPosition, bool ignoreCase) {
    // Callers write a double quote inside a marker as "#引号".
    static const std::string quoteName = "#引号";
    const std::string left = Replace(leftMarker, quoteName, "\"");
    const std::string right = Replace(rightMarker, quoteName, "\"");

    const int leftAt = Find(text, left, startPosition, ignoreCase);
    if (leftAt < 1)
        return {};
    const int from = leftAt + static_cast<int>(left.size());
    const int rightAt = Find(text, right, from, ignoreCase);
    if (rightAt < 1)
        return {};
    // Example: in "a[bc]d", "[" is at 2 and from is 3, and "]" is at 5, so substr(2, 2) gives
    // "bc".
    return std::string(
        text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(rightAt - from)));
}

}  // namespace dp
