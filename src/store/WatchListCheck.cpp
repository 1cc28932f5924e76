/*
 * Checks watch-list values against the limits in the header and words each fault in the current
 * message language as a returned string, not an exception. ReadWatchList in the store calls
 * WatchKeywordFault after its own type and length checks.
 */
#include "store/WatchListCheck.h"

#include <optional>

#include "text/MessageLanguage.h"
#include "text/Utf8.h"
#include "text/VisibleText.h"

namespace dp {

namespace {

std::string Say(const std::string& chinese, const std::string& english) {
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

// The checks run in a fixed order: invalid UTF-8, then control characters, then blank, then
// length. Only the first fault found is told. Length counts decoded code points, not bytes, so a
// 100-character Chinese keyword of 300 bytes still passes.
std::string WatchKeywordFault(std::string_view utf8) {
    const std::optional<std::u32string> points = DecodeUtf8(utf8);
    if (!points)
        return Say("关键词不是有效的 UTF-8 文本", "the keyword is not valid UTF-8");
    if (HasControlCharacter(utf8))
        return Say("关键词里有控制字符", "the keyword holds a control character");
    if (IsBlank(utf8))
        return Say("关键词是空的", "the keyword is empty");
    if (points->size() > kMaxWatchKeywordCharacters) {
        const std::string count = std::to_string(points->size());
        const std::string most = std::to_string(kMaxWatchKeywordCharacters);
        return Say("关键词太长（" + count + " 个字符，最多 " + most + " 个）",
                   "the keyword is too long (" + count + " characters, at most " + most + ")");
    }
    return {};
}

// Only ASCII digits count, with no sign or spaces: "12345678" passes, while "1234567" (7 digits)
// and "12345678901234" (14) fail. An empty id fails on its length.
bool IsWatchItemId(std::string_view id) {
    if (id.size() < 8 || id.size() > 13)
        return false;
    for (char c : id) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::string SkippedWatchRowText(const SkippedWatchRow& skipped) {
    return VisibleText(skipped.row) + Say("：", ": ") + VisibleText(skipped.reason);
}

}  // namespace dp
