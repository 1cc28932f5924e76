// The seller's login cookie reaches the marketplace's search and item pages
// and no other host: a whole press with lookups that fall through to the
// item pages, plus the update check, against the simulated marketplace and
// two foreign servers standing in for the lookup services and the version
// page. Every request each of them received is checked.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "collect/CollectJobs.h"
#include "sim/SimMarketplace.h"
#include "support/HostSession.h"
#include "support/LookupHandOver.h"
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
    std::thread updateCheck;
    {
        HostSession s(urls);
        s.session->SetLoginCookie(kCookie);
        RouteFeedbackToLookups(*s.window, s.session);
        updateCheck = std::thread([session = s.session] { UpdateCheck(session); });
        s.window->SetKeyword("abc");
        s.window->SetChoices(1, 1, 2);
        s.window->OnUi([&] { Collect(s.session); });
        ASSERT_TRUE(s.window->WaitFor([&] {
            return s.session->Work().Outstanding() == 0 && s.window->FlagCaption() == Gbk("已结束");
        }));
        ASSERT_TRUE(serviceBAndVersion.WaitForRequests(1));
    }  // closes the session: the update check ends too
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

}  // namespace
}  // namespace dp::tests
