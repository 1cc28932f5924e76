#pragma once
// The seller's login cookie (the Cookie header's value), held in memory
// only; "" for none. Any thread reads and writes it.
#include <mutex>
#include <string>

namespace dp {

class LoginCookie {
  public:
    // searchHost: "scheme://host[:port]" of the marketplace the cookie belongs to.
    explicit LoginCookie(std::string searchHost = {}) : m_searchHost(std::move(searchHost)) {}
    LoginCookie(const LoginCookie&) = delete;
    LoginCookie& operator=(const LoginCookie&) = delete;

    void Set(std::string cookie);
    std::string Get() const;
    // The cookie for a request to `url`: the login cookie where it may go
    // (LoginCookieMayGo with the search host), else "".
    std::string For(const std::string& url) const;

  private:
    const std::string m_searchHost;
    mutable std::mutex m_mutex;
    std::string m_cookie;
};

}  // namespace dp
