/*
 * Turns the words after "rules" into a RulesOptions. The first word picks the command, then
 * options are matched by name against a table of setters. Each setter writes into the result and
 * returns an error text, and the first error makes the whole result an Error command carrying that
 * message. Host options come from the shared host table, and --demo is a plain flag. A help
 * request anywhere returns fresh options holding the help text. Required arguments are checked
 * last, once the whole command line has been read.
 */
#include "batch/RulesOptions.h"

#include <functional>

#include "batch/BatchOptions.h"
#include "cli/BatchWords.h"
#include "cli/HelpEntry.h"
#include "store/UserFolders.h"
#include "text/PathText.h"

namespace dp::batch {

using cli::HelpEntry;
using cli::Say;

namespace {

// Only the command and message are set; every other field keeps its default.
RulesOptions RulesRefused(const std::string& message) {
    RulesOptions options;
    options.command = RulesOptions::Command::Error;
    options.message = message;
    return options;
}

struct ValueOption {
    std::string name;
    std::function<std::string(const std::string&)> set;  // the error, or ""
};

}  // namespace

RulesOptions ParseRulesOptions(const std::vector<std::string>& arguments) {
    using Command = RulesOptions::Command;
    RulesOptions result;
    if (arguments.empty())
        return RulesRefused(Say("which command? list, test, try, update or rollback (see --help)",
                                "要做什么？list、test、try、update 或 rollback（见 --help）"));
    const std::string& word = arguments[0];
    // When help is the first word, the result carries only the help text in its message, and the
    // command keeps its default.
    if (word == "-h" || word == "--help" || word == "help") {
        result.message = RulesHelpText();
        return result;
    }
    const std::pair<const char*, Command> commands[] = {{"list", Command::List},
                                                        {"test", Command::Test},
                                                        {"try", Command::Try},
                                                        {"update", Command::Update},
                                                        {"rollback", Command::Rollback}};
    bool known = false;
    // The names are distinct, so at most one matches.
    for (const auto& [name, command] : commands) {
        if (word == name) {
            result.command = command;
            known = true;
        }
    }
    if (!known)
        return RulesRefused(Say("unknown command '", "不认识的命令 '") + word + "'");

    // The setters capture result by reference, so they are only valid during this call.
    std::vector<ValueOption> valued = {
        {"keyword",
         [&](const std::string& v) {
             const KeywordCheck check = CheckKeyword(v);
             // The checked keyword is stored even when the check fails. The returned error then
             // refuses the parse, so the stored value is never used.
             result.keyword = check.keyword;
             return check.error;
         }},
        {"cookie-file",
         [&](const std::string& v) {
             result.cookieFile = v;
             return v.empty()
                        ? Say("--cookie-file needs a file name", "--cookie-file 需要一个文件名")
                        : "";
         }},
        {"trust-rules-key",
         [&](const std::string& v) {
             result.trustKeys.push_back(v);
             return v.empty() ? Say("--trust-rules-key needs a file name",
                                    "--trust-rules-key 需要一个文件名")
                              : "";
         }},
        {"data-dir",
         [&](const std::string& v) {
             result.dataDir = v;
             return v.empty() ? Say("--data-dir needs a folder", "--data-dir 需要一个文件夹") : "";
         }},
    };
    // Each host setter captures its index by value, so it writes its own endpoint and marks it as
    // named for the demo.
    for (int i = 0; i < cli::kHostOptionCount; ++i) {
        valued.push_back(
            {cli::HostOptions()[static_cast<size_t>(i)].name, [&result, i](const auto& v) {
                 return cli::SetHostOption(result.hosts, i, v).value_or("");
             }});
    }
    valued.push_back({cli::kDemoAnswerOptionName, [&result](const std::string& v) {
                          return cli::SetDemoAnswer(result.hosts, v).value_or("");
                      }});

    bool help = false;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A help flag after the command is only remembered. Parsing goes on, so a later bad
        // argument is still refused before any help is shown.
        if (argument == "-h" || argument == "--help") {
            help = true;
            continue;
        }
        if (argument == "--" + std::string(cli::kDemoOptionName)) {
            result.hosts.demo = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            // Only test takes a bare word, and only one: e.g. "test a b" refuses "b".
            if (result.command == Command::Test && result.target.empty()) {
                result.target = argument;
                continue;
            }
            return RulesRefused(Say("unexpected argument '", "多余的参数 '") + argument + "'");
        }
        const size_t equals = argument.find('=');
        // For "--data-dir=x" the '=' sits at index 10, so substr(2, 8) gives "data-dir". Without
        // '=', the rest after "--" is the name.
        const std::string name =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        bool found = false;
        for (const ValueOption& option : valued) {
            if (option.name != name)
                continue;
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken whole, even when it starts with "--": "--data-dir
                // --demo" sets the folder to "--demo".
                value = arguments[++i];
            } else {
                return RulesRefused("--" + name + Say(" needs a value", " 需要一个值"));
            }
            if (const std::string error = option.set(value); !error.empty())
                return RulesRefused(error);
            // Repeating an option overwrites its value, except --trust-rules-key, whose files
            // accumulate.
            found = true;
        }
        if (!found)
            return RulesRefused(Say("unknown option '--", "不认识的选项 '--") + name + "'");
    }
    // Help returns fresh options, dropping everything parsed so far.
    if (help) {
        RulesOptions shown;
        shown.message = RulesHelpText();
        return shown;
    }
    // These checks come after help, so "test --help" shows help rather than refusing the missing
    // target.
    if (result.command == Command::Test && result.target.empty())
        return RulesRefused(Say("rules test needs a rule file or a rule's name",
                                "rules test 需要一个规则文件或规则名"));
    if (result.command == Command::Try && result.keyword.empty())
        return RulesRefused(Say("rules try needs --keyword K", "rules try 需要 --keyword 关键词"));
    return result;
}

std::string RulesHelpText() {
    std::string text =
        Say("Usage: delist-planner rules COMMAND [options]\n"
            "\n"
            "The page rules: how the program reads the marketplace's pages.\n"
            "\n"
            "Commands:\n",
            "用法：delist-planner rules 命令 [选项]\n"
            "\n"
            "页面规则：程序读取淘宝页面的方式。\n"
            "\n"
            "命令：\n");
    text += HelpEntry("list", Say("Each rule: name, date, built in or installed, active.",
                                  "每条规则：名称、日期、内置或已安装、是否使用中。"));
    text += HelpEntry("test FILE|NAME",
                      Say("Runs the rule's own test cases: each passes or fails, with the "
                          "difference.",
                          "运行规则自带的测试用例：每个用例通过或未通过，以及差别。"));
    text += HelpEntry("try --keyword K",
                      Say("Fetches one search page with each rule and says which reads it.",
                          "用每条规则各采集一页搜索结果，说明哪条能读出。"));
    text += HelpEntry(
        "update",
        Say("Fetches the signed rules index of the version host and installs the "
            "newer rules that pass their own cases, as each start does.",
            "从版本主机取得签名的规则清单，安装更新且通过自带用例的规则（与启动时相同）。"));
    text += HelpEntry("rollback", Say("Puts back the rules as they were before the last update.",
                                      "把规则恢复到上次更新之前。"));
    text += Say("\nOptions:\n", "\n选项：\n");
    // The default data folder is looked up each time the text is built and shown as UTF-8.
    text += HelpEntry("--data-dir DIR",
                      Say("The data folder, whose rules/ holds the installed rules (default " +
                              Utf8FromPath(DefaultDataDir()) + ").",
                          "数据文件夹，已安装的规则在其中的 rules/（默认 " +
                              Utf8FromPath(DefaultDataDir()) + "）。"));
    text += HelpEntry("--trust-rules-key FILE",
                      Say("Also trusts this minisign public key for this run (update).",
                          "本次运行另外信任这个 minisign 公钥（update）。"));
    text += HelpEntry("--cookie-file F", Say("The login cookie for try, as batch reads it.",
                                             "try 使用的登录 Cookie，格式与 batch 相同。"));
    // The host entries come from the same table the parser matches against, so the help and the
    // accepted names stay alike.
    for (const cli::HostOption& host : cli::HostOptions())
        text +=
            HelpEntry("--" + std::string(host.name) + " " + cli::kHostValueName, host.description);
    text += HelpEntry("--demo", cli::DemoOptionDescription());
    return text;
}

std::filesystem::path RulesDataFolder(const RulesOptions& options) {
    // An empty --data-dir value never reaches here, because the parser refuses it. Empty therefore
    // means the option was not given.
    return options.dataDir.empty() ? DefaultDataDir() : PathFromUtf8(options.dataDir);
}

}  // namespace dp::batch
