// A login cookie handed to a request stays with the host it was meant for:
// when the answer redirects elsewhere (another port of the same address
// counts as elsewhere), the next request goes without it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/NetTestSupport.h"
#include "net/ReadUrl.h"
#include "net/WebRequest.h"
#include "support/TestServer.h"

namespace dp::tests {
namespace {

bool HasCookie(const sim::RequestRecord& request) {
    for (const auto& [name, value] : request.headers) {
        if (name == "Cookie" || name == "cookie")
            return true;
    }
    return false;
}

class CookieRedirectTest : public NetTest {};

TEST_F(CookieRedirectTest, TheRedirectedRequestGoesWithoutTheCookie) {
    const struct {
        const char* name;
        std::function<std::string(const std::string& url)> fetch;
    } routines[] = {
        {"WebRequest",
         [](const std::string& url) {
             std::string cookies = "login=secret";
             WebRequestOptions options;
             options.cookies = &cookies;
             return WebRequest(url, options);
         }},
        {"ReadUrl",
         [](const std::string& url) {
             ReadUrlOptions options;
             options.cookie = "login=secret";
             return ReadUrl(url, options);
         }},
    };
    for (const auto& routine : routines) {
        SCOPED_TRACE(routine.name);
        TestServer foreign([](const sim::RequestRecord&) {
            return sim::SimResponse{200, {}, "foreign"};
        });
        const std::string target = foreign.Url("/login");
        TestServer home([target](const sim::RequestRecord&) {
            return sim::SimResponse{302, {{"Location", target}}, ""};
        });
        EXPECT_EQ(routine.fetch(home.Url("/search")), "foreign");
        ASSERT_EQ(home.RequestLog().size(), 1u);
        EXPECT_TRUE(HasCookie(home.RequestLog()[0]));
        ASSERT_EQ(foreign.RequestLog().size(), 1u);
        EXPECT_FALSE(HasCookie(foreign.RequestLog()[0])) << foreign.RequestLog()[0].raw;
    }
}

}  // namespace
}  // namespace dp::tests
