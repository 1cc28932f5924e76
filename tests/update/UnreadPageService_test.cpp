/*
 * Checks UnreadPageService end to end against a simulated marketplace and rules index. After one
 * update, a built-in rule republished with a later date becomes the active rule. A second update
 * from the same service sends no further requests. KeepPage then saves an unread page with its
 * secrets removed and returns an outcome line that names the saved file.
 */
#include "update/UnreadPageService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "rules/BuiltInRuleTexts.h"
#include "sim/SimMarketplace.h"
#include "sim/SimRulesIndex.h"
#include "support/TempFolder.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

namespace fs = std::filesystem;

TEST(UnreadPageService, UpdatesOnceForThePagesOfAPressThenKeepsThePage) {
    sim::SimMarketplace market;
    ASSERT_TRUE(market.Start());
    sim::SimRulesIndex index(market);
    std::string classic;
    for (const BuiltInRuleText& text : BuiltInRuleTexts()) {
        if (std::string_view(text.name) == "classic")
            classic = text.json;
    }
    // 20 is the length of "\"date\": \"2026-12-14\"". If the built-in text lacks that exact
    // string, find yields npos and replace throws std::out_of_range.
    classic.replace(classic.find("\"date\": \"2026-12-14\""), 20, "\"date\": \"2026-12-20\"");
    index.Publish({{"classic", "2026-12-20", classic}});

    const fs::path data = NewTempFolder("dp-unread-");
    RuleBook book;
    RulesUpdateRequest request;
    request.versionHost = market.BaseUrl();
    request.trust = DefaultRulesTrust(true);
    request.dataFolder = data;
    UnreadPageService service(book, request);
    CancelToken cancel;
    // Clearing the log here makes the count below cover just the two UpdateRules calls.
    market.ClearRequestLog();
    EXPECT_TRUE(service.UpdateRules(cancel));
    EXPECT_EQ(book.Active()->Label(), "classic 2026-12-20");
    // The next page of the same press asks nothing more.
    EXPECT_TRUE(service.UpdateRules(cancel));
    // Three requests in total means the first call made all of them and the second made none.
    EXPECT_EQ(market.RequestLog().size(), 3u);  // the index, its signature, the rule

    PageAnswer answer;
    answer.status = 200;
    answer.page = "<html>new markup</html>";
    const std::string line =
        service.KeepPage("http://s.taobao.com/search?q=secret", "Cookie: t=secret\r\n", answer);
    ASSERT_EQ(line.rfind("页面结构已变化：这一页已保存在", 0), 0u) << line;
    // Cuts away the fixed prefix and suffix, both measured in UTF-8 bytes, leaving the path text.
    const std::string file =
        line.substr(std::string("页面结构已变化：这一页已保存在").size(),
                    line.size() - std::string("页面结构已变化：这一页已保存在").size() -
                        std::string("，请发给我们").size());
    // The line carries the path as UTF-8, so it is turned back into a path before opening.
    std::ifstream in(PathFromUtf8(file), std::ios::binary);
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str().find("secret"), std::string::npos) << kept.str();
    EXPECT_NE(kept.str().find("<html>new markup</html>"), std::string::npos);
    // Closed first: Windows removes no file that is still open.
    in.close();
    fs::remove_all(data);
}

}  // namespace
}  // namespace dp::tests
