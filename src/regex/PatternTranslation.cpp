#include "regex/PatternTranslation.h"

#include <array>

namespace dp {
namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Escapes that mean something in the VBScript syntax; any other escaped
// letter stands for the letter itself (PCRE2 would read \h, \v, \A, \Q, \K ...
// as something else, or refuse them).
bool IsKnownLetterEscape(char c, bool inClass) {
    static constexpr std::string_view kOutside = "bBdDwWsSfnrtvcxu";
    static constexpr std::string_view kInside = "bdDwWsSfnrtvcxu";
    return (inClass ? kInside : kOutside).find(c) != std::string_view::npos;
}

// Classes that hold every character, as page patterns write them.
constexpr std::array<std::string_view, 9> kAnyLazyPrefixes = {
    "[\\S\\s]*?", "[\\s\\S]*?", "[\\S|\\s]*?", "[\\s|\\S]*?", "[\\d\\D]*?",
    "[\\D\\d]*?", "[\\w\\W]*?", "[\\W\\w]*?",  "[^]*?"};

// The rest may stand alone in place of "prefix + rest" only when the prefix
// binds to the whole pattern: no alternative at the top level, no quantifier
// right after the prefix and no backtracking verb.
bool RestStandsAlone(std::string_view rest) {
    if (!rest.empty() && (rest[0] == '*' || rest[0] == '+' || rest[0] == '?' || rest[0] == '{')) {
        return false;
    }
    int depth = 0;
    bool inClass = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '\\') {
            ++i;
        } else if (inClass) {
            if (c == ']')
                inClass = false;
        } else if (c == '[') {
            inClass = true;
            if (i + 1 < rest.size() && rest[i + 1] == '^')
                ++i;
            if (i + 1 < rest.size() && rest[i + 1] == ']')
                ++i;  // "[]" or "[^]"
            if (rest[i] == ']')
                inClass = false;
        } else if (c == '(') {
            if (i + 1 < rest.size() && rest[i + 1] == '*')
                return false;
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '|' && depth == 0) {
            return false;
        }
    }
    return true;
}

std::string TranslateBody(std::string_view js, bool multiline) {
    std::string out;
    out.reserve(js.size() + 16);
    bool inClass = false;
    for (size_t i = 0; i < js.size(); ++i) {
        const char c = js[i];
        if (c == '\\') {
            if (i + 1 == js.size()) {
                out += c;  // a pattern ending in a backslash stays invalid
                break;
            }
            const char next = js[++i];
            if (!IsAsciiLetter(next)) {
                out += c;
                out += next;
            } else if (!IsKnownLetterEscape(next, inClass)) {
                out += next;
            } else if (next == 'v') {
                out += "\\x0b";  // the vertical tab, not PCRE2's class of vertical spaces
            } else if (next == 'c' && !(i + 1 < js.size() && IsAsciiLetter(js[i + 1]))) {
                out += "\\\\c";  // "\c" without a letter is a backslash and a "c"
            } else {
                out += c;
                out += next;
            }
        } else if (inClass) {
            if (c == '[') {
                out += "\\[";  // never the start of a POSIX class such as [:alpha:]
            } else {
                out += c;
                if (c == ']')
                    inClass = false;
            }
        } else if (c == '[') {
            out += c;
            inClass = true;
            if (i + 1 < js.size() && js[i + 1] == '^')
                out += js[++i];
            if (i + 1 < js.size() && js[i + 1] == ']') {  // "[]" and "[^]"
                out += js[++i];
                inClass = false;
            }
        } else if (c == '^' && multiline) {
            out += "(?:^|(?<=\\r))";  // a carriage return also ends a line
        } else if (c == '$' && multiline) {
            out += "(?:$|(?=\\r))";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TranslatedPattern TranslatePattern(std::string_view utf8Pattern, bool multiline) {
    TranslatedPattern result;
    for (std::string_view prefix : kAnyLazyPrefixes) {
        if (utf8Pattern.starts_with(prefix) && RestStandsAlone(utf8Pattern.substr(prefix.size()))) {
            result.anyPrefix = true;
            utf8Pattern.remove_prefix(prefix.size());
            break;
        }
    }
    result.pcre = TranslateBody(utf8Pattern, multiline);
    return result;
}

}  // namespace dp
