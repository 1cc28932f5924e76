#pragma once
// Turns a pattern in the VBScript (ECMAScript 3) syntax into the PCRE2 syntax
// with the same meaning, for the options that RegexObject compiles with.
#include <string>
#include <string_view>

namespace dp {

struct TranslatedPattern {
    std::string pcre;  // UTF-8 PCRE2 pattern
    // The pattern began with a lazy repeat of a class that holds every
    // character ("[\S\s]*?") and pcre holds only what followed it. A match of
    // the whole pattern from a start offset then spans from that offset to the
    // end of the first match of the rest, with the rest's groups.
    bool anyPrefix = false;
};

TranslatedPattern TranslatePattern(std::string_view utf8Pattern, bool multiline);

}  // namespace dp
