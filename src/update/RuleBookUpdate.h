#pragma once
// Rule updates and the rule book of the run: the rule reader checks each
// downloaded rule, an installed rule joins the book at once (the next press
// uses it, no restart), the installed rules join it at start, and a rollback
// puts the book back as it was before the last update.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/RuleBook.h"
#include "update/RulesUpdate.h"

namespace dp {

// Why a downloaded rule cannot be used, in one line (UTF-8): the rule reader
// refuses it (size, JSON, a field, a limit beyond the program's, a pattern),
// it names another rule or date than the index, it has no test case, or one
// of its own cases fails (named, with the difference). nullopt: it passes.
std::optional<std::string> RuleTextRefusal(std::string_view json, const RulesIndexEntry& entry);

// The checks of an update into `book`: RuleTextRefusal, the book's dates,
// and each installed rule added to the book in place of its name's.
RuleChecks RuleBookChecks(RuleBook& book);

// Adds the rules installed in <data folder>/rules/ to the book, each that
// reads and is newer than the book's rule of its name (a built-in rule of a
// later release stays). The lines of those that do not read.
std::vector<std::string> AddInstalledRules(RuleBook& book, const std::filesystem::path& dataFolder);

// One update into the book, the book's active rule kept for the rollback.
RulesUpdateOutcome UpdateRuleBook(RuleBook& book, RulesUpdateRequest request);

// `rules rollback`: the files of the last update back as they were, the book
// rebuilt from the built-in and installed rules, the rule in use before that
// update active and remembered. The lines to show; `ok` false when nothing
// could be rolled back.
struct RuleRollback {
    bool ok = false;
    std::vector<std::string> lines;
};
RuleRollback RollBackRules(RuleBook& book, const std::filesystem::path& dataFolder);

}  // namespace dp
