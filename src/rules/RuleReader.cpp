// ParseRule: a rule file's JSON into a RuleDefinition, every field checked
// and bounded; the first problem found is the one-line refusal.
#include <algorithm>
#include <map>

#include "regex/RegexObject.h"
#include "rules/JsonAccess.h"
#include "rules/PageRule.h"
#include "rules/RuleDefinition.h"
#include "rules/RuleNames.h"

namespace dp {

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxNameLength = 32;
constexpr size_t kMaxTextLength = 64u << 10;  // any one text of the rule
constexpr size_t kMaxListLength = 256;        // markers, codes, cases, items of a case

// The refusal, thrown inside the reader only and caught by ParseRule.
struct Refusal {
    std::string text;
};

// Every check ends here; the exception unwinds through the reader to ParseRule, so the first
// failing check in reading order names the refusal, with where a dotted path such as
// rule.search.answer.kind.
[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
    throw Refusal{where + ": " + what};
}

// For required members: a missing one, or a parent that is not an object, refuses with the
// parent's path.
const Json& Member(const Json& object, const std::string& where, const char* name) {
    if (!object.is_object())
        Refuse(where, "is not an object");
    const auto it = object.find(name);
    if (it == object.end())
        Refuse(where, std::string("has no \"") + name + "\"");
    return *it;
}

// Tells only absent from present; each caller checks the type itself.
const Json* Optional(const Json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string Text(const Json& value, const std::string& where) {
    if (!value.is_string())
        Refuse(where, "is not a text");
    std::string text = value.get<std::string>();
    // The cap is on bytes of the UTF-8 string, checked after the whole text is taken out of the
    // JSON.
    if (text.size() > kMaxTextLength)
        Refuse(where, "is longer than 64 KiB");
    return text;
}

std::string TextOf(const Json& object, const std::string& where, const char* name) {
    return Text(Member(object, where, name), where + "." + name);
}

std::string TextOr(const Json& object, const std::string& where, const char* name,
                   std::string otherwise) {
    const Json* value = Optional(object, name);
    return value ? Text(*value, where + "." + name) : otherwise;
}

bool FlagOr(const Json& object, const std::string& where, const char* name, bool otherwise) {
    const Json* value = Optional(object, name);
    if (value == nullptr)
        return otherwise;
    if (!value->is_boolean())
        Refuse(where + "." + name, "is not true or false");
    return value->get<bool>();
}

uint64_t NumberOr(const Json& object, const std::string& where, const char* name,
                  uint64_t otherwise, uint64_t highest) {
    const Json* value = Optional(object, name);
    if (value == nullptr)
        return otherwise;
    // Only non-negative integers pass is_number_unsigned, so -1, 2.5, "3" and 0 are all refused;
    // an absent member takes the default without the bound check.
    if (!value->is_number_unsigned() || value->get<uint64_t>() < 1)
        Refuse(where + "." + name, "is not a whole number above 0");
    // Example: a pageSize of 101 against highest 100 is refused, while 100 is kept.
    if (value->get<uint64_t>() > highest)
        Refuse(where + "." + name, "is above the program's limit " + std::to_string(highest));
    return value->get<uint64_t>();
}

const Json& List(const Json& value, const std::string& where) {
    if (!value.is_array())
        Refuse(where, "is not a list");
    if (value.size() > kMaxListLength)
        Refuse(where, "has more than 256 entries");
    return value;
}

KeywordCharset Charset(const std::string& text, const std::string& where) {
    if (text == "gbk")
        return KeywordCharset::Gbk;
    if (text == "utf-8")
        return KeywordCharset::Utf8;
    Refuse(where, "is neither gbk nor utf-8");
}

std::vector<std::pair<std::string, std::string>> Variables(const Json& value,
                                                           const std::string& where) {
    if (!value.is_object())
        Refuse(where, "is not an object");
    std::vector<std::pair<std::string, std::string>> out;
    // ordered_json keeps members in file order, so variables and headers come out in the order
    // written; each value must be a text.
    for (const auto& [name, text] : value.items())
        out.emplace_back(name, Text(text, where + "." + name));
    return out;
}

// The two choices of a search (scope: 全网, 天猫; sort: 人气, 销量).
std::array<std::vector<std::pair<std::string, std::string>>, 2> Pair(const Json& object,
                                                                     const std::string& where,
                                                                     const char* name) {
    // Exactly two objects, kept in the order written; each one's members become the variables of
    // that choice.
    const Json& list = List(Member(object, where, name), where + "." + name);
    if (list.size() != 2)
        Refuse(where + "." + name, "must have two entries");
    return {Variables(list[0], where + "." + name + ".0"),
            Variables(list[1], where + "." + name + ".1")};
}

void CheckPattern(const std::string& gbkPattern, const std::string& where) {
    // The pattern is tried with a fresh RegexObject on the empty text, and a false result is taken
    // as the engine refusing it.
    RegexObject probe;
    if (!probe.Search(gbkPattern, ""))
        Refuse(where, "is a pattern the engine refuses");
}

// Takes the names out of "(?<name>…)" groups and gives each field its
// number; the pattern left is what the engine runs.
std::string NamedGroups(const std::string& pattern, std::array<int, kItemFieldCount>& groups,
                        const std::string& where) {
    std::string out;
    out.reserve(pattern.size());
    int number = 0;
    bool inClass = false;
    groups.fill(0);
    // One pass copies the pattern while counting capturing groups in the order their "(" appears,
    // as the engine numbers them.
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // An escaped character, "\(" for one, is copied with its backslash and never opens a group
        // or a class.
        if (c == '\\' && i + 1 < pattern.size()) {
            out += c;
            out += pattern[++i];
            continue;
        }
        // Inside [...] a "(" is literal, and the class ends at the first unescaped "]".
        if (inClass) {
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
        } else if (c == '(') {
            // "(?<name>" is a named group, but "(?<=" and "(?<!" are lookbehinds and fall through
            // as non-capturing.
            const bool named = pattern.compare(i + 1, 2, "?<") == 0 && i + 3 < pattern.size() &&
                               pattern[i + 3] != '=' && pattern[i + 3] != '!';
            if (named) {
                const size_t close = pattern.find('>', i + 3);
                if (close == std::string::npos)
                    Refuse(where, "has a group name without its \">\"");
                const std::string name = pattern.substr(i + 3, close - i - 3);
                // The named group takes the next number: "(\d+)-(?<id>\d+)" gives id 2, and only
                // "(" is written out, so the group still captures.
                ++number;
                const auto field = std::find(kItemFieldNames.begin(), kItemFieldNames.end(), name);
                if (field == kItemFieldNames.end())
                    Refuse(where, "names a group \"" + name + "\" that is no item field");
                // A field named twice keeps the number of its last group.
                groups[static_cast<size_t>(field - kItemFieldNames.begin())] = number;
                out += '(';
                i = close;
                continue;
            }
            // Any other "(?" (non-capturing, lookahead, options) is not counted; a bare "(" is.
            if (pattern.compare(i + 1, 1, "?") != 0)
                ++number;
        }
        out += c;
    }
    // Every field must be named by some group, and a 0 left in groups means it was not.
    for (size_t f = 0; f < groups.size(); ++f) {
        if (groups[f] == 0)
            Refuse(where, std::string("has no group (?<") + kItemFieldNames[f] + ">…)");
    }
    return out;
}

SignedRequest Signed(const Json& value, const std::string& where) {
    SignedRequest s;
    s.used = true;
    s.appKey = TextOf(value, where, "appKey");
    s.tokenCookie = TextOf(value, where, "tokenCookie");
    // Both the default and the upper bound are 2, so only 1 or 2 can be set.
    s.tokenRetries = static_cast<int>(NumberOr(value, where, "tokenRetries", 2, 2));
    const Json& data = Member(value, where, "data");
    if (!data.is_object())
        Refuse(where + ".data", "is not an object");
    // The data object is kept as compact JSON text, keys in the order written, for its {…}
    // variables to be filled later.
    s.dataTemplate = data.dump();
    return s;
}

SearchRequest Request(const Json& search, const std::string& where) {
    SearchRequest r;
    r.method = TextOr(search, where, "method", "GET");
    // The method is matched exactly, so "get" is refused.
    if (r.method != "GET" && r.method != "POST")
        Refuse(where + ".method", "is neither GET nor POST");
    r.host = TextOr(search, where, "host", "");
    r.url = TextOf(search, where, "url");
    r.scopes = Pair(search, where, "scopes");
    r.sorts = Pair(search, where, "sorts");
    r.keywordCharset =
        Charset(TextOr(search, where, "keywordCharset", "gbk"), where + ".keywordCharset");
    if (const Json* headers = Optional(search, "headers"))
        r.headers = Variables(*headers, where + ".headers");
    r.loginCookie = FlagOr(search, where, "loginCookie", true);
    // pageSize may be 1 to 100 and is 44 when absent.
    r.pageSize = static_cast<int>(NumberOr(search, where, "pageSize", 44, 100));
    // Without a "signed" member, signedRequest keeps used false.
    if (const Json* s = Optional(search, "signed"))
        r.signedRequest = Signed(*s, where + ".signed");
    return r;
}

RetMeaning Meaning(const std::string& text, const std::string& where) {
    static const std::map<std::string, RetMeaning> meanings = {
        {"items", RetMeaning::Items},     {"token", RetMeaning::Token},
        {"login", RetMeaning::Login},     {"verification", RetMeaning::Verification},
        {"refused", RetMeaning::Refused}, {"ownFault", RetMeaning::OwnFault}};
    const auto it = meanings.find(text);
    if (it == meanings.end())
        Refuse(where,
               "is no meaning of a code (items, token, login, verification, refused, "
               "ownFault)");
    return it->second;
}

SearchAnswerRule Answer(const Json& value, const std::string& where) {
    SearchAnswerRule a;
    const std::string kind = TextOf(value, where, "kind");
    // The charset is read and checked before the kind, so a bad charset is reported even when the
    // kind is also wrong.
    a.charset = Charset(TextOr(value, where, "charset", "gbk"), where + ".charset");
    if (kind == "html") {
        a.kind = AnswerKind::Html;
        const Json& patterns = Member(value, where, "patterns");
        // Index 0 is the popularity pattern and index 1 the sales one, matching groups[s].
        const char* sorts[] = {"popularity", "sales"};
        for (size_t s = 0; s < 2; ++s) {
            const std::string at = where + ".patterns." + sorts[s];
            const std::string pattern =
                NamedGroups(TextOf(patterns, where + ".patterns", sorts[s]), a.groups[s], at);
            a.patterns[s] = pattern;
            // The check runs on the pattern after its group names are taken out, as the engine
            // will run it.
            CheckPattern(a.patterns[s], at);
        }
    } else if (kind == "json" || kind == "jsonp") {
        a.kind = kind == "json" ? AnswerKind::Json : AnswerKind::Jsonp;
        // ret is optional and defaults to "", while items and all six field paths are required.
        a.retPath = TextOr(value, where, "ret", "");
        a.itemsPath = TextOf(value, where, "items");
        const Json& fields = Member(value, where, "fields");
        for (size_t f = 0; f < kItemFieldNames.size(); ++f)
            a.fieldPaths[f] = TextOf(fields, where + ".fields", kItemFieldNames[f]);
        if (const Json* codes = Optional(value, "codes")) {
            const Json& list = List(*codes, where + ".codes");
            for (size_t i = 0; i < list.size(); ++i) {
                const std::string at = where + ".codes." + std::to_string(i);
                // Codes keep their written order.
                a.retCodes.push_back(
                    {TextOf(list[i], at, "prefix"), Meaning(TextOf(list[i], at, "means"), at)});
            }
        }
    } else {
        Refuse(where + ".kind", "is none of html, json, jsonp");
    }
    // These two flags are read for every kind and default to false.
    a.plainTitles = FlagOr(value, where, "plainTitles", false);
    a.countForms = FlagOr(value, where, "countForms", false);
    return a;
}

std::vector<PageMarker> Markers(const Json& value, const std::string& where) {
    static const std::map<std::string, MarkerPlace> places = {{"address", MarkerPlace::Address},
                                                              {"page", MarkerPlace::Page},
                                                              {"status", MarkerPlace::Status}};
    std::vector<PageMarker> markers;
    const Json& list = List(value, where);
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + "." + std::to_string(i);
        const std::string placeText = TextOf(list[i], at, "place");
        // Place names are matched exactly and case-sensitively, like outcome names.
        const auto place = places.find(placeText);
        if (place == places.end())
            Refuse(at + ".place", "is none of address, page, status");
        const auto outcome = OutcomeNamed(TextOf(list[i], at, "outcome"));
        if (!outcome)
            Refuse(at + ".outcome", "is no page outcome");
        const std::string text = TextOf(list[i], at, "text");
        if (text.empty())
            Refuse(at + ".text", "is empty");
        markers.push_back({*outcome, place->second, text});
    }
    return markers;
}

LookupRule Lookup(const Json& value, const std::string& where) {
    LookupRule l;
    // The lookup's method is taken as written; only the search's method is held to GET or POST.
    l.method = TextOr(value, where, "method", "GET");
    l.path = TextOr(value, where, "path", "");
    l.body = TextOr(value, where, "body", "");
    // Only one way of finding is read, in the order between, pattern, json; when several are
    // present, the later ones are ignored.
    if (const Json* between = Optional(value, "between")) {
        const Json& pair = List(*between, where + ".between");
        // between holds two texts: the one before the time and the one after.
        if (pair.size() != 2)
            Refuse(where + ".between", "must have two texts");
        l.find = {FindKind::Between, Text(pair[0], where + ".between.0"),
                  Text(pair[1], where + ".between.1")};
    } else if (const Json* pattern = Optional(value, "pattern")) {
        l.find = {FindKind::Pattern, Text(*pattern, where + ".pattern"), {}};
        // Only a pattern is compiled here; between texts and JSON paths are checked only for being
        // texts.
        CheckPattern(l.find.first, where + ".pattern");
    } else if (const Json* path = Optional(value, "json")) {
        l.find = {FindKind::JsonPath, Text(*path, where + ".json"), {}};
    } else {
        Refuse(where, "says neither between, pattern nor json");
    }
    return l;
}

RuleCase Case(const Json& value, const std::string& where) {
    RuleCase c;
    c.name = TextOf(value, where, "name");
    // A case is a search when it has "search", even if "lookup" is also there.
    if (const Json* search = Optional(value, "search")) {
        const std::string at = where + ".search";
        const std::string sort = TextOr(*search, at, "sort", "popularity");
        if (sort != "popularity" && sort != "sales")
            Refuse(at + ".sort", "is neither popularity nor sales");
        // The sort is stored 1-based, popularity 1 and sales 2, matching RuleCase's default of 1.
        c.sort = sort == "popularity" ? 1 : 2;
        // A status may be 1 to 999 and defaults to 200.
        c.status = static_cast<int>(NumberOr(*search, at, "status", 200, 999));
        c.finalUrl = TextOr(*search, at, "finalUrl", "");
        c.answer = TextOf(*search, at, "answer");  // as the collector decodes it
        // An absent outcome means "items", the name at position 0 of the outcome names.
        const auto outcome = OutcomeNamed(TextOr(*search, at, "outcome", "items"));
        if (!outcome)
            Refuse(at + ".outcome", "is no page outcome");
        c.outcome = *outcome;
        // Items are read whatever the outcome, but SearchDifference compares them only for a
        // Normal outcome; there may be up to 256, each needing all six fields.
        if (const Json* items = Optional(*search, "items")) {
            const Json& list = List(*items, at + ".items");
            for (size_t i = 0; i < list.size(); ++i) {
                std::array<std::string, kItemFieldCount> item;
                for (size_t f = 0; f < kItemFieldNames.size(); ++f)
                    item[f] =
                        TextOf(list[i], at + ".items." + std::to_string(i), kItemFieldNames[f]);
                c.items.push_back(std::move(item));
            }
        }
    } else if (const Json* lookup = Optional(value, "lookup")) {
        const std::string at = where + ".lookup";
        c.lookup = true;
        const auto source = SourceNamed(TextOf(*lookup, at, "source"));
        if (!source)
            Refuse(at + ".source", "is none of serviceA, serviceB, itemPage");
        c.source = *source;
        c.answer = TextOf(*lookup, at, "answer");
        // An absent time leaves "", so the case expects the lookup to find nothing.
        c.time = TextOr(*lookup, at, "time", "");
    } else {
        Refuse(where, "is neither a search nor a lookup case");
    }
    return c;
}

// ASCII only; any byte of a multi-byte UTF-8 character fails.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

// Only the shape is checked, digits at 0-3, 5-6 and 8-9 and dashes at 4 and 7, so 2026-13-40 is
// accepted.
bool IsDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

RuleDefinition Definition(const Json& root) {
    RuleDefinition rule;
    // Member paths are built from these strings, so a refusal reads like rule.search.answer: has
    // no "kind".
    const std::string top = "rule";
    rule.name = TextOf(root, top, "name");
    if (rule.name.empty() || rule.name.size() > kMaxNameLength ||
        !std::all_of(rule.name.begin(), rule.name.end(), IsNameCharacter))
        Refuse("rule.name", "must be 1 to 32 letters, digits, - or _");
    rule.date = TextOf(root, top, "date");
    if (!IsDate(rule.date))
        Refuse("rule.date", "is not a date YYYY-MM-DD");
    // Each limit present must be above 0 and at most its kMaxRuleLimits value, so a
    // searchAnswerBytes above 32 MiB (33554432) is refused; absent limits keep the RuleLimits
    // defaults.
    if (const Json* limits = Optional(root, "limits")) {
        const std::string at = "rule.limits";
        RuleLimits& l = rule.limits;
        l.searchAnswerBytes = NumberOr(*limits, at, "searchAnswerBytes", l.searchAnswerBytes,
                                       kMaxRuleLimits.searchAnswerBytes);
        l.serviceAnswerBytes = NumberOr(*limits, at, "serviceAnswerBytes", l.serviceAnswerBytes,
                                        kMaxRuleLimits.serviceAnswerBytes);
        l.itemPageBytes =
            NumberOr(*limits, at, "itemPageBytes", l.itemPageBytes, kMaxRuleLimits.itemPageBytes);
        // The bounds fit in 32 bits, so the narrowing keeps the value.
        l.matchLimit = static_cast<uint32_t>(
            NumberOr(*limits, at, "matchLimit", l.matchLimit, kMaxRuleLimits.matchLimit));
        l.depthLimit = static_cast<uint32_t>(
            NumberOr(*limits, at, "depthLimit", l.depthLimit, kMaxRuleLimits.depthLimit));
    }
    const Json& search = Member(root, top, "search");
    rule.request = Request(search, "rule.search");
    // The answer is nested in the search object, at rule.search.answer.
    rule.answer = Answer(Member(search, "rule.search", "answer"), "rule.search.answer");
    rule.markers = Markers(Member(root, top, "markers"), "rule.markers");
    const Json& lookups = Member(root, top, "lookups");
    // Every lookup source must have its entry, under the name SourceName gives; other members of
    // lookups are ignored.
    for (int s = 0; s < kLookupSourceCount; ++s) {
        const char* name = SourceName(static_cast<LookupSource>(s));
        rule.lookups[static_cast<size_t>(s)] =
            Lookup(Member(lookups, "rule.lookups", name), std::string("rule.lookups.") + name);
    }
    const Json& cases = List(Member(root, top, "cases"), "rule.cases");
    // A rule with no cases is refused, so every parsed rule gives RunRuleCases at least one case
    // to run.
    if (cases.empty())
        Refuse("rule.cases", "is empty: a rule must bring its own tests");
    for (size_t i = 0; i < cases.size(); ++i)
        rule.cases.push_back(Case(cases[i], "rule.cases." + std::to_string(i)));
    return rule;
}

}  // namespace

RuleParse ParseRule(std::string_view jsonText) {
    RuleParse parse;
    // The size check comes before any parsing, so refusing an oversized text costs no parse.
    if (jsonText.size() > kMaxRuleBytes) {
        parse.error = "rule: larger than 256 KiB";
        return parse;
    }
    const std::optional<Json> root = ParseBoundedOrderedJson(jsonText);
    if (!root) {
        parse.error = "rule: not well-formed JSON (or nested deeper than 64)";
        return parse;
    }
    try {
        // The definition is built completely before a PageRule is made, so a refused text yields
        // no rule at all.
        auto definition = std::make_shared<const RuleDefinition>(Definition(*root));
        parse.rule = std::make_shared<const PageRule>(std::move(definition));
    } catch (const Refusal& refusal) {
        parse.error = refusal.text;
    } catch (const nlohmann::ordered_json::exception& e) {
        parse.error = std::string("rule: ") + e.what();
    }
    return parse;
}

}  // namespace dp
