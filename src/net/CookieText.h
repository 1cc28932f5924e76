#pragma once
// The seller's login cookie as pasted or read from a file: the Cookie header
// text of a logged-in browser. One rule for the window and the batch command.
#include <cstddef>
#include <string>
#include <string_view>

namespace dp {

// Why a cookie text is refused.
enum class CookieRefusal {
    None,
    Empty,             // nothing left after the trimming
    LineBreak,         // a CR or LF inside
    Nul,               // a NUL byte inside
    ControlCharacter,  // another control character (a tab is fine)
    NotUtf8,           // bytes that are not UTF-8
    TooLong,           // more than kMaxCookieBytes
};

// Far above what a marketplace's login sets; servers refuse longer headers.
constexpr size_t kMaxCookieBytes = 32 * 1024;

struct CookieText {
    std::string cookie;  // UTF-8, like every text of the core; "" when refused
    CookieRefusal refusal = CookieRefusal::None;
};

// Reads UTF-8 text: a byte-order mark, white space (line ends included) at
// both ends and a leading "Cookie:" (any case) are dropped; what is left is
// the header's value, which must be one line of text.
CookieText ParseCookieText(std::string_view utf8);

}  // namespace dp
