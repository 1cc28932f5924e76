#pragma once
// A page rules update: the version host's signed index, the rules newer than
// the program's, each checked against the index's SHA-256 and then by its own
// test cases, and only then installed in the rules folder. A rule refused on
// the way (signature, hash, size, its own cases or limits) is named in one
// line and the rule in use stays. Rules are data only: nothing in them runs.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/CancelToken.h"
#include "text/Clock.h"
#include "update/RuleFolder.h"
#include "update/RulesIndex.h"
#include "update/RulesKeys.h"

namespace dp {

// What the update asks of the rule reader (the rules library), so it
// installs only what the program can use.
struct RuleChecks {
    // Why this rule file cannot be used, in one line: it cannot be read
    // within its limits, names another rule or date than `entry`, or fails one
    // of its own test cases. nullopt when it passes.
    std::function<std::optional<std::string>(std::string_view json, const RulesIndexEntry& entry)>
        check;
    // The date of the rule of this name the program has now, built in or
    // installed; "" when it has none.
    std::function<std::string(const std::string& name)> dateOf;
    // Puts the rules just installed to use (may be empty: nothing to do).
    std::function<void(const std::vector<RuleFile>& installed)> activate;
};

struct RulesUpdateRequest {
    std::string versionHost;  // "" : nothing to update from
    RulesTrust trust;
    std::filesystem::path dataFolder;  // the rules go into its rules/
    std::string activeRule;            // kept for `rules rollback`
    const CancelToken* cancel = nullptr;
};

struct RulesUpdateOutcome {
    enum class State {
        NoHost,       // no version host: nothing was asked
        Unreachable,  // the index or its signature could not be fetched
        Refused,      // the index was refused (signature, format)
        UpToDate,     // nothing newer, or every newer rule refused
        Updated,      // at least one rule installed
        Cancelled,
    };
    State state = State::NoHost;
    std::vector<RulesIndexEntry> installed;
    std::vector<std::string> refusals;  // one line for each refused rule
    std::string error;                  // Unreachable, Refused: one line
    // The lines to show: the error, each refusal, each installed rule.
    std::vector<std::string> Lines() const;
};

// The largest signature file and index taken (their caps as answers).
constexpr size_t kMaxRulesSignatureBytes = 4096;

RulesUpdateOutcome UpdateRules(const RulesUpdateRequest& request, const RuleChecks& checks);

// The updates of one run: one at a time; a caller that comes while another
// runs waits for it and gets its outcome, and one within kRulesUpdatePause of
// the last gets the last outcome again, so the pages of a press that all meet
// a changed page ask the version host once.
constexpr std::chrono::seconds kRulesUpdatePause{60};

class RulesUpdater {
  public:
    RulesUpdater(RulesUpdateRequest request, RuleChecks checks);

    // `activeRule`: the rule in use now (for the rollback point).
    RulesUpdateOutcome Update(const std::string& activeRule, const CancelToken* cancel);

  private:
    RulesUpdateRequest m_request;
    RuleChecks m_checks;
    std::mutex m_mutex;  // held for a whole update
    std::optional<RulesUpdateOutcome> m_last;
    SystemTime m_lastTime;
};

}  // namespace dp
