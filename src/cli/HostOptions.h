#pragma once
// The host options that the window program and the batch command share: the
// four web endpoints and the demo marketplace.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <vector>

#include "net/Endpoints.h"
#include "sim/SimMarketplace.h"
#include "update/RulesKeys.h"

namespace dp::cli {

struct HostOption {
    const char* name;  // without the leading "--"
    const char* description;
    const char* chinese;  // the description in Chinese
    std::string Endpoints::*target;
};
// The four hosts, the API host, and --rules NAME (not a host, but chosen
// with them and shared by the same front ends).
constexpr int kHostOptionCount = 6;
constexpr int kRulesOption = 5;
inline constexpr const char* kRulesValueName = "NAME";
// The value name of an option: URL, or NAME for --rules.
const char* HostOptionValueName(int option);
const std::array<HostOption, kHostOptionCount>& HostOptions();
inline constexpr const char* kHostValueName = "URL";
inline constexpr const char* kDemoOptionName = "demo";
const char* DemoOptionDescription();
// --demo-answer=ANSWER: what the demo marketplace answers every search page
// with (a block, or a changed page), to show how the program names it.
inline constexpr const char* kDemoAnswerOptionName = "demo-answer";
inline constexpr const char* kDemoAnswerValueName = "ANSWER";
const char* DemoAnswerOptionDescription();
// The cookie with which a request passes the demo's login or verification
// page, as a logged-in browser's cookie would.
inline constexpr const char* kDemoLoginCookie = "dp_demo_login=1";

// --trust-rules-key FILE: one more minisign public key whose signature makes
// a rules index trusted, for this run (may be given more than once).
inline constexpr const char* kTrustRulesKeyOptionName = "trust-rules-key";
inline constexpr const char* kTrustRulesKeyValueName = "FILE";
const char* TrustRulesKeyOptionDescription();
const char* TrustRulesKeyOptionDescriptionChinese();

// The endpoints the options chose, and which of them they named (--demo
// fills in the rest).
struct HostChoice {
    Endpoints endpoints;
    std::array<bool, kHostOptionCount> set{};
    bool demo = false;
    sim::Answer demoAnswer = sim::Answer::Normal;
    sim::Markup demoMarkup = sim::Markup::Both;
    std::vector<std::string> trustRulesKeys;  // UTF-8 paths, as given
};

// Notes a --trust-rules-key file; the error text for an empty value.
std::optional<std::string> AddTrustRulesKey(HostChoice& choice, const std::string& value);

// The keys of the run: the maker's, the simulator's with --demo, and each
// --trust-rules-key file. The error line of a file that cannot be read or
// holds no key, else nothing.
std::optional<std::string> RulesTrustOf(const HostChoice& choice, RulesTrust& trust);

// Sets the demo's answer from its option value (login, verify, 403, 429,
// 503, changed; api: it serves only the JSON API; v2: its search pages in
// a changed markup and no API; normal for none); it implies --demo. Returns the error text
// for another value, else nothing.
std::optional<std::string> SetDemoAnswer(HostChoice& choice, const std::string& value);

// Sets the endpoint of `option` from its value. Returns the error text for a
// malformed URL or a page rule name that no rule could have (naming the
// option), else nothing; whether the rule is known is told by ApplyRuleChoice,
// once the installed rules are in the book.
std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value);

// Makes the page rule of the run active: the rules installed in the data
// folder join the book first, then the one --rules chose (for this run
// only), else the one remembered in the data folder (a fresh install:
// classic), and tells the rule book to remember there the rule that takes
// over when a page changes. The error text when --rules names a rule that
// is neither built in nor installed, else nothing.
std::optional<std::string> ApplyRuleChoice(const Endpoints& endpoints,
                                           const std::filesystem::path& dataFolder);

// "页面规则：classic 2026-12-14" (UTF-8), the rule in use as the window and
// --version show it.
std::string RuleInUseText();

// Starts the demo marketplace on a free loopback port, with the chosen
// answer, and points every endpoint the options did not name at it. nullptr
// when it cannot start.
std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice);

}  // namespace dp::cli
