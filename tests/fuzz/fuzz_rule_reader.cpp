#include "FuzzInput.h"
#include "rules/PageRule.h"
#include "rules/RuleBook.h"
#include "rules/SearchReading.h"

// The rule reader on texts it does not control: any text is read or refused
// with one line; a rule that is read runs its own cases and reads a page
// with its patterns and limits, whatever they are. The first piece is the
// rule; the second a search answer for it, read as well by the built-in rules.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> pieces = dp::tests::Pieces(data, size, 2);
    const dp::RuleParse parse = dp::ParseRule(pieces[0]);
    DP_FUZZ_CHECK((parse.rule != nullptr) == parse.error.empty());
    DP_FUZZ_CHECK(parse.error.find('\n') == std::string::npos);
    dp::PageAnswer answer;
    answer.status = 200;
    answer.page = pieces[1];
    if (parse.rule) {
        DP_FUZZ_CHECK(pieces[0].size() <= dp::kMaxRuleBytes);
        const auto results = dp::RunRuleCases(*parse.rule);
        DP_FUZZ_CHECK(results.size() == parse.rule->Definition().cases.size());
        for (int sort : {1, 2}) {
            const dp::SearchReading reading =
                dp::ReadSearchAnswer(parse.rule->Definition(), answer, sort);
            DP_FUZZ_CHECK(reading.outcome == dp::PageOutcome::Normal || reading.items.empty());
        }
    }
    for (const auto& rule : dp::BuiltInRules()) {
        for (int sort : {1, 2}) {
            const dp::SearchReading reading = dp::ReadSearchAnswer(rule->Definition(), answer, sort);
            DP_FUZZ_CHECK(reading.outcome == dp::PageOutcome::Normal || reading.items.empty());
            DP_FUZZ_CHECK(reading.outcome != dp::PageOutcome::Normal || !reading.items.empty());
        }
    }
    return 0;
}
