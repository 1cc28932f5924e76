/*
 * Set and Get guard the cookie with the mutex. For hands out Get's copy only when it is non-empty
 * and LoginCookieMayGo accepts the URL.
 */
#include "net/LoginCookie.h"

#include "net/CookieRouting.h"

namespace dp {

void LoginCookie::Set(std::string cookie) {
    std::lock_guard lock(m_mutex);
    m_cookie = std::move(cookie);
}

std::string LoginCookie::Get() const {
    std::lock_guard lock(m_mutex);
    return m_cookie;
}

std::string LoginCookie::For(const std::string& url) const {
    std::string cookie = Get();
    if (cookie.empty() || !LoginCookieMayGo(m_searchHost, url))
        return {};
    return cookie;
}

}  // namespace dp
