#pragma once
// The system's regular-expression object (PCRE2 with JIT underneath). Texts in
// and out are UTF-8; matching runs on the Unicode characters of the subject.
// Copies share the pattern, the matches and the subject of the last Search.
#include <cstdint>
#include <memory>
#include <string>

namespace dp {

class RegexObject {
  public:
    RegexObject();
    ~RegexObject();
    RegexObject(const RegexObject&);             // shares the state
    RegexObject& operator=(const RegexObject&);  // shares the state

    // True when the matching ran (also with no match); false for a pattern
    // the engine refuses. ignore case = !caseSensitive; "." never crosses a
    // line feed; a match that runs away ends as "no match".
    bool Search(const std::string& pattern, const std::string& subject, bool caseSensitive = false,
                bool multiline = true, bool global = true, bool quoteEscape = false);
    // Budgets for the searches that follow, below the engine's own (10 000 000
    // steps, depth 1 000 000): a page rule's limits. 0 keeps the engine's.
    void SetLimits(uint32_t matchLimit, uint32_t depthLimit);
    std::string GetPattern() const;
    std::string ReplaceMatches(const std::string& replacement) const;
    int MatchCount() const;
    // 1-based indexes; "" for a match or group that does not exist or took no
    // part. position, when given, receives the 0-based byte offset (or -2).
    std::string MatchText(int matchIndex, int* position = nullptr) const;
    std::string SubMatchText(int matchIndex, int subMatchIndex, int* position = nullptr) const;
    int SubMatchCount() const;

    struct State;

  private:
    std::shared_ptr<State> m_state;
};

}  // namespace dp
