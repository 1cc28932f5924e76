#include "net/CookieRouting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace dp::tests {
namespace {

TEST(CookieRouting, GoesOnlyToTheSearchHostAndItsRegistrableDomain) {
    const struct {
        const char* searchHost;
        const char* url;
        bool sent;
    } cases[] = {
        // The search host itself, any path, any port of a named host.
        {"http://s.taobao.com", "http://s.taobao.com/search?q=a", true},
        {"http://s.taobao.com", "http://S.TaoBao.COM./search", true},
        {"http://s.taobao.com", "http://s.taobao.com:8080/search", true},
        // Sibling hosts on the registrable domain: the item pages.
        {"http://s.taobao.com", "http://item.taobao.com/item.htm?id=1", true},
        {"http://s.taobao.com", "//item.taobao.com/item.htm?id=1", true},
        {"http://s.taobao.com", "https://taobao.com/", true},
        // Another domain, also one that only ends like the marketplace's.
        {"http://s.taobao.com", "http://detail.tmall.com/item.htm?id=1", false},
        {"http://s.taobao.com", "http://nottaobao.com/", false},
        {"http://s.taobao.com", "http://taobao.com.evil.example/", false},
        {"http://s.taobao.com", "http://127.0.0.1/", false},
        // Hosts below a public suffix are strangers to each other.
        {"http://a.com.cn", "http://b.com.cn/", false},
        {"http://s.a.com.cn", "http://item.a.com.cn/", true},
        {"http://com.cn", "http://b.com.cn/", false},
        {"http://shop.github.io", "http://other.github.io/", false},
        // A single label has no registrable domain: the same host only.
        {"http://intranet", "http://intranet:81/search", true},
        {"http://intranet", "http://other/", false},
        // Loopback and numeric hosts: the same host and port only.
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/item.htm?id=1", true},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8081/item.htm?id=1", false},
        {"http://127.0.0.1:8080", "http://localhost:8080/", false},
        {"http://127.0.0.1", "http://127.0.0.1:80/", true},
        {"http://10.0.0.5", "http://10.0.0.6/", false},
        {"http://10.0.0.5", "http://10.0.0.5:81/", false},
        {"http://localhost:8080", "http://localhost:8080/x", true},
        {"http://localhost:8080", "http://localhost:9090/x", false},
        {"http://[::1]:8080", "http://[::1]:8080/item.htm", true},
        {"http://[::1]:8080", "http://[::1]:8081/item.htm", false},
        {"http://[::1]:8080", "http://127.0.0.1:8080/item.htm", false},
        // Never from https down to plain http; up is fine.
        {"https://s.taobao.com", "http://item.taobao.com/", false},
        {"https://s.taobao.com", "https://item.taobao.com/", true},
        // Addresses that cannot be read never get it.
        {"http://s.taobao.com", "", false},
        {"http://s.taobao.com", "item.taobao.com/item.htm", false},
        {"http://s.taobao.com", "ftp://item.taobao.com/", false},
        {"http://s.taobao.com", "http://", false},
        {"http://s.taobao.com", "http://item.taobao.com:99999/", false},
        {"", "http://s.taobao.com/", false},
        // An international name (GBK 淘宝): a stranger whether the locale
        // converts it or not; where it cannot, libcurl's text is still freed.
        {"http://s.taobao.com", "http://\xcc\xd4\xb1\xa6.example/", false},
        {"not a url", "http://s.taobao.com/", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.searchHost) + " -> " + c.url);
        EXPECT_EQ(LoginCookieMayGo(c.searchHost, c.url), c.sent);
    }
}

TEST(CookieRouting, AnswersPageJobsAndLookupsAtOnce) {
    // The suffix list is loaded on first use, by whichever thread asks first.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 200; ++i) {
                if (!LoginCookieMayGo("http://s.taobao.com", "http://item.taobao.com/item.htm") ||
                    LoginCookieMayGo("http://a.com.cn", "http://b.com.cn/")) {
                    ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace dp::tests
