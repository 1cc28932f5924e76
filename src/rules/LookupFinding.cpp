/*
 * Reads the delisting time out of a lookup answer by the rule's find kind: the text between two
 * markers, the first group of the first regex match under the rule's limits (case ignored by
 * Search's default), or the value at a JSON path inside a possibly JSONP body.
 */
#include "rules/LookupFinding.h"

#include "net/TextBetween.h"
#include "regex/RegexObject.h"
#include "rules/JsonAccess.h"

namespace dp {

std::string FindLookupText(const LookupRule& lookup, const RuleLimits& limits,
                           const std::string& answer) {
    switch (lookup.find.kind) {
        case FindKind::Between:
            return TextBetween(answer, lookup.find.first, lookup.find.second);
        case FindKind::Pattern: {
            RegexObject matcher;
            matcher.SetLimits(limits.matchLimit, limits.depthLimit);
            matcher.Search(lookup.find.first, answer);
            return matcher.MatchCount() > 0 ? matcher.SubMatchText(1, 1) : std::string();
        }
        case FindKind::JsonPath: {
            const auto document = ParseBoundedJson(JsonpBody(answer));
            if (!document)
                return {};
            return ValueText(AtPath(*document, lookup.find.first)).value_or("");
        }
    }
    return {};
}

}  // namespace dp
