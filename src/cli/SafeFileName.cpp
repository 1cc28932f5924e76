#include "cli/SafeFileName.h"

#include <set>

#include "text/Text.h"
#include "text/Utf8.h"

namespace dp::cli {

namespace {

bool Refused(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;  // control characters, C1 included
    switch (c) {
        case U'/':
        case U'\\':
        case U'<':
        case U'>':
        case U':':
        case U'"':
        case U'|':
        case U'?':
        case U'*':
        case U'\u2028':  // line and paragraph separators end a line in many tools
        case U'\u2029':
        case U'\uFEFF':  // a byte-order mark inside a name only confuses
            return true;
        default:
            return false;
    }
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9, also followed by an extension.
bool WindowsDeviceName(const std::string& stem) {
    const std::string lower = AsciiLower(stem.substr(0, stem.find('.')));
    if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul")
        return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
           lower[3] >= '1' && lower[3] <= '9';
}

// Decodes leniently: a byte that is not part of well-formed UTF-8 becomes
// U+FFFD, which Refused() does not refuse but the caller replaces.
std::u32string Lenient(const std::string& text) {
    std::u32string out;
    size_t i = 0;
    while (i < text.size()) {
        bool decoded = false;
        for (size_t length = 1; length <= 4 && i + length <= text.size(); ++length) {
            const auto one = DecodeUtf8(std::string_view(text).substr(i, length));
            if (one && one->size() == 1) {
                out += *one;
                i += length;
                decoded = true;
                break;
            }
        }
        if (!decoded) {
            out += U'\uFFFD';
            ++i;
        }
    }
    return out;
}

bool Trimmed(char32_t c) {
    return c == U' ' || c == U'.' || c == U'\u3000';
}

}  // namespace

std::string SafeFileStem(const std::string& keyword) {
    std::u32string text = Lenient(keyword);
    for (char32_t& c : text) {
        if (Refused(c) || c == U'\uFFFD')
            c = U'_';
    }
    size_t first = 0;
    while (first < text.size() && Trimmed(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && Trimmed(text[last - 1]))
        --last;
    std::string stem;
    for (size_t i = first; i < last; ++i) {
        std::string one;
        AppendUtf8(one, text[i]);
        if (stem.size() + one.size() > kMaxStemBytes)
            break;  // whole characters only
        stem += one;
    }
    // Cutting may leave a trailing space or dot again.
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.pop_back();
    if (stem.empty())
        return "keyword";
    if (WindowsDeviceName(stem)) {
        stem.insert(0, "_");
        // The mark counts against the length too: whole characters go.
        while (stem.size() > kMaxStemBytes) {
            while (static_cast<unsigned char>(stem.back()) >> 6 == 0b10)
                stem.pop_back();
            stem.pop_back();
        }
        while (stem.back() == ' ' || stem.back() == '.')
            stem.pop_back();
    }
    return stem;
}

std::vector<std::string> DistinctFileStems(const std::vector<std::string>& keywords,
                                           const std::vector<std::string>& reserved) {
    std::vector<std::string> bases;
    bases.reserve(keywords.size());
    for (const std::string& keyword : keywords)
        bases.push_back(SafeFileStem(keyword));
    // Every keyword's own name is kept for it first, so that a suffixed name
    // never takes the natural name of a later keyword.
    std::set<std::string> natural;
    for (const std::string& base : bases)
        natural.insert(AsciiLower(base));
    std::set<std::string> taken;
    for (const std::string& name : reserved)
        taken.insert(AsciiLower(name));
    std::vector<std::string> stems;
    stems.reserve(bases.size());
    for (const std::string& base : bases) {
        std::string stem = base;
        for (int n = 2;
             taken.count(AsciiLower(stem)) > 0 || (n > 2 && natural.count(AsciiLower(stem)) > 0);
             ++n) {
            stem = base + "-" + std::to_string(n);
        }
        taken.insert(AsciiLower(stem));
        stems.push_back(stem);
    }
    return stems;
}

}  // namespace dp::cli
