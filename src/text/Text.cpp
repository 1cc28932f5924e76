/*
 * Gives text routines over UTF-8 with 1-based byte positions and byte counts. Find, Replace and
 * Split search through CharacterSearch, which walks the text character by character so no match
 * starts inside a multi-byte character. Case-blind search folds only ASCII letters and so keeps
 * every byte offset, letting a position found in the folded copy hold in the original. Trim and
 * RemoveAllSpaces count the ASCII space and the ideographic space as spaces.
 */
#include "text/Text.h"

#include <algorithm>

#include "text/Utf8.h"

namespace dp {
namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// length is the size of the character at i, so tabs and newlines are never spaces here.
bool IsSpaceAt(std::string_view text, size_t i, size_t length) {
    if (length == 1)
        return text[i] == ' ';
    return text.substr(i, length) == kIdeographicSpace;
}

// ASCII letters folded to lower case; the bytes of other characters stay as
// they are, so no character changes identity.
std::string FoldAsciiCase(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size();) {
        const size_t length = Utf8CharLength(out, i);
        // Adding 32 turns 'A' (65) into 'a' (97); bytes inside longer characters are stepped over,
        // never tested.
        if (length == 1 && out[i] >= 'A' && out[i] <= 'Z')
            out[i] = static_cast<char>(out[i] + 32);
        i += length;
    }
    return out;
}

// Finds needle at a character start at or after byte index from; walks the
// text by characters so that a match inside a character is skipped.
class CharacterSearch {
  public:
    CharacterSearch(std::string_view text, std::string_view needle)
        : m_text(text), m_needle(needle) {}

    // 0-based index of the next match at or after from, or npos.
    size_t Next(size_t from) {
        while (from <= m_text.size()) {
            const size_t hit = m_text.find(m_needle, from);
            if (hit == std::string_view::npos)
                return hit;
            // m_cursor never moves back, so all searches together walk the text once; a from
            // before it would skip the character starts behind it, and the callers only search
            // forward.
            while (m_cursor < hit)
                m_cursor += Utf8CharLength(m_text, m_cursor);
            if (m_cursor == hit)
                return hit;
            from = m_cursor;  // hit was inside a character; resume at the next character
        }
        return std::string_view::npos;
    }

  private:
    std::string_view m_text;
    std::string_view m_needle;
    size_t m_cursor = 0;
};

}  // namespace

std::string TextFromBytes(std::string_view bytes) {
    // find gives npos when there is no NUL, and min then keeps the whole text.
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

std::string PageText(std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    return bytes;
}

int TextColumns(std::string_view text) {
    int columns = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharLength(text, i);
        // Any multi-byte character counts as two columns: "a中" gives 3.
        columns += length > 1 ? 2 : 1;
        i += length;
    }
    return columns;
}

bool IsCharacterStart(std::string_view text, size_t index) {
    size_t i = 0;
    while (i < index && i < text.size())
        i += Utf8CharLength(text, i);
    // index == size counts as a start, and an index inside a character gives false because the
    // walk jumps past it.
    return i == index;
}

int Find(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
    // start and the result are 1-based; a start of 0 or below means the beginning, and -1 means no
    // match.
    const size_t from = start <= 0 ? 0 : static_cast<size_t>(start) - 1;
    if (from >= text.size())
        return -1;
    // An empty needle gives 1 for any start inside the text.
    if (needle.empty())
        return 1;
    std::string foldedText;
    std::string foldedNeedle;
    if (ignoreCase) {
        foldedText = FoldAsciiCase(text);
        foldedNeedle = FoldAsciiCase(needle);
        text = foldedText;
        needle = foldedNeedle;
    }
    const size_t hit = CharacterSearch(text, needle).Next(from);
    return hit == std::string_view::npos ? -1 : static_cast<int>(hit) + 1;
}

std::string Left(std::string_view text, int n) {
    if (n <= 0)
        return {};
    return std::string(text.substr(0, static_cast<size_t>(n)));
}

std::string Right(std::string_view text, int n) {
    if (n <= 0)
        return {};
    const size_t count = std::min(static_cast<size_t>(n), text.size());
    return std::string(text.substr(text.size() - count));
}

std::string Mid(std::string_view text, int position, int n) {
    // position is a 1-based byte; substr cuts a count past the end down to the rest.
    if (n <= 0 || position <= 0 || static_cast<size_t>(position) > text.size())
        return {};
    return std::string(text.substr(static_cast<size_t>(position) - 1, static_cast<size_t>(n)));
}

std::string Replace(std::string_view text, std::string_view search, std::string_view replacement,
                    int start, std::optional<int> count, bool ignoreCase) {
    const size_t from = start <= 0 ? 0 : static_cast<size_t>(start) - 1;
    if (text.empty() || search.empty() || from >= text.size())
        return std::string(text);
    // Without count every match is replaced: remaining stays at -1, is never decremented and never
    // reaches 0.
    int remaining = count.value_or(-1);
    if (count && remaining <= 0)
        return std::string(text);

    std::string foldedText;
    std::string foldedSearch;
    std::string_view haystack = text;
    std::string_view needle = search;
    if (ignoreCase) {
        foldedText = FoldAsciiCase(text);
        foldedSearch = FoldAsciiCase(search);
        haystack = foldedText;
        needle = foldedSearch;
    }
    CharacterSearch finder(haystack, needle);
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    size_t position = from;
    while (remaining != 0) {
        const size_t hit = finder.Next(position);
        if (hit == std::string_view::npos)
            break;
        // Bytes are copied from the original text, so unmatched parts keep their case even when
        // the folded copy is searched.
        out.append(text.substr(copied, hit - copied));
        out.append(replacement);
        // Matches do not overlap: replacing "aa" in "aaa" makes one replacement and keeps the last
        // "a".
        copied = position = hit + search.size();
        if (remaining > 0)
            --remaining;
    }
    out.append(text.substr(copied));
    return out;
}

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    // Empty text gives no pieces, and an empty separator gives the whole text as one.
    if (text.empty())
        return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    CharacterSearch finder(text, separator);
    size_t begin = 0;
    // A separator at the very end adds no empty piece, but one at the start does: "a,b," gives "a"
    // and "b", ",a" gives "" and "a".
    while (begin < text.size()) {
        const size_t hit = finder.Next(begin);
        if (hit == std::string_view::npos) {
            pieces.emplace_back(text.substr(begin));
            break;
        }
        pieces.emplace_back(text.substr(begin, hit - begin));
        begin = hit + separator.size();
    }
    return pieces;
}

std::string Trim(std::string_view text) {
    size_t first = text.size();
    size_t last = 0;  // one past the last byte that is no space
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharLength(text, i);
        if (!IsSpaceAt(text, i, length)) {
            first = std::min(first, i);
            last = i + length;
        }
        i += length;
    }
    // A text of spaces only leaves first at the size and last at 0, giving the empty text.
    if (first >= last)
        return {};
    return std::string(text.substr(first, last - first));
}

std::string RemoveAllSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8CharLength(text, i);
        if (!IsSpaceAt(text, i, length))
            out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace dp
