// A rule file is read field by field; whatever is wrong is refused with one
// line that names the field, and nothing bad in a rule can run away.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "rules/PageRule.h"
#include "rules/RuleBook.h"
#include "rules/RuleDefinition.h"
#include "rules/SearchReading.h"
#include "text/Cp936.h"

namespace dp {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

nlohmann::json Classic() {
    return nlohmann::json::parse(FileText(std::string(DP_SOURCE_DIR) + "/rules/classic.json"));
}

TEST(RuleReader, TheBuiltInFilesAndTheV2TestRuleRead) {
    for (const char* file : {"/rules/classic.json", "/rules/h5api.json", "/tests/rules/v2.json"}) {
        SCOPED_TRACE(file);
        const RuleParse parse = ParseRule(FileText(std::string(DP_SOURCE_DIR) + file));
        ASSERT_TRUE(parse.rule) << parse.error;
        EXPECT_TRUE(parse.error.empty());
        const auto results = RunRuleCases(*parse.rule);
        for (const RuleCaseResult& r : results)
            EXPECT_TRUE(r.passed) << r.name << ": " << r.difference;
    }
    EXPECT_EQ(BuiltInRule("classic")->Label(), "classic 2026-12-14");
    EXPECT_EQ(BuiltInRule("h5api")->Date(), "2026-12-20");
}

// The names of a pattern's groups are taken out; what is left is today's
// pattern, byte for byte, and each field knows its group.
TEST(RuleReader, NamedGroupsLeaveThePlainPattern) {
    const RuleDefinition& rule = BuiltInRule("classic")->Definition();
    EXPECT_EQ(rule.answer.patterns[0].find("(?<"), std::string::npos);
    const std::array<int, kItemFieldCount> groups = {6, 4, 2, 1, 5, 3};
    EXPECT_EQ(rule.answer.groups[0], groups);
    EXPECT_EQ(rule.answer.groups[1], groups);
}

TEST(RuleReader, EachFlawIsRefusedWithOneLineNamingIt) {
    const struct {
        const char* what;
        std::function<void(nlohmann::json&)> spoil;
        const char* error;
    } cases[] = {
        {"no name", [](auto& j) { j.erase("name"); }, "rule: has no \"name\""},
        {"a name with a slash", [](auto& j) { j["name"] = "../x"; }, "rule.name:"},
        {"a date that is none", [](auto& j) { j["date"] = "14.12.2026"; }, "rule.date:"},
        {"a limit above the program's", [](auto& j) { j["limits"]["matchLimit"] = 100000000; },
         "rule.limits.matchLimit:"},
        {"a limit of 0", [](auto& j) { j["limits"]["depthLimit"] = 0; }, "rule.limits.depthLimit:"},
        {"a pattern the engine refuses",
         [](auto& j) { j["search"]["answer"]["patterns"]["sales"] = "(?<id>\\d+)(?<title>("; },
         "rule.search.answer.patterns.sales"},
        {"a field without its group",
         [](auto& j) { j["search"]["answer"]["patterns"]["popularity"] = "(?<id>\\d+)"; },
         "has no group (?<title>"},
        {"a group that is no field",
         [](auto& j) { j["search"]["answer"]["patterns"]["popularity"] = "(?<colour>x)"; },
         "\"colour\""},
        {"an unknown kind", [](auto& j) { j["search"]["answer"]["kind"] = "xml"; },
         "rule.search.answer.kind:"},
        {"one sort", [](auto& j) { j["search"]["sorts"].erase(1); }, "rule.search.sorts:"},
        {"an unknown outcome", [](auto& j) { j["markers"][0]["outcome"] = "maybe"; },
         "rule.markers.0.outcome:"},
        {"no cases", [](auto& j) { j["cases"] = nlohmann::json::array(); }, "rule.cases:"},
        {"a lookup that finds nothing", [](auto& j) { j["lookups"]["serviceB"].erase("between"); },
         "rule.lookups.serviceB:"},
        {"a text where a number goes", [](auto& j) { j["search"]["pageSize"] = "44"; },
         "rule.search.pageSize:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json rule = Classic();
        c.spoil(rule);
        const RuleParse parse = ParseRule(rule.dump());
        EXPECT_FALSE(parse.rule);
        EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
        EXPECT_EQ(parse.error.find('\n'), std::string::npos);
    }
}

TEST(RuleReader, OversizedMalformedAndDeepTextsAreRefusedBeforeParsing) {
    std::string big = Classic().dump();
    big.insert(big.size() - 1, ",\"padding\":\"" + std::string(kMaxRuleBytes, 'x') + "\"");
    EXPECT_EQ(ParseRule(big).error, "rule: larger than 256 KiB");
    EXPECT_NE(ParseRule("{\"name\":").error.find("not well-formed"), std::string::npos);
    EXPECT_NE(ParseRule(std::string(100000, '[')).error.find("not well-formed"), std::string::npos);
    EXPECT_NE(ParseRule("[]").error.find("rule:"), std::string::npos);
    EXPECT_NE(ParseRule("").error.find("not well-formed"), std::string::npos);
}

// A pattern that would backtrack without end stops at the rule's limit: the
// page reads as changed, and the reading ends.
TEST(RuleReader, ARunawayPatternStopsAtTheRulesLimit) {
    nlohmann::json rule = Classic();
    rule["limits"]["matchLimit"] = 10000;
    rule["search"]["answer"]["patterns"]["popularity"] =
        "(?<id>(a|aa)+)(?<title>)(?<price>)(?<count>)(?<seller>)(?<address>)b";
    const RuleParse parse = ParseRule(rule.dump());
    ASSERT_TRUE(parse.rule) << parse.error;
    PageAnswer answer;
    answer.status = 200;
    answer.page = "<div class=\"col end dealing\" >" + std::string(5000, 'a');
    const SearchReading reading = ReadSearchAnswer(parse.rule->Definition(), answer, 1);
    EXPECT_EQ(reading.outcome, PageOutcome::MarkupChanged);
    EXPECT_TRUE(reading.items.empty());
}

}  // namespace
}  // namespace dp
