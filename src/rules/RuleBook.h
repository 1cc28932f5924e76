#pragma once
// The rules the program knows in this run and the one in use. The built-in
// rules are always there; others (installed by an update) are added. Any
// thread may read it; a page job takes the active rule once and keeps it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rules/PageRule.h"

namespace dp {

// The rules built into the program, "classic" first, then "h5api". Each is
// read (and its cases run by the tests) from the files in rules/ of the
// source tree, compiled in as text.
const std::vector<std::shared_ptr<const PageRule>>& BuiltInRules();
std::shared_ptr<const PageRule> BuiltInRule(const std::string& name);  // null: none such

class RuleBook {
  public:
    // The book of the process: the built-in rules, "classic" active.
    static RuleBook& Shared();

    std::shared_ptr<const PageRule> Active() const;
    // Makes `rule` the active one, adding it (in place of one of the same
    // name) when the book does not hold it.
    void SetActive(std::shared_ptr<const PageRule> rule);
    // Makes the rule of this name active; false when the book has none.
    bool SetActive(const std::string& name);
    // Adds a rule, replacing one of the same name (a built-in one too).
    void Add(std::shared_ptr<const PageRule> rule);
    std::shared_ptr<const PageRule> Find(const std::string& name) const;
    // Every rule, the active one first, then in the order they were added.
    std::vector<std::shared_ptr<const PageRule>> All() const;
    // Back to the built-in rules with "classic" active and no data folder (for tests).
    void Reset();

    // Where the active rule's name is remembered (<data folder>/rules/active);
    // empty (the default, and with --rules): nowhere.
    void SetDataFolder(std::filesystem::path dataFolder);
    // Makes `rule` active, as SetActive, and remembers it in the data folder.
    void Switch(std::shared_ptr<const PageRule> rule);

    RuleBook();

  private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The remembered choice: <data folder>/rules/active holds the active rule's
// name. "" when there is none (a fresh install: classic).
std::string RememberedRuleName(const std::filesystem::path& dataFolder);
// Writes it through the safe writer; 0 when written, else the errno.
int RememberRuleName(const std::filesystem::path& dataFolder, const std::string& name);

}  // namespace dp
