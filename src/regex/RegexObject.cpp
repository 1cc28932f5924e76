#include "regex/RegexObject.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "regex/CompiledPattern.h"
#include "text/Utf8.h"

namespace dp {

struct RegexObject::State {
    std::string pattern;  // as written for the last Search (quotes restored)
    std::shared_ptr<const CompiledPattern> compiled;  // null before a Search or when refused
    std::string subject;                              // well-formed UTF-8, as matched
    size_t stride = 0;                                // offsets per match: 2 * (groups + 1)
    std::vector<PCRE2_SIZE> offsets;                  // UTF-8 offsets of every match and group
    int matchCount = 0;
    // Lower budgets than the engine's own (SetLimits), for patterns of a page rule.
    uint32_t matchLimit = 0;
    uint32_t depthLimit = 0;
};

namespace {

// Every engine call gets these budgets. A real search of the system's
// patterns on a page of a few hundred kilobytes stays far below them; a
// pattern driven into runaway backtracking hits them within milliseconds and
// the search ends there, keeping the matches found before.
// Depth and memory bound the interpreter, which runs where JIT is not
// available, as the largest JIT stack (below) bounds the JIT.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 1'000'000;
constexpr uint32_t kHeapLimitKib = 64 * 1024;
constexpr size_t kLargeJitStack = 64 * 1024 * 1024;

// Only read once made, so every thread may pass it.
pcre2_match_context* LimitsContext() {
    static pcre2_match_context* const context = [] {
        pcre2_match_context* c = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(c, kMatchLimit);
        pcre2_set_depth_limit(c, kDepthLimit);
        pcre2_set_heap_limit(c, kHeapLimitKib);
        return c;
    }();
    return context;
}

std::string_view CutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

const std::string& QuoteMarker() {
    static const std::string marker = "#引号";
    return marker;
}

// "#" is never part of a longer UTF-8 character, so a plain byte search
// cannot start inside one.
std::string RestoreQuotes(std::string_view pattern) {
    const std::string& marker = QuoteMarker();
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0;;) {
        const size_t found = pattern.find(marker, i);
        out.append(pattern.substr(i, found - i));
        if (found == std::string_view::npos)
            break;
        out += '"';
        i = found + marker.size();
    }
    return out;
}

size_t Utf8Length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    return 4;
}

int RunMatch(const CompiledPattern& compiled, const std::string& subject, size_t start,
             pcre2_match_data* matchData, pcre2_match_context* limits) {
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    int rc = pcre2_match(compiled.code, text, subject.size(), start, PCRE2_NO_UTF_CHECK, matchData,
                         limits);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // Deeper than the default 32 KiB JIT stack: once more with a large one.
        pcre2_match_context* context = pcre2_match_context_copy(limits);
        pcre2_jit_stack* stack = pcre2_jit_stack_create(256 * 1024, kLargeJitStack, nullptr);
        if (context != nullptr && stack != nullptr) {
            pcre2_jit_stack_assign(context, nullptr, stack);
            rc = pcre2_match(compiled.code, text, subject.size(), start, PCRE2_NO_UTF_CHECK,
                             matchData, context);
        }
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
    return rc;
}

// All matches from left to right (only the first unless global). After an
// empty match the next search starts one character further on.
void CollectMatches(RegexObject::State& s, bool global) {
    const CompiledPattern& compiled = *s.compiled;
    s.stride = 2 * (compiled.groupCount + 1);
    pcre2_match_data* matchData = pcre2_match_data_create(compiled.groupCount + 1, nullptr);
    if (matchData == nullptr)
        return;
    pcre2_match_context* own = nullptr;
    const bool lowerMatch = s.matchLimit != 0 && s.matchLimit < kMatchLimit;
    const bool lowerDepth = s.depthLimit != 0 && s.depthLimit < kDepthLimit;
    if (lowerMatch || lowerDepth) {
        own = pcre2_match_context_copy(LimitsContext());
        if (own != nullptr && lowerMatch)
            pcre2_set_match_limit(own, s.matchLimit);
        if (own != nullptr && lowerDepth)
            pcre2_set_depth_limit(own, s.depthLimit);
    }
    pcre2_match_context* limits = own != nullptr ? own : LimitsContext();
    for (size_t start = 0; start <= s.subject.size();) {
        // Any failure ends the search: no further match, or a runaway cut short.
        if (RunMatch(compiled, s.subject, start, matchData, limits) <= 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData);
        const size_t first = s.offsets.size();
        s.offsets.insert(s.offsets.end(), ovector, ovector + s.stride);
        if (compiled.anyPrefix)
            s.offsets[first] = start;
        ++s.matchCount;
        if (!global)
            break;
        const size_t begin = s.offsets[first];
        const size_t end = ovector[1];
        start = end > begin ? end
                : end < s.subject.size()
                    ? end + Utf8Length(static_cast<unsigned char>(s.subject[end]))
                    : end + 1;
    }
    pcre2_match_context_free(own);
    pcre2_match_data_free(matchData);
}

// The matched form of a group: nullptr when the match or group does not exist
// or the group took no part.
const PCRE2_SIZE* Span(const RegexObject::State& s, int matchIndex, int group) {
    if (matchIndex < 1 || matchIndex > s.matchCount || group < 0 ||
        static_cast<size_t>(group) >= s.stride / 2) {
        return nullptr;
    }
    const PCRE2_SIZE* span = &s.offsets[(matchIndex - 1) * s.stride + 2 * group];
    return span[0] == PCRE2_UNSET ? nullptr : span;
}

std::string SpanText(const RegexObject::State& s, int matchIndex, int group, int* position) {
    const PCRE2_SIZE* span = Span(s, matchIndex, group);
    if (span == nullptr) {
        if (position != nullptr)
            *position = -2;
        return "";
    }
    if (position != nullptr)
        *position = static_cast<int>(span[0]);
    return s.subject.substr(span[0], span[1] - span[0]);
}

std::string_view SpanView(const RegexObject::State& s, int matchIndex, int group) {
    const PCRE2_SIZE* span = Span(s, matchIndex, group);
    if (span == nullptr)
        return {};
    return std::string_view(s.subject).substr(span[0], span[1] - span[0]);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The replacement codes of the VBScript engine: $$, $&, $` (before the match),
// $' (after it) and $1 to $99; anything else stays as written.
void AppendReplacement(std::string& out, std::string_view replacement, const RegexObject::State& s,
                       int matchIndex) {
    const int groups = static_cast<int>(s.stride / 2) - 1;
    const PCRE2_SIZE* whole = Span(s, matchIndex, 0);
    for (size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        const char next = i + 1 < replacement.size() ? replacement[i + 1] : '\0';
        if (c != '$') {
            out += c;
        } else if (next == '$') {
            out += '$';
            ++i;
        } else if (next == '&') {
            out += SpanView(s, matchIndex, 0);
            ++i;
        } else if (next == '`') {
            out.append(s.subject, 0, whole[0]);
            ++i;
        } else if (next == '\'') {
            out.append(s.subject, whole[1]);
            ++i;
        } else if (IsDigit(next)) {
            const int one = next - '0';
            const bool twoDigits = i + 2 < replacement.size() && IsDigit(replacement[i + 2]);
            const int two = twoDigits ? one * 10 + (replacement[i + 2] - '0') : 0;
            if (two >= 1 && two <= groups) {
                out += SpanView(s, matchIndex, two);
                i += 2;
            } else if (one >= 1 && one <= groups) {
                out += SpanView(s, matchIndex, one);
                ++i;
            } else {
                out += c;
            }
        } else {
            out += c;
        }
    }
}

}  // namespace

RegexObject::RegexObject() : m_state(std::make_shared<State>()) {}
RegexObject::~RegexObject() = default;
RegexObject::RegexObject(const RegexObject&) = default;
RegexObject& RegexObject::operator=(const RegexObject&) = default;

bool RegexObject::Search(const std::string& pattern, const std::string& subject, bool caseSensitive,
                         bool multiline, bool global, bool quoteEscape) {
    State& s = *m_state;
    const uint32_t matchLimit = s.matchLimit;
    const uint32_t depthLimit = s.depthLimit;
    s = State{};
    s.matchLimit = matchLimit;
    s.depthLimit = depthLimit;
    s.pattern = quoteEscape ? RestoreQuotes(CutAtNul(pattern)) : std::string(CutAtNul(pattern));
    s.compiled = CompilePattern(WellFormedUtf8(s.pattern), !caseSensitive, multiline);
    if (s.compiled == nullptr)
        return false;
    // The engine trusts the subject to be UTF-8 (no check of its own).
    const std::string_view text = CutAtNul(subject);
    s.subject = ValidUtf8Prefix(text) == text.size() ? std::string(text) : WellFormedUtf8(text);
    CollectMatches(s, global);
    return true;
}

void RegexObject::SetLimits(uint32_t matchLimit, uint32_t depthLimit) {
    m_state->matchLimit = matchLimit;
    m_state->depthLimit = depthLimit;
}

std::string RegexObject::GetPattern() const {
    return m_state->pattern;
}

std::string RegexObject::ReplaceMatches(const std::string& replacement) const {
    const State& s = *m_state;
    if (s.compiled == nullptr)
        return "";
    const std::string_view utf8Replacement = CutAtNul(replacement);
    std::string out;
    out.reserve(s.subject.size());
    size_t copied = 0;
    for (int i = 1; i <= s.matchCount; ++i) {
        const PCRE2_SIZE* whole = Span(s, i, 0);
        out.append(s.subject, copied, whole[0] - copied);
        AppendReplacement(out, utf8Replacement, s, i);
        copied = whole[1];
    }
    out.append(s.subject, copied);
    return out;
}

int RegexObject::MatchCount() const {
    return m_state->matchCount;
}

std::string RegexObject::MatchText(int matchIndex, int* position) const {
    return SpanText(*m_state, matchIndex, 0, position);
}

std::string RegexObject::SubMatchText(int matchIndex, int subMatchIndex, int* position) const {
    if (subMatchIndex < 1) {
        if (position != nullptr)
            *position = -2;
        return "";
    }
    return SpanText(*m_state, matchIndex, subMatchIndex, position);
}

int RegexObject::SubMatchCount() const {
    const State& s = *m_state;
    return s.matchCount > 0 ? static_cast<int>(s.stride / 2) - 1 : 0;
}

}  // namespace dp
