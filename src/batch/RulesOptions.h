#pragma once
// The options of `delist-planner rules`: the page rules a maintainer lists,
// tests, tries, updates and rolls back.
#include <filesystem>
#include <string>
#include <vector>

#include "cli/HostOptions.h"

namespace dp::batch {

struct RulesOptions {
    enum class Command { List, Test, Try, Update, Rollback, Help, Error };
    Command command = Command::Help;
    std::string message;  // the help text, or the one-line error

    std::string target;                  // test: a rule file or a rule's name (UTF-8)
    std::string keyword;                 // try: UTF-8, checked
    cli::HostChoice hosts;               // try, update
    std::string cookieFile;              // try
    std::vector<std::string> trustKeys;  // update: --trust-rules-key files
    std::string dataDir;                 // empty: the store's default folder
};

// `arguments` are those after "rules".
RulesOptions ParseRulesOptions(const std::vector<std::string>& arguments);

std::string RulesHelpText();

// The data folder the options name, else the store's default one.
std::filesystem::path RulesDataFolder(const RulesOptions& options);

}  // namespace dp::batch
