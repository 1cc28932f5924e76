/*
 * Keeps, per host, the token cookies taken from answers and merges them into cookie text going
 * out. Take parses a cookie text with Pairs and stores only the named cookie and its "_enc"
 * companion under the host. WithTokens drops any same-named pair from the caller's text and
 * appends the stored ones. Token returns the part of the stored value before the first "_". Every
 * public method locks m_mutex, and the Locked helpers expect it held, so Tokens reads both results
 * from one state of the jar.
 */
#include "collect/TokenJar.h"

#include <string_view>
#include <vector>

namespace dp {

namespace {

// Only spaces are stripped, not tabs, from both ends; an all-space text becomes empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The name=value pairs of a Cookie header's text, in order.
std::vector<std::pair<std::string, std::string>> Pairs(std::string_view cookies) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!cookies.empty()) {
        const size_t end = cookies.find(';');
        const std::string_view piece = Trimmed(cookies.substr(0, end));
        // With no ';' left, end is npos: substr(0, npos) already took the rest, and emptying
        // cookies ends the loop.
        cookies = end == std::string_view::npos ? std::string_view() : cookies.substr(end + 1);
        const size_t eq = piece.find('=');
        // A piece without '=' or with an empty name ("=x") is dropped; "a=" is kept with an empty
        // value.
        if (eq == std::string_view::npos || eq == 0)
            continue;
        out.emplace_back(std::string(Trimmed(piece.substr(0, eq))),
                         std::string(Trimmed(piece.substr(eq + 1))));
    }
    return out;
}

}  // namespace

TokenJar& TokenJar::Shared() {
    // A function-local static, built once on first use; C++ makes that first construction
    // thread-safe.
    static TokenJar jar;
    return jar;
}

std::string TokenJar::Token(const std::string& host, const std::string& cookieName) const {
    std::lock_guard lock(m_mutex);
    return TokenLocked(host, cookieName);
}

std::string TokenJar::TokenLocked(const std::string& host, const std::string& cookieName) const {
    const auto jar = m_cookies.find(host);
    if (jar == m_cookies.end())
        return {};
    const auto it = jar->second.find(cookieName);
    if (it == jar->second.end())
        return {};
    // With no '_', find gives npos and substr keeps the whole value; "abc_123" gives "abc".
    return it->second.substr(0, it->second.find('_'));
}

TokenJar::Snapshot TokenJar::Tokens(const std::string& host, const std::string& cookieName,
                                    const std::string& cookies) const {
    std::lock_guard lock(m_mutex);
    return {TokenLocked(host, cookieName), WithTokensLocked(host, cookies)};
}

std::string TokenJar::WithTokens(const std::string& host, const std::string& cookies) const {
    std::lock_guard lock(m_mutex);
    return WithTokensLocked(host, cookies);
}

std::string TokenJar::WithTokensLocked(const std::string& host, const std::string& cookies) const {
    const auto jar = m_cookies.find(host);
    // With nothing stored for the host, the caller's text comes back unchanged, not re-spaced.
    if (jar == m_cookies.end() || jar->second.empty())
        return cookies;
    std::string out;
    // The caller's pairs come first, in their order, minus names the jar holds; then the jar's
    // pairs in name order (std::map). "a=1; _m_h5_tk=old" with a stored _m_h5_tk=new gives "a=1;
    // _m_h5_tk=new".
    for (const auto& [name, value] : Pairs(cookies)) {
        if (jar->second.count(name) > 0)
            continue;
        if (!out.empty())
            out += "; ";
        out += name + "=" + value;
    }
    for (const auto& [name, value] : jar->second) {
        if (!out.empty())
            out += "; ";
        out += name + "=" + value;
    }
    return out;
}

void TokenJar::Take(const std::string& host, const std::string& cookieName,
                    const std::string& cookies) {
    std::lock_guard lock(m_mutex);
    for (const auto& [name, value] : Pairs(cookies)) {
        // Only exact names match. A later Take overwrites the stored value, and a cookie absent
        // from the text leaves the stored one as it is.
        if (name == cookieName || name == cookieName + "_enc")
            m_cookies[host][name] = value;
    }
}

void TokenJar::Clear() {
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

}  // namespace dp
