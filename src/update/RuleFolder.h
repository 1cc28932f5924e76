#pragma once
// The page rules an update installed, in <data folder>/rules/<name>.json,
// each written by the safe writer. The update before replaced or added some;
// what it replaced is kept in rules/previous/, with a note of what it added
// and which rule was in use, so `rules rollback` can put it all back (one
// update deep).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "rules/PageRule.h"

namespace dp {

// The largest rule file taken, from the version host or the folder: the rule
// reader's own limit.
constexpr uintmax_t kMaxRuleFileBytes = kMaxRuleBytes;

struct RuleFile {
    std::string name;
    std::string json;
};

class RuleFolder {
  public:
    // The folder of the installed rules: <data folder>/rules.
    static std::filesystem::path In(const std::filesystem::path& dataFolder);

    explicit RuleFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    const std::filesystem::path& Folder() const { return m_folder; }

    // The installed rules by name (a file that is too large, unreadable or
    // not named as a rule is left out).
    std::vector<RuleFile> ReadInstalled() const;
    std::optional<std::string> ReadInstalled(const std::string& name) const;

    // Installs the rules of one update: each takes its name's file. What they
    // replace becomes the rollback point, in place of the one before, with
    // `activeBefore`, the rule in use until now. The error line, or "".
    std::string Install(const std::vector<RuleFile>& rules, const std::string& activeBefore);

    struct RolledBack {
        bool ok = false;
        std::string error;                  // when not ok: one line
        std::vector<std::string> restored;  // names whose previous file is back
        std::vector<std::string> removed;   // names the update had added
        std::string activeBefore;           // the rule in use before that update
    };
    // Puts the last update's rollback point back, then forgets it.
    RolledBack RollBack();
    bool CanRollBack() const;

  private:
    std::filesystem::path m_folder;
};

}  // namespace dp
