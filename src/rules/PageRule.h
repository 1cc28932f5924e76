#pragma once
// A page rule: one way of reading the marketplace, written as data (a JSON
// file) rather than as code. It says how to ask for a search page, how to read
// the items out of the answer, what marks a login, a verification or a
// refusal, how the three lookups find a delisting time, the limits its
// patterns run under, and its own test cases: saved answers with what each
// must read. The format is described in docs/rules.md.
//
// A rule is immutable once read and shared between threads; nothing in it is
// ever run as code.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dp {

struct RuleDefinition;  // rules/RuleDefinition.h: what the rule says, field by field

// The largest rule file read; a longer text is refused before it is parsed.
inline constexpr size_t kMaxRuleBytes = 256u << 10;

class PageRule {
  public:
    explicit PageRule(std::shared_ptr<const RuleDefinition> definition);

    // Its name ("classic", "h5api"): letters, digits, "-" and "_", at most 32.
    const std::string& Name() const;
    // The date of its version, "YYYY-MM-DD"; a later date is a newer version.
    const std::string& Date() const;
    // "classic 2026-12-14", as the window and --version show it.
    std::string Label() const;
    const RuleDefinition& Definition() const { return *m_definition; }

  private:
    std::shared_ptr<const RuleDefinition> m_definition;
};

// A rule read from its JSON text, or the one-line reason it was refused
// (UTF-8, names the field): a text over kMaxRuleBytes, malformed JSON, a
// missing or mistyped field, a pattern the engine refuses, a limit beyond
// what the program allows.
struct RuleParse {
    std::shared_ptr<const PageRule> rule;  // null when refused
    std::string error;                     // "" when read
};
RuleParse ParseRule(std::string_view jsonText);

// One of the rule's own test cases as it ran.
struct RuleCaseResult {
    std::string name;  // the case's name in the rule file
    bool passed = false;
    std::string difference;  // UTF-8, "" when passed: what was read against what was expected
};

// Runs every test case of the rule on its saved answer, with the rule's own
// limits. Offline: nothing is fetched.
std::vector<RuleCaseResult> RunRuleCases(const PageRule& rule);
// True when there is at least one case and every case passed.
bool AllCasesPassed(const std::vector<RuleCaseResult>& results);

}  // namespace dp
