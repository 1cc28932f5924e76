/*
 * Hands out the item patterns and item list markup of the built-in classic rule, whichever rule is
 * active; that rule is fetched once, on first use, and held in a static.
 */
#include "collect/ItemPatterns.h"

#include "rules/RuleBook.h"
#include "rules/RuleDefinition.h"

namespace dp {

namespace {

const RuleDefinition& Classic() {
    static const std::shared_ptr<const PageRule> rule = BuiltInRule("classic");
    return rule->Definition();
}

}  // namespace

const std::string& PaymentsPattern() {
    return Classic().answer.patterns[0];
}

const std::string& ReceiptsPattern() {
    return Classic().answer.patterns[1];
}

const std::vector<std::string>& ItemListMarkup() {
    static const std::vector<std::string> pieces = [] {
        std::vector<std::string> out;
        for (const PageMarker& m : Classic().markers) {
            // Only the text of markers whose outcome is a normal page counts as item list markup.
            if (m.outcome == PageOutcome::Normal)
                out.push_back(m.text);
        }
        return out;
    }();
    return pieces;
}

const std::string& ItemPattern(int sort) {
    return sort == 1 ? PaymentsPattern() : ReceiptsPattern();
}

}  // namespace dp
