#include "cli/HostOptions.h"

#include "net/HostUrl.h"

namespace dp::cli {

const std::array<HostOption, kHostOptionCount>& HostOptions() {
    static const std::array<HostOption, kHostOptionCount> options = {{
        {"search-host", "Marketplace search host (default http://s.taobao.com).",
         &Endpoints::searchHost},
        {"service-a-host", "Host of delisting-time lookup service A (none by default).",
         &Endpoints::serviceAHost},
        {"service-b-host", "Host of delisting-time lookup service B (none by default).",
         &Endpoints::serviceBHost},
        {"version-host", "Host of the version page /40.html (none by default).",
         &Endpoints::versionHost},
    }};
    return options;
}

const char* DemoOptionDescription() {
    return "Starts the built-in demo marketplace on a free loopback port and points every host "
           "at it (explicit hosts still win).";
}

namespace {

const struct {
    const char* value;
    sim::Answer answer;
} kDemoAnswers[] = {
    {"normal", sim::Answer::Normal},         {"login", sim::Answer::LoginRedirect},
    {"verify", sim::Answer::Verification},   {"403", sim::Answer::Forbidden},
    {"429", sim::Answer::TooManyRequests},   {"503", sim::Answer::Unavailable},
    {"changed", sim::Answer::ChangedMarkup},
};

}  // namespace

const char* DemoAnswerOptionDescription() {
    return "With the demo (implied): every search page is answered with ANSWER, to show how "
           "the program names it: login (a redirect to the demo's login page), verify (a slider "
           "page), 403, 429 or 503 (a refusal), changed (a search page in a markup the program "
           "does not know), normal (the default). A request with the login cookie "
           "dp_demo_login=1 passes the login and the verification.";
}

std::optional<std::string> SetDemoAnswer(HostChoice& choice, const std::string& value) {
    for (const auto& entry : kDemoAnswers) {
        if (value == entry.value) {
            choice.demoAnswer = entry.answer;
            choice.demo = true;
            return std::nullopt;
        }
    }
    return "Unknown value for --" + std::string(kDemoAnswerOptionName) + ": '" + value +
           "' (expected login, verify, 403, 429, 503, changed or normal)";
}

std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value) {
    const HostOption& host = HostOptions().at(static_cast<size_t>(option));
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

std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice) {
    auto marketplace = std::make_unique<sim::SimMarketplace>();
    if (!marketplace->Start(0))
        return nullptr;
    marketplace->SetAnswer(sim::Endpoint::Search, choice.demoAnswer);
    marketplace->SetAcceptedCookie(kDemoLoginCookie);
    const std::string base = marketplace->BaseUrl();
    for (int i = 0; i < kHostOptionCount; ++i) {
        if (!choice.set[static_cast<size_t>(i)])
            choice.endpoints.*HostOptions()[static_cast<size_t>(i)].target = base;
    }
    return marketplace;
}

}  // namespace dp::cli
