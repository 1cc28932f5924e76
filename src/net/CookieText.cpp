/*
 * ParseCookieText drops a UTF-8 byte-order mark, trims blanks, drops a leading "cookie:" in any
 * case and trims again. It then refuses in a fixed order: empty, line break, NUL, other control
 * byte, too long, not UTF-8. The first refusal found is the one reported; otherwise the remaining
 * text is returned as the cookie.
 */
#include "net/CookieText.h"

#include "text/Utf8.h"

namespace dp {

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && Blank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Only `text` is folded, and only ASCII letters, so `lowerPrefix` must already be lower case.
bool StartsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
    if (text.size() < lowerPrefix.size())
        return false;
    for (size_t i = 0; i < lowerPrefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerPrefix[i])
            return false;
    }
    return true;
}

CookieText Refused(CookieRefusal refusal) {
    return {{}, refusal};
}

}  // namespace

CookieText ParseCookieText(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    text = TrimBlanks(text);
    constexpr std::string_view kName = "cookie:";
    // Trimmed twice: " Cookie:  a=1 " becomes "Cookie:  a=1", then "a=1".
    if (StartsWithNoCase(text, kName))
        text = TrimBlanks(text.substr(kName.size()));
    if (text.empty())
        return Refused(CookieRefusal::Empty);
    // Line breaks and NULs first: they are the ones a header can never carry
    // and the ones a wrong paste brings in.
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return Refused(CookieRefusal::LineBreak);
    if (text.find('\0') != std::string_view::npos)
        return Refused(CookieRefusal::Nul);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return Refused(CookieRefusal::ControlCharacter);
    }
    // The limit counts the bytes left after trimming, so 32 KiB of value with blanks around it
    // still passes.
    if (text.size() > kMaxCookieBytes)
        return Refused(CookieRefusal::TooLong);
    // Accepted only when the valid UTF-8 prefix covers the whole text.
    if (ValidUtf8Prefix(text) != text.size())
        return Refused(CookieRefusal::NotUtf8);
    return {std::string(text), CookieRefusal::None};
}

}  // namespace dp
