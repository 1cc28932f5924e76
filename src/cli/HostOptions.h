#pragma once
// The host options that the window program and the batch command share: the
// four web endpoints and the demo marketplace.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "net/Endpoints.h"
#include "sim/SimMarketplace.h"

namespace dp::cli {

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
// --demo-answer=ANSWER: what the demo marketplace answers every search page
// with (a block, or a changed page), to show how the program names it.
inline constexpr const char* kDemoAnswerOptionName = "demo-answer";
inline constexpr const char* kDemoAnswerValueName = "ANSWER";
const char* DemoAnswerOptionDescription();
// The cookie with which a request passes the demo's login or verification
// page, as a logged-in browser's cookie would.
inline constexpr const char* kDemoLoginCookie = "dp_demo_login=1";

// The endpoints the options chose, and which of them they named (--demo
// fills in the rest).
struct HostChoice {
    Endpoints endpoints;
    std::array<bool, kHostOptionCount> set{};
    bool demo = false;
    sim::Answer demoAnswer = sim::Answer::Normal;
};

// Sets the demo's answer from its option value (login, verify, 403, 429,
// 503, changed; normal for none); it implies --demo. Returns the error text
// for another value, else nothing.
std::optional<std::string> SetDemoAnswer(HostChoice& choice, const std::string& value);

// Sets the endpoint of `option` from its value. Returns the error text for a
// malformed URL (naming the option), else nothing.
std::optional<std::string> SetHostOption(HostChoice& choice, int option, const std::string& value);

// Starts the demo marketplace on a free loopback port, with the chosen
// answer, and points every endpoint the options did not name at it. nullptr
// when it cannot start.
std::unique_ptr<sim::SimMarketplace> StartDemo(HostChoice& choice);

}  // namespace dp::cli
