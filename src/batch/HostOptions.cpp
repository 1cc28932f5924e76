/*
 * Keeps one table of the four host options, each naming an Endpoints member through a member
 * pointer. Option parsing, help text and the demo setup all walk the same table by index.
 * SetHostOption normalizes a URL into its member and marks that index as named. StartDemo later
 * fills only the members still unmarked with the demo marketplace's base URL.
 */
#include "batch/HostOptions.h"

#include "net/HostUrl.h"

namespace dp::batch {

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

std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value) {
    // at() throws std::out_of_range for an option outside 0 to 3.
    const HostOption& host = HostOptions().at(static_cast<size_t>(option));
    const std::optional<std::string> url = NormalizeHostUrl(value);
    if (!url) {
        return "Malformed URL for --" + std::string(host.name) + ": '" + value +
               "' (expected http:// or https://, a host and an optional port, e.g. "
               "http://127.0.0.1:8080)";
    }
    // The member pointer selects which Endpoints string receives the normalized URL, so the value
    // stored is the normalized form, not the raw text.
    choice.endpoints.*host.target = *url;
    // Marking the index keeps StartDemo from overwriting this endpoint.
    choice.set[static_cast<size_t>(option)] = true;
    return std::nullopt;
}

std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice) {
    auto marketplace = std::make_unique<sim::SimMarketplace>();
    // Port 0 lets the demo pick a free port. On failure nothing in choice has been changed yet.
    if (!marketplace->Start(0))
        return nullptr;
    const std::string base = marketplace->BaseUrl();
    // For example, if only --search-host was given, the other three endpoints all point at the
    // demo's base URL.
    for (int i = 0; i < kHostOptionCount; ++i) {
        if (!choice.set[static_cast<size_t>(i)])
            choice.endpoints.*HostOptions()[static_cast<size_t>(i)].target = base;
    }
    return marketplace;
}

}  // namespace dp::batch
