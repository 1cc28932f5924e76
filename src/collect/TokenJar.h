#pragma once
// The tokens of the marketplace's web client (the cookie "_m_h5_tk" and its
// "_enc" companion), per API host, held in memory for the run only and sent
// to that host alone, merged with the login cookie. Any thread may use it.
#include <map>
#include <mutex>
#include <string>

namespace dp {

class TokenJar {
  public:
    static TokenJar& Shared();

    // The token: the part of the cookie's value before "_" ("" none).
    std::string Token(const std::string& host, const std::string& cookieName) const;
    // The cookie text with the host's token cookies merged in (they win).
    std::string WithTokens(const std::string& host, const std::string& cookies) const;
    // Both at once, from one state of the jar: a sign made with the token
    // must go with the cookie that carries it, whatever other pages take
    // into the jar meanwhile.
    struct Snapshot {
        std::string token;
        std::string cookies;
    };
    Snapshot Tokens(const std::string& host, const std::string& cookieName,
                    const std::string& cookies) const;
    // Takes the token cookies (cookieName and cookieName + "_enc") out of a
    // cookie text that an answer's cookies were merged into.
    void Take(const std::string& host, const std::string& cookieName, const std::string& cookies);
    void Clear();

  private:
    std::string TokenLocked(const std::string& host, const std::string& cookieName) const;
    std::string WithTokensLocked(const std::string& host, const std::string& cookies) const;

    mutable std::mutex m_mutex;
    std::map<std::string, std::map<std::string, std::string>> m_cookies;  // host: name → value
};

}  // namespace dp
