/*
 * Walks the text with DecodeUtf8At. Each control code point or refused byte is written as an
 * escape; every other character is copied byte for byte. HasControlCharacter stops at the first
 * case VisibleText would escape.
 */
#include "text/VisibleText.h"

#include "text/Utf8.h"

namespace dp {

namespace {

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

void AppendEscaped(std::string& out, unsigned value) {
    static const char* const hex = "0123456789abcdef";
    // \n and \r get short forms. Any other value takes two hex digits, which is enough because
    // controls end at 0x9F and a refused byte is below 0x100: ESC gives \x1b and U+0085 gives
    // \x85.
    if (value == '\n') {
        out += "\\n";
    } else if (value == '\r') {
        out += "\\r";
    } else {
        out += "\\x";
        out += hex[(value >> 4) & 0x0F];
        out += hex[value & 0x0F];
    }
}

}  // namespace

std::string VisibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t start = i;
        const std::optional<char32_t> c = DecodeUtf8At(utf8, i);
        if (!c) {
            AppendEscaped(out, static_cast<unsigned char>(utf8[i]));
            ++i;
        } else if (IsControl(*c)) {
            AppendEscaped(out, static_cast<unsigned>(*c));
        } else {
            out.append(utf8.substr(start, i - start));
        }
    }
    return out;
}

bool HasControlCharacter(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const std::optional<char32_t> c = DecodeUtf8At(utf8, i);
        if (!c || IsControl(*c))
            return true;
    }
    return false;
}

}  // namespace dp
