/*
 * Carries out the `rules` subcommands: list, test, try, update and rollback, each returning one of
 * the shared exit codes. Every command except test-by-file builds its view of the rules through
 * BookOf. BookOf adds the data folder's installed rules to the process's shared rule book and
 * makes the remembered rule active. Normal output goes to stdout and problems go to stderr with
 * the command prefix, each line flushed at once. Words come from Say, so they follow the language
 * chosen in RulesMain.
 */
#include "batch/RulesMain.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchRun.h"
#include "batch/RulesTry.h"
#include "cli/BatchWords.h"
#include "file/BoundedFile.h"
#include "rules/RuleBook.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"
#include "update/RuleBookUpdate.h"

namespace dp::batch {

using cli::Say;

namespace {

void PrintRulesLine(const std::string& text) {
    WriteText(stdout, text + "\n");
    std::fflush(stdout);
}

void PrintError(const std::string& text) {
    WriteText(stderr, "delist-planner rules: " + text + "\n");
    std::fflush(stderr);
}

// The rules of this data folder: the built-in ones, the installed ones, the
// remembered one active.
RuleBook& BookOf(const std::filesystem::path& data) {
    // Each line returned while adding installed rules is reported as an error, but loading still
    // goes on. A remembered name is applied only when non-empty.
    RuleBook& book = RuleBook::Shared();
    for (const std::string& line : AddInstalledRules(book, data))
        PrintError(line);
    const std::string remembered = RememberedRuleName(data);
    if (!remembered.empty())
        book.SetActive(remembered);
    return book;
}

int List(const RulesOptions& options) {
    RuleBook& book = BookOf(RulesDataFolder(options));
    const std::shared_ptr<const PageRule> active = book.Active();
    // Built-in rules are listed first in their own order, then each rule the book holds whose name
    // is not a built-in one.
    std::vector<std::shared_ptr<const PageRule>> rules = BuiltInRules();
    for (const auto& rule : book.All()) {
        if (!BuiltInRule(rule->Name()))
            rules.push_back(rule);
    }
    for (const auto& listed : rules) {
        // The rule shown is the book's rule of that name. The kind comes from comparing it with
        // the built-in object, so an installed rule that carries a built-in name shows as
        // installed.
        const std::shared_ptr<const PageRule> rule = book.Find(listed->Name());
        std::string line = rule->Name();
        // Names shorter than 10 characters are padded with spaces, e.g. "std" becomes "std" plus 7
        // spaces, so the dates line up. Longer names are kept whole.
        line.resize(std::max<size_t>(line.size(), 10), ' ');
        line += "  " + rule->Date() + "  ";
        // Both words of a language fill the same width (a Chinese character
        // is two columns wide).
        std::string kind = rule == BuiltInRule(rule->Name()) ? Say("built in ", "内置  ")
                                                             : Say("installed", "已安装");
        if (rule == active)
            kind += Say("  active", "  使用中");
        // Trailing padding is trimmed, e.g. a built-in, inactive rule ends in "built in" with no
        // space.
        while (kind.back() == ' ')
            kind.pop_back();
        line += kind;
        PrintRulesLine(line);
    }
    return kExitDone;
}

int Test(const RulesOptions& options) {
    std::shared_ptr<const PageRule> rule;
    std::error_code error;
    const std::filesystem::path path = PathFromUtf8(options.target);
    // An existing path wins over a rule name, so a file named like a rule is tested as a file.
    if (std::filesystem::exists(path, error)) {
        const FileBytes file = ReadBoundedFile(path, kMaxRuleBytes);
        if (!file.ok) {
            PrintError(Say("cannot read the rule file ", "无法读取规则文件 ") + options.target +
                       (file.refusal == ReadRefusal::TooLarge
                            ? Say(" (larger than ", "（超过 ") +
                                  std::to_string(kMaxRuleBytes >> 10) + Say(" KB)", " KB）")
                            : std::string()));
            return kExitRunError;
        }
        const RuleParse parse = ParseRule(file.bytes);
        if (!parse.rule) {
            PrintError(options.target + ": " + parse.error);
            return kExitRunError;
        }
        rule = parse.rule;
    } else {
        rule = BookOf(RulesDataFolder(options)).Find(options.target);
        if (!rule) {
            PrintError(Say("no rule file or rule named ", "没有这个规则文件或规则：") +
                       options.target);
            // An unknown name counts as a bad option, while an unreadable or unparsable file
            // counts as a run error.
            return kExitBadOption;
        }
    }
    const std::vector<RuleCaseResult> results = RunRuleCases(*rule);
    int failed = 0;
    for (const RuleCaseResult& result : results) {
        failed += result.passed ? 0 : 1;
        PrintRulesLine((result.passed ? "PASS  " : "FAIL  ") + result.name +
                       (result.passed ? std::string() : ": " + result.difference));
    }
    PrintRulesLine(
        rule->Label() + ": " + std::to_string(results.size() - static_cast<size_t>(failed)) +
        Say(" passed, ", " 个通过，") + std::to_string(failed) + Say(" failed", " 个未通过") +
        (results.empty() ? Say(" (no test case)", "（没有测试用例）") : std::string()));
    // The exit code comes from AllCasesPassed on the results, not from the failure count printed
    // above.
    return AllCasesPassed(results) ? kExitDone : kExitRunError;
}

int Update(RulesOptions options) {
    std::unique_ptr<sim::SimMarketplace> demo;
    // The demo starts before the version host is checked, so --demo fills versionHost unless
    // --version-host named it.
    if (options.hosts.demo) {
        // The demo's version host serves a signed index that lists no rule.
        demo = cli::StartDemo(options.hosts);
        if (!demo) {
            PrintError(Say("the demo marketplace cannot start", "演示市场无法启动"));
            return kExitRunError;
        }
    }
    RulesUpdateRequest request;
    request.versionHost = options.hosts.endpoints.versionHost;
    if (request.versionHost.empty()) {
        PrintError(Say("no version host: give --version-host URL (or --demo)",
                       "没有版本主机：请用 --version-host 地址（或 --demo）"));
        return kExitBadOption;
    }
    request.trust = DefaultRulesTrust(options.hosts.demo);
    // Each extra key file is added to the default trust. The first one that fails stops the
    // command with a bad-option code before anything is fetched.
    for (const std::string& key : options.trustKeys) {
        if (std::optional<std::string> error = TrustRulesKeyFile(request.trust, key)) {
            PrintError(*error);
            return kExitBadOption;
        }
    }
    request.dataFolder = RulesDataFolder(options);
    const RulesUpdateOutcome outcome =
        UpdateRuleBook(BookOf(request.dataFolder), std::move(request));
    for (const std::string& line : outcome.Lines())
        PrintRulesLine(line);
    using State = RulesUpdateOutcome::State;
    // Success needs an Updated or UpToDate state and no refusals. Any refused rule makes the exit
    // a run error, even after an update.
    return (outcome.state == State::Updated || outcome.state == State::UpToDate) &&
                   outcome.refusals.empty()
               ? kExitDone
               : kExitRunError;
}

int Rollback(const RulesOptions& options) {
    const std::filesystem::path data = RulesDataFolder(options);
    const RuleRollback back = RollBackRules(BookOf(data), data);
    for (const std::string& line : back.lines)
        (back.ok ? PrintRulesLine : PrintError)(line);
    return back.ok ? kExitDone : kExitRunError;
}

}  // namespace

int RulesMain(int argc, char** argv) {
    // argv[0] is the word "rules" and is skipped, so arguments[0] is the subcommand.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    cli::SetBatchLanguage(cli::EnvironmentLanguage());
    return RunRulesCommand(ParseRulesOptions(arguments));
}

int RunRulesCommand(const RulesOptions& options) {
    using Command = RulesOptions::Command;
    switch (options.command) {
        case Command::Help:
            WriteText(stdout, options.message);
            return kExitDone;
        case Command::Error:
            PrintError(options.message);
            return kExitBadOption;
        case Command::List:
            return List(options);
        case Command::Test:
            return Test(options);
        case Command::Try:
            return RulesTry(options, BookOf(RulesDataFolder(options)));
        case Command::Update:
            return Update(options);
        case Command::Rollback:
            return Rollback(options);
    }
    // This line is reached only with a command value outside the listed ones.
    return kExitBadOption;
}

}  // namespace dp::batch
