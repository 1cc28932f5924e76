#pragma once
// The host options that the window program and the batch command share: the
// four web endpoints and the demo marketplace.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "model/Endpoints.h"
#include "sim/SimMarketplace.h"

namespace dp::batch {

struct HostOption {
    const char* name;  // without the leading "--"
    const char* description;
    std::string Endpoints::*target;
};
constexpr int kHostOptionCount = 4;
const std::array<HostOption, kHostOptionCount>& HostOptions();
inline constexpr const char* kHostValueName = "URL";
inline constexpr const char* kDemoOptionName = "demo";
const char* DemoOptionDescription();

// The endpoints the options chose, and which of them they named (--demo
// fills in the rest).
struct HostChoice {
    Endpoints endpoints;
    std::array<bool, kHostOptionCount> set{};
    bool demo = false;
};

// Sets the endpoint of `option` from its value. Returns the error text for a
// malformed URL (naming the option), else nothing.
std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value);

// Starts the demo marketplace on a free loopback port and points every
// endpoint the options did not name at it. nullptr when it cannot start.
std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice);

}  // namespace dp::batch
