#pragma once
// Compiled PCRE2 patterns (JIT where the machine allows it), kept in a small
// per-process cache: a page job searches the same pattern many times.
#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace dp {

struct CompiledPattern {
    CompiledPattern() = default;
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern();

    pcre2_code* code = nullptr;
    bool anyPrefix = false;  // see TranslatedPattern
    uint32_t groupCount = 0;
};

// nullptr for a pattern that the engine refuses. utf8Pattern is in the
// VBScript syntax.
std::shared_ptr<const CompiledPattern> CompilePattern(std::string_view utf8Pattern, bool ignoreCase,
                                                      bool multiline);

}  // namespace dp
