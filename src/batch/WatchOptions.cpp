/*
 * Turns the arguments after "watch" into WatchOptions and builds the watch help text.
 * ParseWatchOptions takes the first argument as the subcommand, then checks each later one against
 * a table of value options and a table of flags. Each entry names the subcommands it is allowed
 * for. The setters write straight into the result and return an error text, or an empty string for
 * success. The first error ends the parse as an Error command, while a help request returns only
 * the help text, and add and remove must end with a keyword.
 */
#include "batch/WatchOptions.h"

#include <cstdio>
#include <functional>

#include "batch/BatchOptions.h"
#include "cli/BatchWords.h"
#include "cli/HelpEntry.h"
#include "store/UserFolders.h"
#include "store/WatchListCheck.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"
#include "text/VisibleText.h"

namespace dp::batch {

using cli::BatchLanguage;
using cli::HelpEntry;
using cli::HostOptions;
using cli::kDemoAnswerOptionName;
using cli::kDemoOptionName;
using cli::kHostOptionCount;
using cli::Language;
using cli::Say;
using cli::SetDemoAnswer;
using cli::SetHostOption;

namespace {

// The message goes through VisibleText, as other argument text shown here does, and ends with a
// pointer to the watch help.
WatchOptions Refused(const std::string& message) {
    WatchOptions result;
    result.command = WatchOptions::Command::Error;
    result.message = VisibleText(message) + Say(" (see 'delist-planner watch --help')",
                                                "（见 'delist-planner watch --help'）");
    return result;
}

struct Subcommand {
    const char* name;
    WatchOptions::Command command;
};
// The first argument must equal one of these names exactly.
constexpr Subcommand kSubcommands[] = {
    {"add", WatchOptions::Command::Add},
    {"remove", WatchOptions::Command::Remove},
    {"list", WatchOptions::Command::List},
    {"run", WatchOptions::Command::Run},
    {"schedule", WatchOptions::Command::Schedule},
    {"unschedule", WatchOptions::Command::Unschedule},
    {"status", WatchOptions::Command::Status},
};

// "HH:MM", 00:00 .. 23:59.
bool ParseClockTime(const std::string& text, int& hour, int& minute) {
    // Each side needs exactly two digits: "9:00" has length 4 and is refused, "09:00" gives 9 and
    // 0, and "24:00" parses but fails the range check.
    if (text.size() != 5 || text[2] != ':')
        return false;
    for (size_t i : {0u, 1u, 3u, 4u}) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    hour = (text[0] - '0') * 10 + (text[1] - '0');
    minute = (text[3] - '0') * 10 + (text[4] - '0');
    // hour and minute are written even when the range check then fails.
    return hour < 24 && minute < 60;
}

}  // namespace

WatchOptions ParseWatchOptions(const std::vector<std::string>& arguments) {
    WatchOptions result;
    // No arguments, or a help word first, yields the default Help command with the help text.
    if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
        result.message = WatchHelpText();
        return result;
    }
    bool known = false;
    for (const Subcommand& sub : kSubcommands) {
        if (arguments[0] == sub.name) {
            result.command = sub.command;
            known = true;
        }
    }
    // An unknown first word is refused before any option is looked at.
    if (!known)
        return Refused(Say("unknown watch command '", "不认识的关注命令 '") + arguments[0] + "'");
    using Command = WatchOptions::Command;
    const Command command = result.command;
    // Only add and remove take a plain argument, their keyword; for the other commands any plain
    // argument is refused.
    const bool takesKeyword = command == Command::Add || command == Command::Remove;

    using Setter = std::function<std::string(const std::string&)>;
    struct ValueOption {
        std::string name;
        std::vector<Command> commands;
        Setter set;
    };
    // These lists say where an option is accepted; under any other subcommand it counts as
    // unknown.
    const std::vector<Command> runOnly = {Command::Run};
    const std::vector<Command> everywhere = {Command::Add,   Command::Remove,   Command::List,
                                             Command::Run,   Command::Schedule, Command::Unschedule,
                                             Command::Status};
    std::vector<ValueOption> valued = {
        {"source",
         {Command::Add},
         [&](const std::string& v) {
             if (v != "all" && v != "tmall")
                 return Say("--source must be all or tmall, not '",
                            "--source 只能是 all 或 tmall，不能是 '") +
                        v + "'";
             // The source is stored as a number: all is 1 and tmall is 2.
             result.source = v == "all" ? 1 : 2;
             return std::string();
         }},
        {"order",
         {Command::Add},
         [&](const std::string& v) {
             if (v != "popularity" && v != "sales")
                 return Say("--order must be popularity or sales, not '",
                            "--order 只能是 popularity 或 sales，不能是 '") +
                        v + "'";
             // popularity is 1 and sales is 2.
             result.sort = v == "popularity" ? 1 : 2;
             return std::string();
         }},
        {"pages",
         {Command::Add},
         [&](const std::string& v) {
             if (v != "1" && v != "2" && v != "3")
                 return Say("--pages must be 1, 2 or 3, not '",
                            "--pages 只能是 1、2 或 3，不能是 '") +
                        v + "'";
             // Once "1", "2" or "3" has matched, its one character gives the page count.
             result.pages = v[0] - '0';
             return std::string();
         }},
        {"my-items",
         {Command::Add},
         [&](const std::string& v) {
             // The name is stored before the emptiness check, but an empty one still refuses the
             // whole parse.
             result.myItemsFile = v;
             return v.empty() ? Say("--my-items needs a file name", "--my-items 需要一个文件名")
                              : "";
         }},
        {"cookie-file",
         {Command::Run, Command::Schedule},
         [&](const std::string& v) {
             result.cookieFile = v;
             return v.empty()
                        ? Say("--cookie-file needs a file name", "--cookie-file 需要一个文件名")
                        : "";
         }},
        {"out", runOnly,
         [&](const std::string& v) {
             result.outDir = v;
             return v.empty() ? Say("--out needs a folder", "--out 需要一个文件夹") : "";
         }},
        {"data-dir", everywhere,
         [&](const std::string& v) {
             result.dataDir = v;
             return v.empty() ? Say("--data-dir needs a folder", "--data-dir 需要一个文件夹") : "";
         }},
        {"weekday",
         {Command::Schedule},
         [&](const std::string& v) {
             // Only one digit from 1 to 7 is taken, so "0", "8" and "07" are refused; Monday is 1.
             if (v.size() != 1 || v[0] < '1' || v[0] > '7')
                 return Say("--weekday must be 1 (Monday) to 7 (Sunday), not '",
                            "--weekday 只能是 1（星期一）到 7（星期日），不能是 '") +
                        v + "'";
             result.weekday = v[0] - '0';
             return std::string();
         }},
        {"time",
         {Command::Schedule},
         [&](const std::string& v) {
             // ParseClockTime writes the result's hour and minute itself.
             if (!ParseClockTime(v, result.hour, result.minute))
                 return Say("--time must be HH:MM (Beijing time), not '",
                            "--time 必须是 时:分（北京时间），不能是 '") +
                        v + "'";
             return std::string();
         }},
    };
    // Each host option gets an entry with its index captured by value, so the setter knows which
    // option it sets; all are for run only.
    for (int i = 0; i < kHostOptionCount; ++i) {
        valued.push_back({HostOptions()[static_cast<size_t>(i)].name, runOnly,
                          [&result, i](const std::string& v) {
                              // A setter with no complaint yields an empty optional, which becomes
                              // the empty string that means success.
                              return SetHostOption(result.hosts, i, v).value_or("");
                          }});
    }
    valued.push_back({kDemoAnswerOptionName, runOnly, [&result](const std::string& v) {
                          return SetDemoAnswer(result.hosts, v).value_or("");
                      }});
    valued.push_back({cli::kTrustRulesKeyOptionName, runOnly, [&result](const std::string& v) {
                          return cli::AddTrustRulesKey(result.hosts, v).value_or("");
                      }});

    bool help = false;
    bool noNotify = false;
    struct FlagOption {
        std::string name;
        std::vector<Command> commands;
        bool* target;
    };
    // Flags take no value. --demo writes straight into the host choice, and --no-notify is turned
    // into notify after the loop.
    const FlagOption flags[] = {
        {"help", everywhere, &help},
        {kDemoOptionName, runOnly, &result.hosts.demo},
        {"no-notify", runOnly, &noNotify},
    };
    // True when the parsed subcommand is one of those listed.
    auto allowed = [command](const std::vector<Command>& commands) {
        for (Command c : commands) {
            if (c == command)
                return true;
        }
        return false;
    };

    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // -h is taken anywhere after the subcommand; any other single-dash word falls to the
        // plain-argument path.
        if (argument == "-h") {
            help = true;
            continue;
        }
        if (!argument.starts_with("--")) {
            // A second plain argument is refused rather than replacing the first keyword.
            if (!takesKeyword || !result.keyword.empty())
                return Refused(Say("unexpected argument '", "多余的参数 '") + argument + "'");
            KeywordCheck check = CheckKeyword(argument);
            if (!check.error.empty())
                return Refused(check.error);
            // The rules a stored row is read back with, its length among them.
            if (command == Command::Add) {
                // Only add checks the keyword against the watch list's row rules; remove takes any
                // keyword that CheckKeyword accepts.
                if (const std::string fault = WatchKeywordFault(check.keyword); !fault.empty())
                    return Refused(fault);
            }
            result.keyword = std::move(check.keyword);
            continue;
        }
        const size_t equals = argument.find('=');
        // For "--pages=2" the '=' is at 7, so the name is the five characters "pages". Without
        // '=', the name is the rest of the word.
        const std::string name =
            argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        bool found = false;
        for (const FlagOption& flag : flags) {
            if (flag.name != name || !allowed(flag.commands))
                continue;
            // A value given to a flag, as in "--no-notify=yes", is refused.
            if (equals != std::string::npos)
                return Refused("--" + name + Say(" takes no value", " 不带值"));
            *flag.target = true;
            found = true;
        }
        for (const ValueOption& option : valued) {
            if (option.name != name || !allowed(option.commands))
                continue;
            std::string value;
            // A value after '=' is used even when empty; otherwise the next argument is consumed.
            // So "--pages 2" and "--pages=2" are the same, and "--out=" is refused by its setter.
            if (equals != std::string::npos)
                value = argument.substr(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return Refused("--" + name + Say(" needs a value", " 需要一个值"));
            // An option may be repeated: a later valid value overwrites an earlier one, while an
            // invalid value anywhere refuses the parse.
            if (const std::string error = option.set(value); !error.empty())
                return Refused(error);
            found = true;
        }
        // An option that is valid only for another subcommand lands here too, as unknown for this
        // one.
        if (!found)
            return Refused(Say("unknown option '--", "不认识的选项 '--") + name + "' " +
                           Say("for watch ", "（watch ") + arguments[0] + Say("", "）"));
    }
    // Help is answered only after every argument is parsed. An invalid argument anywhere still
    // refuses, and a help request drops every option given with it.
    if (help) {
        WatchOptions shown;
        shown.message = WatchHelpText();
        return shown;
    }
    // Notification is on unless --no-notify was given.
    result.notify = !noNotify;
    // This check comes after the help check, so "watch add --help" shows the help instead of
    // asking for a keyword.
    if (takesKeyword && result.keyword.empty())
        return Refused(Say("no keyword: watch ", "没有关键词：watch ") + arguments[0] +
                       Say(" KEYWORD", " 关键词"));
    return result;
}

std::string WatchHelpText() {
    // The language is read when the help is built, so it follows the language WatchMain set before
    // parsing.
    const bool chinese = BatchLanguage() == Language::Chinese;
    std::string text =
        chinese ? "用法：delist-planner watch 命令 [选项]\n\n"
                  "每周关注：定时采集关注的关键词，和上一次关注采集比较，写出报告，"
                  "说明哪些宝贝该换时段。\n\n命令：\n"
                : "Usage: delist-planner watch COMMAND [options]\n\n"
                  "The weekly watch: collects the watched keywords on a schedule, compares each\n"
                  "with its previous watch collection and writes a report of what to move.\n\n"
                  "Commands:\n";
    // Each HelpEntry pairs a command or option with its line in the chosen language; the
    // command-specific options are described inside the command lines.
    text += HelpEntry("add KEYWORD",
                      chinese ? "关注一个关键词（--source all|tmall，--order popularity|sales，"
                                "--pages 1|2|3，--my-items 文件：在这个关键词下竞争的我的宝贝）。"
                              : "Watches a keyword (--source all|tmall, --order popularity|sales, "
                                "--pages 1|2|3, --my-items F: the own items competing under it).");
    text += HelpEntry("remove KEYWORD", chinese ? "不再关注这个关键词。" : "Stops watching it.");
    text += HelpEntry("list", chinese ? "列出关注的关键词。" : "Lists the watched keywords.");
    text +=
        HelpEntry("run", chinese ? "现在运行一次关注（与 batch 相同的 --cookie-file 和主机选项；"
                                   "--out 文件夹，默认 <数据文件夹>/watch/<年-月-日-时分>；"
                                   "--no-notify 不发桌面通知）。"
                                 : "Runs the watch now (batch's --cookie-file and host options; "
                                   "--out DIR, default <data folder>/watch/<yyyy-mm-dd-HHMM>; "
                                   "--no-notify: no desktop notification).");
    text += HelpEntry("schedule",
                      chinese ? "用系统的计划任务每周运行（--weekday 1..7，星期一为 1；"
                                "--time 时:分，北京时间；默认星期一 09:00）。"
                              : "Runs it every week with the platform's scheduler (--weekday "
                                "1..7, Monday is 1; --time HH:MM, Beijing time; default Monday "
                                "09:00).");
    text += HelpEntry("unschedule", chinese ? "取消每周运行。" : "Removes the weekly run.");
    text += HelpEntry("status", chinese ? "下次运行和上次运行的日期与结果。"
                                        : "The next run, and the last run with its date and "
                                          "outcome.");
    text += HelpEntry("--data-dir DIR",
                      chinese ? "历史记录库的文件夹（关注列表也在里面）。"
                              : "Folder of the collection history, which holds the watch list.");
    text += HelpEntry("-h, --help", chinese ? "显示本帮助。" : "Shows this help and exits.");
    return text;
}

// The parser refuses an empty --data-dir, so empty here means the option was not given.
std::filesystem::path WatchDataFolder(const WatchOptions& options) {
    return options.dataDir.empty() ? DefaultDataDir() : PathFromUtf8(options.dataDir);
}

// Each message gets the command's prefix and goes to standard error, flushed at once as Print
// flushes standard output.
void PrintWatchError(const std::string& text) {
    WriteText(stderr, "delist-planner watch: " + text + "\n");
    std::fflush(stderr);
}

}  // namespace dp::batch
