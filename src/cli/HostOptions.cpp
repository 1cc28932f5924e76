/*
 * Holds the option tables and setters that turn host, demo, rule and trust-key options into a
 * HostChoice, and then applies that choice. SetHostOption, SetDemoAnswer and AddTrustRulesKey fill
 * the choice while the options are parsed. RulesTrustOf builds the run's keys from it.
 * ApplyRuleChoice picks the active page rule once the data folder is known. StartDemo points every
 * endpoint that was not named at a local demo marketplace, and the `set` flags that SetHostOption
 * writes keep named hosts from being overwritten.
 */
#include "cli/HostOptions.h"

#include "net/HostUrl.h"
#include "rules/RuleBook.h"
#include "update/RuleBookUpdate.h"

namespace dp::cli {

const std::array<HostOption, kHostOptionCount>& HostOptions() {
    // The order is the option index. Entry 5 must stay the rules option to match kRulesOption, and
    // each entry's member pointer names the Endpoints field its value fills.
    static const std::array<HostOption, kHostOptionCount> options = {{
        {"search-host", "Marketplace search host (default http://s.taobao.com).",
         "淘宝搜索主机（默认 http://s.taobao.com）。", &Endpoints::searchHost},
        {"service-a-host", "Host of delisting-time lookup service A (none by default).",
         "下架时间查询服务 A 的主机（默认没有）。", &Endpoints::serviceAHost},
        {"service-b-host", "Host of delisting-time lookup service B (none by default).",
         "下架时间查询服务 B 的主机（默认没有）。", &Endpoints::serviceBHost},
        {"version-host", "Host of the version page /40.html (none by default).",
         "版本页 /40.html 的主机（默认没有）。", &Endpoints::versionHost},
        {"api-host",
         "Host of the marketplace's JSON search API, for a page rule that reads it (default "
         "the rule's own, or the search host when --search-host is given).",
         "淘宝 JSON 搜索接口的主机（默认是页面规则自己的；给出 --search-host 时就是搜索主机）。",
         &Endpoints::apiHost},
        {"rules",
         "The page rule that reads the marketplace in this run: classic (its search pages) or "
         "h5api (its JSON search API); default the one in use.",
         "这次运行读淘宝所用的页面规则：classic（搜索页）或 h5api（JSON 搜索接口）；"
         "默认是正在使用的。",
         &Endpoints::pageRule},
    }};
    return options;
}

const char* HostOptionValueName(int option) {
    return option == kRulesOption ? kRulesValueName : kHostValueName;
}

const char* DemoOptionDescription() {
    return "Starts the built-in demo marketplace on a free loopback port and points every host "
           "at it (explicit hosts still win).";
}

namespace {

// Maps each --demo-answer value to the answer and markup it sets; only api and v2 change the
// markup from Both.
const struct {
    const char* value;
    sim::Answer answer;
    sim::Markup markup;
} kDemoAnswers[] = {
    {"normal", sim::Answer::Normal, sim::Markup::Both},
    {"login", sim::Answer::LoginRedirect, sim::Markup::Both},
    {"verify", sim::Answer::Verification, sim::Markup::Both},
    {"403", sim::Answer::Forbidden, sim::Markup::Both},
    {"429", sim::Answer::TooManyRequests, sim::Markup::Both},
    {"503", sim::Answer::Unavailable, sim::Markup::Both},
    {"changed", sim::Answer::ChangedMarkup, sim::Markup::Both},
    {"api", sim::Answer::Normal, sim::Markup::Api},
    {"v2", sim::Answer::Normal, sim::Markup::V2},
};

}  // namespace

const char* DemoAnswerOptionDescription() {
    return "With the demo (implied): every search page is answered with ANSWER, to show how "
           "the program names it: login (a redirect to the demo's login page), verify (a slider "
           "page), 403, 429 or 503 (a refusal), changed (a search page in a markup the program "
           "does not know), api (only the marketplace's JSON search API, no item on its search "
           "pages), v2 (search pages in a markup only an updated page rule reads), normal (the "
           "default). A request with the login cookie "
           "dp_demo_login=1 passes the login and the verification.";
}

// The match is exact and case-sensitive. A known value also turns the demo on, so --demo-answer
// alone starts it.
std::optional<std::string> SetDemoAnswer(HostChoice& choice, const std::string& value) {
    for (const auto& entry : kDemoAnswers) {
        if (value == entry.value) {
            choice.demoAnswer = entry.answer;
            choice.demoMarkup = entry.markup;
            choice.demo = true;
            return std::nullopt;
        }
    }
    return "Unknown value for --" + std::string(kDemoAnswerOptionName) + ": '" + value +
           "' (expected login, verify, 403, 429, 503, changed, api, v2 or normal)";
}

const char* TrustRulesKeyOptionDescription() {
    return "Also trusts this minisign public key for the page rules the version host publishes, "
           "for this run (for maintainers and tests; may be given more than once).";
}

const char* TrustRulesKeyOptionDescriptionChinese() {
    return "这次运行也信任这个 minisign 公钥签名的页面规则（供维护者和测试用；可以给多次）。";
}

// Keys are only noted here, duplicates included; RulesTrustOf reads the files later.
std::optional<std::string> AddTrustRulesKey(HostChoice& choice, const std::string& value) {
    if (value.empty())
        return "--" + std::string(kTrustRulesKeyOptionName) + " needs a file name";
    choice.trustRulesKeys.push_back(value);
    return std::nullopt;
}

// Starts from the default trust, which includes the demo's key when --demo is on, and adds the key
// files in the order given. The first file that fails returns its error, leaving `trust` with the
// keys added before it.
std::optional<std::string> RulesTrustOf(const HostChoice& choice, RulesTrust& trust) {
    trust = DefaultRulesTrust(choice.demo);
    for (const std::string& key : choice.trustRulesKeys) {
        if (std::optional<std::string> error = TrustRulesKeyFile(trust, key))
            return error;
    }
    return std::nullopt;
}

namespace {

std::string KnownRuleNames() {
    std::string known;
    for (const auto& rule : RuleBook::Shared().All())
        known += (known.empty() ? "" : ", ") + rule->Name();
    return known;
}

// What a rule file's name may be: [a-z0-9_-], 1 to 32 characters.
bool IsRuleName(const std::string& name) {
    // Checks bytes only, so upper-case letters, dots and non-ASCII characters fail: "my-rule"
    // passes, but "My.rule" does not.
    if (name.empty() || name.size() > 32)
        return false;
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value) {
    // at() throws std::out_of_range for an index outside 0 to 5.
    const HostOption& host = HostOptions().at(static_cast<size_t>(option));
    if (option == kRulesOption) {
        // An installed rule is known only once the data folder is: a name
        // that could be one waits for ApplyRuleChoice.
        if (!RuleBook::Shared().Find(value) && !IsRuleName(value))
            return "Unknown page rule for --rules: '" + value + "' (known: " + KnownRuleNames() +
                   ")";
        // For example, a built-in "classic" or a well-formed "my_rule" is stored here, while "My
        // Rule" was rejected above.
        choice.endpoints.pageRule = value;
        choice.set[static_cast<size_t>(option)] = true;
        return std::nullopt;
    }
    // Host values are normalized before they are stored, so every endpoint holds the normalized
    // form rather than the text given.
    const std::optional<std::string> url = NormalizeHostUrl(value);
    if (!url) {
        return "Malformed URL for --" + std::string(host.name) + ": '" + value +
               "' (expected http:// or https://, a host and an optional port, e.g. "
               "http://127.0.0.1:8080)";
    }
    choice.endpoints.*host.target = *url;
    choice.set[static_cast<size_t>(option)] = true;
    return std::nullopt;
}

std::optional<std::string> ApplyRuleChoice(const Endpoints& endpoints,
                                           const std::filesystem::path& dataFolder) {
    RuleBook& book = RuleBook::Shared();
    // An installed rule that does not read is left out; the built-in ones
    // still read every page, so its line is not the run's business.
    AddInstalledRules(book, dataFolder);
    // A --rules name must now be in the book, built in or installed. This branch returns without
    // calling SetDataFolder, so the choice stays with this run.
    if (!endpoints.pageRule.empty()) {
        if (!book.Find(endpoints.pageRule))
            return "Unknown page rule for --rules: '" + endpoints.pageRule +
                   "' (known: " + KnownRuleNames() + ")";
        book.SetActive(endpoints.pageRule);
        return std::nullopt;
    }
    const std::string remembered = RememberedRuleName(dataFolder);
    // When no rule is remembered, the active rule is left as it was.
    if (!remembered.empty())
        book.SetActive(remembered);
    book.SetDataFolder(dataFolder);
    return std::nullopt;
}

std::string RuleInUseText() {
    return "页面规则：" + RuleBook::Shared().Active()->Label();
}

// Start(0) asks for a free port. If it fails, `choice` is left unchanged and nullptr is returned.
// The endpoints then point at the marketplace's base URL, so the caller must keep it alive while
// they are in use.
std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice) {
    auto marketplace = std::make_unique<sim::SimMarketplace>();
    if (!marketplace->Start(0))
        return nullptr;
    marketplace->SetAnswer(sim::Endpoint::Search, choice.demoAnswer);
    marketplace->SetMarkup(choice.demoMarkup);
    marketplace->SetAcceptedCookie(kDemoLoginCookie);
    const std::string base = marketplace->BaseUrl();
    for (int i = 0; i < kHostOptionCount; ++i) {
        // The rules option is skipped because its value is a rule name, not a URL; hosts named on
        // the command line keep their values.
        if (!choice.set[static_cast<size_t>(i)] && i != kRulesOption)
            choice.endpoints.*HostOptions()[static_cast<size_t>(i)].target = base;
    }
    return marketplace;
}

}  // namespace dp::cli
