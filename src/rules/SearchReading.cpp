/*
 * Turns a marketplace's answer to a search into an outcome and a list of item rows, by one of two
 * paths chosen by the rule's answer kind. HTML answers are first classified by the rule's markers,
 * then cut into items with the rule's pattern for the sort and its group number per field. JSON
 * and JSONP answers pass the same marker check and are parsed with a size bound. Their return code
 * is then matched against the rule's known prefixes, and each entry of the items array that
 * carries an id yields one item. Both paths stop at maxItems and read a page without a single item
 * as MarkupChanged.
 */
#include "rules/SearchReading.h"

#include "regex/RegexObject.h"
#include "rules/ItemText.h"
#include "rules/JsonAccess.h"

namespace dp {

namespace {

using O = PageOutcome;

SearchReading ReadHtml(const RuleDefinition& rule, const PageAnswer& answer, int sort,
                       size_t maxItems) {
    SearchReading reading;
    reading.outcome = ClassifyByMarkers(rule, answer).outcome;
    if (reading.outcome != O::Normal)
        return reading;
    // Sort 1 uses the first pattern and group table; any other sort uses the second.
    const size_t s = sort == 1 ? 0 : 1;
    RegexObject matcher;
    // The rule's match and depth limits bound the regex's work on a large page.
    matcher.SetLimits(rule.limits.matchLimit, rule.limits.depthLimit);
    matcher.Search(rule.answer.patterns[s], answer.page);
    const auto& groups = rule.answer.groups[s];
    const int matches = matcher.MatchCount();
    // Matches are numbered from 1; each field takes the text of its own group number in that
    // match.
    for (int i = 1; i <= matches && reading.items.size() < maxItems; ++i) {
        RuleItem item;
        for (size_t f = 0; f < item.size(); ++f)
            item[f] = matcher.SubMatchText(i, groups[f]);
        if (rule.answer.countForms)
            item[static_cast<size_t>(ItemField::Count)] =
                CountOfForm(item[static_cast<size_t>(ItemField::Count)]);
        reading.items.push_back(std::move(item));
    }
    if (reading.items.empty())
        reading.outcome = O::MarkupChanged;  // list markup the patterns cannot cut
    return reading;
}

// Items and Token have no page outcome of their own: ReadJson handles both before calling this,
// and any other value reads as Malformed.
PageOutcome OutcomeOfMeaning(RetMeaning meaning) {
    switch (meaning) {
        case RetMeaning::Login:
            return O::Login;
        case RetMeaning::Verification:
            return O::Verification;
        case RetMeaning::Refused:
            return O::Refused;
        case RetMeaning::OwnFault:
            return O::OwnFault;
        case RetMeaning::Items:
        case RetMeaning::Token:
            break;
    }
    return O::Malformed;
}

std::string FieldText(const nlohmann::json& entry, const std::string& path) {
    // A path that is missing, or that leads to a value ValueText gives nothing for, reads as an
    // empty field.
    return ValueText(AtPath(entry, path)).value_or("");
}

SearchReading ReadJson(const RuleDefinition& rule, const PageAnswer& answer, size_t maxItems) {
    SearchReading reading;
    // Blocks, failures and error statuses as for any page; then the JSON.
    const PageVerdict verdict = ClassifyByMarkers(rule, answer);
    // The JSON is read only when the markers give Malformed, MarkupChanged or NoResults; any other
    // verdict, such as a login, is returned at once with no items.
    if (verdict.outcome != O::Malformed && verdict.outcome != O::MarkupChanged &&
        verdict.outcome != O::NoResults) {
        reading.outcome = verdict.outcome;
        return reading;
    }
    // A failed request or an HTTP error status keeps the marker verdict, and the body is not
    // parsed.
    if (answer.failure != RequestFailure::None || answer.status >= 400) {
        reading.outcome = verdict.outcome;
        return reading;
    }
    const std::string_view body =
        rule.answer.kind == AnswerKind::Jsonp ? JsonpBody(answer.page) : answer.page;
    const std::optional<nlohmann::json> document = ParseBoundedJson(body);
    if (!document) {
        reading.outcome = verdict.outcome;
        return reading;
    }
    if (!rule.answer.retPath.empty()) {
        const nlohmann::json* ret = AtPath(*document, rule.answer.retPath);
        // A return code given as an array is read from its first element.
        if (ret != nullptr && ret->is_array() && !ret->empty())
            ret = &(*ret)[0];
        const std::string code = ValueText(ret).value_or("");
        const RetCode* known = nullptr;
        for (const RetCode& c : rule.answer.retCodes) {
            // Prefixes are tried in the rule's order, so the first one that fits decides; a code
            // that no prefix fits reads as Malformed.
            if (code.starts_with(c.prefix)) {
                known = &c;
                break;
            }
        }
        if (known == nullptr) {
            reading.outcome = O::Malformed;
            return reading;
        }
        if (known->meaning == RetMeaning::Token) {
            // A rejected token gives no items; tokenRejected tells the caller to get a fresh
            // token.
            reading.outcome = O::Malformed;
            reading.tokenRejected = true;
            return reading;
        }
        if (known->meaning != RetMeaning::Items) {
            reading.outcome = OutcomeOfMeaning(known->meaning);
            return reading;
        }
    }
    // Without a return path, the items are read straight away.
    const nlohmann::json* items = AtPath(*document, rule.answer.itemsPath);
    if (items == nullptr || !items->is_array()) {
        reading.outcome = O::MarkupChanged;
        return reading;
    }
    // An empty items array means the search found nothing, while a missing or non-array one reads
    // as MarkupChanged.
    if (items->empty()) {
        reading.outcome = O::NoResults;
        return reading;
    }
    const auto& paths = rule.answer.fieldPaths;
    for (const nlohmann::json& entry : *items) {
        if (reading.items.size() >= maxItems)
            break;
        RuleItem item;
        for (size_t f = 0; f < item.size(); ++f) {
            // With plainTitles only the title goes through PlainText; the other fields keep their
            // text.
            if (f == static_cast<size_t>(ItemField::Title) && rule.answer.plainTitles) {
                item[f] = PlainText(FieldText(entry, paths[f]));
            } else {
                item[f] = FieldText(entry, paths[f]);
            }
        }
        if (rule.answer.countForms)
            item[static_cast<size_t>(ItemField::Count)] =
                CountOfForm(item[static_cast<size_t>(ItemField::Count)]);
        // An entry without an id is no item (an advertisement, a banner).
        if (!item[static_cast<size_t>(ItemField::Id)].empty())
            reading.items.push_back(std::move(item));
    }
    // Entries were found but none had an id, so the page reads as MarkupChanged, as on the HTML
    // path.
    reading.outcome = reading.items.empty() ? O::MarkupChanged : O::Normal;
    return reading;
}

}  // namespace

SearchReading ReadSearchAnswer(const RuleDefinition& rule, const PageAnswer& answer, int sort,
                               size_t maxItems) {
    // The sort matters only to HTML answers, whose patterns differ by sort.
    if (rule.answer.kind == AnswerKind::Html)
        return ReadHtml(rule, answer, sort, maxItems);
    return ReadJson(rule, answer, maxItems);
}

}  // namespace dp
