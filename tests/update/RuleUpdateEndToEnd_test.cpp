// An update end to end against the simulated marketplace, as search host and
// as version host: its search page changes markup, the rules the program has
// read it as changed, the signed index brings a newer rule that reads it, and
// the pages after it read with that rule, without a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "net/WebRequest.h"
#include "rules/AnswerText.h"
#include "rules/BuiltInRuleTexts.h"
#include "rules/RuleDefinition.h"
#include "rules/SearchAddressing.h"
#include "rules/SearchReading.h"
#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "text/Cp936.h"
#include "text/Text.h"
#include "update/RuleBookUpdate.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first page of `query` as `rule` asks for it from the marketplace.
PageAnswer Fetch(const PageRule& rule, const std::string& host, const SearchQuery& query) {
    PageAnswer answer;
    WebRequestOptions options;
    options.responseStatus = &answer.status;
    options.finalUrl = &answer.finalUrl;
    options.failure = &answer.failure;
    std::string headers;
    options.responseHeaders = &headers;
    // Decoded as the collector decodes it.
    answer.page =
        AnswerText(WebRequest(BuildSearchRequest(rule.Definition(), host, query).url, options),
                   headers, rule.Definition().answer.charset);
    return answer;
}

json Expected(const std::vector<sim::SimItem>& items) {
    json list = json::array();
    for (const sim::SimItem& item : items) {
        list.push_back({{"id", item.id},
                        {"title", item.title},
                        {"price", item.price},
                        {"count", item.count},
                        {"seller", item.seller},
                        {"address", item.address}});
    }
    return list;
}

// The rule a maintainer writes for the changed markup: the classic rule's
// request, markers and lookups, new patterns, and the changed page as its
// case.
std::string ChangedMarkupRule(const std::string& savedPage,
                              const std::vector<sim::SimItem>& items) {
    json rule;
    for (const BuiltInRuleText& text : BuiltInRuleTexts()) {
        if (std::string_view(text.name) == "classic")
            rule = json::parse(text.json);
    }
    rule["name"] = "cards";
    rule["date"] = "2026-12-20";
    const std::string pattern =
        "<a class=\"Card--doubleCardWrapper--L2XFE73\" "
        "href=\"(?<address>[^\"]*\\?id=(?<id>\\d+))\" "
        "target=\"_blank\">\\s*<div class=\"Title--title--jCOPvpf\"><span>(?<title>[^<]*)</span>"
        "</div>\\s*<div class=\"Price--priceInt--ZlsSi_M\">(?<price>[^<]*)</div>\\s*<span "
        "class=\"Price--realSales--FhTZc7U\">(?<count>\\d*)";
    rule["search"]["answer"]["patterns"] = {
        {"popularity",
         pattern +
             "人付款</span>\\s*<a class=\"ShopInfo--shopName--rg6mGmy\">(?<seller>[^<]*)</a>"},
        {"sales",
         pattern +
             "人收货</span>\\s*<a class=\"ShopInfo--shopName--rg6mGmy\">(?<seller>[^<]*)</a>"}};
    json markers = json::array();
    for (const json& marker : rule["markers"]) {
        if (marker["outcome"] != "items")
            markers.push_back(marker);
    }
    markers.push_back(
        {{"outcome", "items"}, {"place", "page"}, {"text", "Card--doubleCardWrapper"}});
    rule["markers"] = markers;
    rule["cases"] = json::array({{{"name", "cards page"},
                                  {"search",
                                   {{"sort", "popularity"},
                                    {"answer", savedPage},
                                    {"outcome", "items"},
                                    {"items", Expected(items)}}}}});
    return rule.dump(2);
}

std::vector<std::string> Ids(const std::vector<RuleItem>& items) {
    std::vector<std::string> ids;
    for (const RuleItem& item : items)
        ids.push_back(item[static_cast<size_t>(ItemField::Id)]);
    return ids;
}

std::vector<std::string> Ids(const std::vector<sim::SimItem>& items) {
    std::vector<std::string> ids;
    for (const sim::SimItem& item : items)
        ids.push_back(item.id);
    return ids;
}

TEST(RuleUpdateEndToEnd, AChangedPageIsReadAfterTheSignedUpdateAndSoAreThePagesAfterIt) {
    sim::SimMarketplace market;
    ASSERT_TRUE(market.Start());
    sim::SimRulesIndex index(market);
    const fs::path data = NewTempFolder("dp-rules-e2e-");
    RuleBook book;
    const std::string host = market.BaseUrl();
    SearchQuery query;
    query.keyword = "连衣裙";

    // The marketplace switches to its new markup: the rule in use reads it as
    // changed, and so does every other rule the program has.
    market.SetMarkup(sim::Markup::V2);
    const PageAnswer changed = Fetch(*book.Active(), host, query);
    EXPECT_EQ(ReadSearchAnswer(book.Active()->Definition(), changed, 1).outcome,
              PageOutcome::MarkupChanged);
    for (const auto& rule : book.All())
        EXPECT_NE(ReadSearchAnswer(rule->Definition(), changed, 1).outcome, PageOutcome::Normal)
            << rule->Label();

    // A maintainer publishes a rule for it, signed, with that page as its case.
    const std::vector<sim::SimItem> first = market.SearchItems(query.keyword, 1, 1, 0);
    ASSERT_FALSE(first.empty());
    const std::string rule = ChangedMarkupRule(changed.page, first);
    index.Publish({{"cards", "2026-12-20", rule}});

    RulesUpdateRequest request;
    request.versionHost = host;
    request.trust = DefaultRulesTrust(true);
    request.dataFolder = data;
    const RulesUpdateOutcome outcome = UpdateRuleBook(book, request);
    ASSERT_EQ(outcome.state, RulesUpdateOutcome::State::Updated)
        << outcome.error << (outcome.refusals.empty() ? "" : outcome.refusals[0]);

    // The same answer read again: the new rule reads it and becomes active.
    const std::shared_ptr<const PageRule> cards = book.Find("cards");
    ASSERT_TRUE(cards);
    const SearchReading again = ReadSearchAnswer(cards->Definition(), changed, 1);
    EXPECT_EQ(again.outcome, PageOutcome::Normal);
    EXPECT_EQ(Ids(again.items), Ids(first));
    book.SetActive(cards);

    // The next page, the same run: asked and read by the active rule.
    query.page = 2;
    const PageAnswer next = Fetch(*book.Active(), host, query);
    const SearchReading read = ReadSearchAnswer(book.Active()->Definition(), next, 1);
    EXPECT_EQ(read.outcome, PageOutcome::Normal);
    EXPECT_EQ(Ids(read.items), Ids(market.SearchItems(query.keyword, 1, 1, 44)));

    // The next start finds it installed.
    RuleBook restarted;
    EXPECT_TRUE(AddInstalledRules(restarted, data).empty());
    EXPECT_EQ(restarted.Find("cards")->Label(), "cards 2026-12-20");
    fs::remove_all(data);
}

}  // namespace
}  // namespace dp::tests
