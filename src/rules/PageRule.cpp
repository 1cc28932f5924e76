/*
 * Wraps a shared, read-only RuleDefinition and checks it against its own test cases without
 * fetching anything. RunRuleCases walks the cases in file order. Each lookup case goes to
 * FindLookupText with the lookup of its source. Each search case goes to ReadSearchAnswer with a
 * PageAnswer rebuilt from the saved status, address and text. Every check yields a text
 * difference, an empty one marks the case passed, and AllCasesPassed folds the results.
 */
#include "rules/PageRule.h"

#include "rules/LookupFinding.h"
#include "rules/RuleDefinition.h"
#include "rules/RuleNames.h"
#include "rules/SearchReading.h"

namespace dp {

PageRule::PageRule(std::shared_ptr<const RuleDefinition> definition)
    : m_definition(std::move(definition)) {}

const std::string& PageRule::Name() const {
    return m_definition->name;
}

const std::string& PageRule::Date() const {
    return m_definition->date;
}

std::string PageRule::Label() const {
    return m_definition->name + " " + m_definition->date;
}

namespace {

// Expected against read, field by field, UTF-8.
std::string ItemDifference(size_t index, const RuleItem& expected, const RuleItem& read) {
    std::string out;
    // Every differing field of this one item is listed, joined by "; ", with a 1-based item
    // number: index 2 with only the price off gives item 3 price: expected "12.50", read "12.5".
    for (size_t f = 0; f < expected.size(); ++f) {
        if (expected[f] == read[f])
            continue;
        if (!out.empty())
            out += "; ";
        out += "item " + std::to_string(index + 1) + " " + kItemFieldNames[f] + ": expected \"" +
               expected[f] + "\", read \"" + read[f] + "\"";
    }
    return out;
}

std::string SearchDifference(const RuleDefinition& rule, const RuleCase& c) {
    PageAnswer answer;
    answer.status = c.status;
    answer.finalUrl = c.finalUrl;
    answer.page = c.answer;
    const SearchReading reading = ReadSearchAnswer(rule, answer, c.sort);
    // A token refusal fails the case even when the outcome read matches, since a case has no way
    // to expect one.
    if (reading.outcome != c.outcome || reading.tokenRejected != false) {
        return std::string("expected ") + OutcomeName(c.outcome) + ", read " +
               (reading.tokenRejected ? "a token refusal" : OutcomeName(reading.outcome));
    }
    // Only a Normal outcome is compared item by item; any other expected outcome passes on the
    // outcome alone.
    if (c.outcome != PageOutcome::Normal)
        return {};
    if (reading.items.size() != c.items.size()) {
        return "expected " + std::to_string(c.items.size()) + " items, read " +
               std::to_string(reading.items.size());
    }
    // Only the first item that differs is reported.
    for (size_t i = 0; i < c.items.size(); ++i) {
        std::string difference = ItemDifference(i, c.items[i], reading.items[i]);
        if (!difference.empty())
            return difference;
    }
    return {};
}

std::string LookupDifference(const RuleDefinition& rule, const RuleCase& c) {
    // The case's source indexes the rule's lookups; an expected time of "" asks that nothing be
    // found.
    const std::string found =
        FindLookupText(rule.lookups[static_cast<size_t>(c.source)], rule.limits, c.answer);
    if (found == c.time)
        return {};
    return "expected \"" + c.time + "\", read \"" + found + "\"";
}

}  // namespace

std::vector<RuleCaseResult> RunRuleCases(const PageRule& rule) {
    std::vector<RuleCaseResult> results;
    const RuleDefinition& definition = rule.Definition();
    for (const RuleCase& c : definition.cases) {
        RuleCaseResult result;
        result.name = c.name;
        result.difference =
            c.lookup ? LookupDifference(definition, c) : SearchDifference(definition, c);
        result.passed = result.difference.empty();
        results.push_back(std::move(result));
    }
    return results;
}

bool AllCasesPassed(const std::vector<RuleCaseResult>& results) {
    // An empty result list counts as not passed, so a rule whose cases never ran cannot pass.
    if (results.empty())
        return false;
    for (const RuleCaseResult& r : results) {
        if (!r.passed)
            return false;
    }
    return true;
}

}  // namespace dp
