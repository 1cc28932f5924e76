/*
 * Lays out one help option. The name is indented two spaces and padded to column 25. The
 * description is then cut into pieces that are never broken and filled in up to column 80 by
 * display width. A lead byte of 0x80 or more starts a character counted as two columns wide. Each
 * continuation line starts again at column 25.
 */
#include "cli/HelpEntry.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace dp::cli {

namespace {

constexpr size_t kIndent = 25;
constexpr size_t kWidth = 80;

// A piece that is never broken: the text between two break opportunities.
struct Piece {
    std::string text;
    // Display columns: one for each ASCII character, two for each other character.
    size_t width = 0;
    bool spaceBefore = false;
};

bool OneOf(std::string_view character, std::initializer_list<std::string_view> set) {
    return std::find(set.begin(), set.end(), character) != set.end();
}

// Walks the UTF-8 text one character at a time, where a character is a lead byte plus its 10xxxxxx
// continuation bytes. For example, "每周（北京时间）" becomes 每, 周, （北, 京, 时, 间）: a closing mark joins the
// piece before it, and an opening mark joins the piece after it.
std::vector<Piece> Pieces(const std::string& description) {
    static const std::initializer_list<std::string_view> kClosing = {"，", "。", "；", "：",
                                                                     "、", "）", "”"};
    static const std::initializer_list<std::string_view> kOpening = {"（", "“"};
    std::vector<Piece> pieces;
    Piece current;
    bool open = false;
    bool spaceBefore = false;
    bool previousWide = false;
    bool previousOpening = false;
    int bracketDepth = 0;
    auto flush = [&] {
        if (open)
            pieces.push_back(std::move(current));
        current = {};
        open = false;
    };
    for (size_t at = 0; at < description.size();) {
        if (description[at] == ' ') {
            flush();
            spaceBefore = true;
            previousWide = false;
            ++at;
            continue;
        }
        size_t end = at + 1;
        while (end < description.size() &&
               (static_cast<unsigned char>(description[end]) & 0xC0) == 0x80)
            ++end;
        const std::string_view character(description.data() + at, end - at);
        const bool wide = static_cast<unsigned char>(description[at]) >= 0x80;
        // Breaks between two wide characters only outside <...> or ‹...›. A narrow character next
        // to a wide one never starts a new piece.
        if (open && bracketDepth == 0 && previousWide && wide && !previousOpening &&
            !OneOf(character, kClosing))
            flush();
        if (!open) {
            current.spaceBefore = spaceBefore;
            spaceBefore = false;
            open = true;
        }
        current.text.append(character);
        current.width += wide ? 2 : 1;
        if (OneOf(character, {"<", "‹"}))
            ++bracketDepth;
        else if (OneOf(character, {">", "›"}) && bracketDepth > 0)
            --bracketDepth;
        previousWide = wide;
        previousOpening = OneOf(character, kOpening);
        at = end;
    }
    flush();
    return pieces;
}

}  // namespace

std::string HelpEntry(const std::string& name, const std::string& description) {
    std::string text = "  " + name;
    // A name of 23 or more characters (25 with the indent) leaves no room before column 25, so the
    // description starts on the next line. A shorter name is padded: an 18-character name gets 5
    // spaces.
    text += text.size() + 1 > kIndent ? "\n" + std::string(kIndent, ' ')
                                      : std::string(kIndent - text.size(), ' ');
    size_t column = kIndent;
    for (const Piece& piece : Pieces(description)) {
        const size_t gap = piece.spaceBefore && column > kIndent ? 1 : 0;
        // A line wraps only once it already holds a piece, so a piece wider than 55 columns still
        // goes alone on its line and runs past column 80. The space before a wrapped piece is
        // dropped.
        if (column > kIndent && column + gap + piece.width > kWidth) {
            text += "\n" + std::string(kIndent, ' ');
            column = kIndent;
        } else if (gap) {
            text += ' ';
            ++column;
        }
        text += piece.text;
        column += piece.width;
    }
    return text + "\n";
}

}  // namespace dp::cli
