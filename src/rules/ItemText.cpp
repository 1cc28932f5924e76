/*
 * Rewrites item texts from a JSON answer for display. CountOfForm reads leading digits, one
 * optional tenth and a following 万 into a whole count; PlainText copies UTF-8 bytes, dropping each
 * <…> tag and handing each &…; entity to EntityCharacter, which writes its character through
 * AppendUtf8.
 */
#include "rules/ItemText.h"

#include <cstdint>

namespace dp {

namespace {

constexpr std::string_view kTenThousand = "万";

// Encodes one code point as 1 to 4 UTF-8 bytes; 0, surrogates and values above U+10FFFF become
// U+FFFD. Example: 0xE9 gives the bytes C3 A9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character of an entity's name or number; false for one not known.
bool EntityCharacter(std::string_view name, std::string& out) {
    static constexpr struct {
        std::string_view name;
        uint32_t character;
    } kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                  {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    for (const auto& entity : kNamed) {
        if (name == entity.name) {
            // A no-break space is written as an ordinary space.
            AppendUtf8(out, entity.character == 0xA0 ? ' ' : entity.character);
            return true;
        }
    }
    // At most 9 bytes keeps the number small: 8 decimal or 7 hex digits fit in uint32_t, and
    // AppendUtf8 turns values beyond U+10FFFF into U+FFFD. Example: "#x41" gives "A".
    if (name.size() < 2 || name[0] != '#' || name.size() > 9)
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    uint32_t value = 0;
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty())
        return false;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
    }
    AppendUtf8(out, value);
    return true;
}

}  // namespace

std::string CountOfForm(std::string_view text) {
    size_t end = 0;
    uint64_t whole = 0;
    // At most 12 digits, so whole × 10000 stays far inside uint64_t.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end < 12)
        whole = whole * 10 + static_cast<uint64_t>(text[end++] - '0');
    if (end == 0)
        return std::string(text);
    uint64_t tenths = 0;
    bool fraction = false;
    if (end + 1 < text.size() && text[end] == '.' && text[end + 1] >= '0' && text[end + 1] <= '9') {
        fraction = true;
        tenths = static_cast<uint64_t>(text[end + 1] - '0');
        end += 2;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;  // finer than a tenth of 万 the marketplace never writes
    }
    const std::string_view rest = text.substr(end);
    // Example "1.5万+": whole 1, tenths 5, 10000 + 5000 = 15000. Without 万 the number comes back
    // with at most one decimal: "3.25人" gives "3.2".
    if (rest.starts_with(kTenThousand))
        return std::to_string(whole * 10000 + tenths * 1000);
    return std::to_string(whole) + (fraction ? "." + std::to_string(tenths) : "");
}

std::string PlainText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        // A "<" with no ">" after it is kept as text.
        if (c == '<') {
            const size_t close = utf8.find('>', i);
            if (close != std::string_view::npos) {
                i = close;
                continue;
            }
        } else if (c == '&') {
            const size_t semicolon = utf8.find(';', i);
            // The name must end within 10 bytes; an unknown or malformed entity keeps its "&", and
            // the bytes after it are copied as they are.
            if (semicolon != std::string_view::npos && semicolon - i <= 10 &&
                EntityCharacter(utf8.substr(i + 1, semicolon - i - 1), out)) {
                i = semicolon;
                continue;
            }
        }
        out += c;
    }
    return out;
}

}  // namespace dp
