#include "regex/CompiledPattern.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "regex/PatternTranslation.h"

namespace dp {
namespace {

constexpr size_t kCacheSize = 16;

struct CacheEntry {
    std::string pcre;
    uint32_t options;
    std::shared_ptr<const CompiledPattern> compiled;
};

struct PatternCache {
    std::mutex mutex;
    std::vector<CacheEntry> entries;  // most recently used last
};

PatternCache& Cache() {
    // Never destroyed: page threads may still search while the program exits.
    static PatternCache* const cache = new PatternCache;
    return *cache;
}

pcre2_compile_context* CompileContext() {
    static pcre2_compile_context* const context = [] {
        pcre2_compile_context* c = pcre2_compile_context_create(nullptr);
        pcre2_set_newline(c, PCRE2_NEWLINE_LF);  // "." stops at a line feed only
        return c;
    }();
    return context;
}

std::shared_ptr<const CompiledPattern> Compile(const std::string& pcre, uint32_t options,
                                               bool anyPrefix) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pcre.data()), pcre.size(),
                                     options, &error, &errorOffset, CompileContext());
    if (code == nullptr)
        return nullptr;
    auto compiled = std::make_shared<CompiledPattern>();
    compiled->code = code;
    compiled->anyPrefix = anyPrefix;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->groupCount);
    // Without JIT the interpreter runs the same pattern, only slower.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return compiled;
}

}  // namespace

CompiledPattern::~CompiledPattern() {
    pcre2_code_free(code);
}

std::shared_ptr<const CompiledPattern> CompilePattern(std::string_view utf8Pattern, bool ignoreCase,
                                                      bool multiline) {
    const TranslatedPattern translated = TranslatePattern(utf8Pattern, multiline);
    // The VBScript rules: \d \s \w \b stay ASCII (no PCRE2_UCP), "$" without
    // multi-line mode only at the very end, "^" in multi-line mode also after
    // a final line feed, "[]" matches nothing and "[^]" anything, and a
    // reference to a group that took no part matches the empty text.
    uint32_t options = PCRE2_UTF | PCRE2_NO_UTF_CHECK | PCRE2_ALT_BSUX | PCRE2_ALLOW_EMPTY_CLASS |
                       PCRE2_MATCH_UNSET_BACKREF | PCRE2_NEVER_BACKSLASH_C | PCRE2_DOLLAR_ENDONLY;
    if (ignoreCase)
        options |= PCRE2_CASELESS;
    if (multiline)
        options |= PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;

    PatternCache& cache = Cache();
    auto findCached = [&] {
        auto it =
            std::find_if(cache.entries.begin(), cache.entries.end(), [&](const CacheEntry& e) {
                return e.options == options && e.compiled->anyPrefix == translated.anyPrefix &&
                       e.pcre == translated.pcre;
            });
        if (it == cache.entries.end())
            return std::shared_ptr<const CompiledPattern>();
        std::rotate(it, it + 1, cache.entries.end());
        return cache.entries.back().compiled;
    };
    {
        std::lock_guard lock(cache.mutex);
        if (auto cached = findCached())
            return cached;
    }
    // Compiled outside the lock, so other threads' searches never wait for it.
    std::shared_ptr<const CompiledPattern> compiled =
        Compile(translated.pcre, options, translated.anyPrefix);
    if (compiled == nullptr)
        return nullptr;
    std::lock_guard lock(cache.mutex);
    if (auto cached = findCached())
        return cached;  // another thread was quicker
    if (cache.entries.size() == kCacheSize)
        cache.entries.erase(cache.entries.begin());
    cache.entries.push_back({translated.pcre, options, compiled});
    return compiled;
}

}  // namespace dp
