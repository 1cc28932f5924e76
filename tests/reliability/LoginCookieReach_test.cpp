// The seller's login cookie reaches the marketplace's search and item pages
// and no other host: a whole press with lookups that fall through to the
// item pages, plus the update check, against the simulated marketplace and
// two foreign servers standing in for the lookup services and the version
// page. Every request each of them received is checked.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "press/WorkOutcome.h"
#include "sim/SimMarketplace.h"
#include "support/HostSession.h"
#include "support/SimSession.h"
#include "support/TestServer.h"
#include "text/Cp936.h"
#include "update/UpdateCheck.h"

namespace dp::tests {
namespace {

const std::string kCookie = "cookie2=login-secret-7f3a; _tb_token_=e3b1; t=4c2f";

// The Cookie header lines of a request (any case of the name).
std::vector<std::string> CookieLines(const sim::RequestRecord& request) {
    std::vector<std::string> lines;
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (lower == "cookie")
            lines.push_back(value);
    }
    return lines;
}

TEST(LoginCookieReach, OnlyTheMarketplacesSearchAndItemPagesReceiveIt) {
    StartedMarketplace marketplace;
    // Foreign hosts: they answer, but never with a delisting time, so every
    // row goes on to its item page.
    const auto nothing = [](const sim::RequestRecord&) {
        return sim::SimResponse{200, {}, "<html>no such item</html>"};
    };
    TestServer serviceA(nothing);
    TestServer serviceBAndVersion(nothing);
    Endpoints urls;
    urls.searchHost = marketplace.sim.BaseUrl();
    urls.serviceAHost = serviceA.BaseUrl();
    urls.serviceBHost = serviceBAndVersion.BaseUrl();
    urls.versionHost = serviceBAndVersion.BaseUrl();
    // The update check asks the version host; its outcome goes nowhere.
    struct NoWindow final : UpdateView {
        std::string RunningVersionText() override { return "1"; }
        void ShowNewestVersion(const std::string&) override {}
        int ShowMessage(const std::string&, const std::string&, int) override {
            return kMessageResultCancel;
        }
        void OpenUrl(const std::string&) override {}
    } noWindow;
    CancelToken closing;
    std::thread updateCheck;
    {
        HostSession s(urls);
        s.cookie.Set(kCookie);
        updateCheck = std::thread([&] { UpdateCheck(urls.versionHost, noWindow, closing); });
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 2);
        s.Press();
        ASSERT_TRUE(s.window->WaitFor(
            [&] { return !s.runner->Running() && s.window->FlagCaption() == "已结束"; }));
        ASSERT_TRUE(serviceBAndVersion.WaitForRequests(1));
        closing.Cancel();
    }  // closes the runner
    updateCheck.join();

    // The marketplace: every search and item page carried the cookie as given.
    size_t searches = 0;
    size_t itemPages = 0;
    for (const sim::RequestRecord& request : marketplace.sim.RequestLog()) {
        SCOPED_TRACE(request.method + " " + request.path);
        ASSERT_TRUE(request.path == "/search" || request.path == "/item.htm");
        (request.path == "/search" ? searches : itemPages) += 1;
        EXPECT_EQ(CookieLines(request), std::vector<std::string>{kCookie});
    }
    EXPECT_EQ(searches, 2u);
    EXPECT_GE(itemPages, 80u);

    // The foreign hosts: many requests, not one with the cookie or a piece of it.
    size_t versionRequests = 0;
    for (TestServer* server : {&serviceA, &serviceBAndVersion}) {
        const std::vector<sim::RequestRecord> log = server->RequestLog();
        EXPECT_GE(log.size(), 2u * itemPages);
        for (const sim::RequestRecord& request : log) {
            SCOPED_TRACE(request.method + " " + request.path);
            EXPECT_TRUE(CookieLines(request).empty());
            EXPECT_EQ(request.raw.find("login-secret"), std::string::npos);
            if (request.path == "/40.html")
                ++versionRequests;
        }
    }
    EXPECT_EQ(versionRequests, 1u);
}

TEST(LoginCookieReach, ALoginBlockedMarketplaceOpensToTheSellersCookie) {
    const struct {
        const char* cookie;
        bool passes;
    } cases[] = {
        {"", false},
        {"cookie2=wrong; t=1", false},
        {"t=1; cookie2=ok", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cookie);
        SimSession s;
        s.sim.SetAnswer(sim::Endpoint::Search, sim::Answer::LoginRedirect);
        s.sim.SetAnswer(sim::Endpoint::ItemPage, sim::Answer::LoginRedirect);
        s.sim.SetFault(sim::Endpoint::ServiceA, sim::Fault::NoMarkers);
        s.sim.SetFault(sim::Endpoint::ServiceB, sim::Fault::NoMarkers);
        s.sim.SetAcceptedCookie("cookie2=ok");
        s.cookie.Set(c.cookie);
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 1);
        s.Press();
        ASSERT_TRUE(s.WaitForCompletion());
        ASSERT_EQ(s.window->Messages().size(), 1u);
        const std::string message = s.window->Messages().back().text;
        // A login page is not asked again.
        EXPECT_EQ(s.Requests("/search").size(), 1u);
        int items = 0;
        int times = 0;
        for (const ItemRow& row : s.table.Snapshot()) {
            items += row[kColItemId].empty() ? 0 : 1;
            times += row[kColDelist].empty() ? 0 : 1;
        }
        if (c.passes) {
            EXPECT_EQ(message, CompletionText()) << message;
            EXPECT_EQ(items, 48);
            // Every time came from an item page behind the same login.
            EXPECT_EQ(times, items);
            EXPECT_EQ(s.Requests("/item.htm").size(), static_cast<size_t>(items));
        } else {
            EXPECT_EQ(message.rfind("淘宝要求登录", 0), 0u) << message;
            EXPECT_EQ(items, 0);
            EXPECT_TRUE(s.Requests("/item.htm").empty());
        }
    }
}

}  // namespace
}  // namespace dp::tests
