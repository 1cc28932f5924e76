#include "batch/BatchMain.h"

#include <cstdio>
#include <map>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/StopSignals.h"
#include "cli/BatchWords.h"
#include "file/BoundedFile.h"
#include "store/UserFolders.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"

namespace dp::batch {

using cli::EnvironmentLanguage;
using cli::Say;
using cli::SetBatchLanguage;
using cli::StartDemo;

namespace {

void PrintBatchError(const std::string& text) {
    WriteText(stderr, "delist-planner batch: " + text + "\n");
    std::fflush(stderr);
}

// An ssh-like warning: a login readable by others is as good as theirs.
void WarnOfAnOpenCookieFile(const std::string& path, bool ownerOnly) {
    if (ownerOnly)
        return;
    PrintBatchError(
        Say("warning: the cookie file " + path +
                " holds a login and others may read it; make it yours alone: chmod 600 " + path,
            "警告：Cookie 文件 " + path +
                " 里是登录信息，别人也能读取；请只让自己可读：chmod 600 " + path));
}

// The lines of a repeat as a seller looks them up: the first few, then "…".
std::string FirstLines(const std::vector<int>& lines) {
    constexpr size_t kShown = 5;
    std::string text;
    for (size_t i = 0; i < lines.size() && i < kShown; ++i)
        text += (i ? Say(", ", "、") : "") + std::to_string(lines[i]);
    if (lines.size() > kShown)
        text += " …";
    return text;
}

// Each keyword once, in the order first named. A keyword named again is said
// once, with the count and the first lines of the keywords file that name
// it; past a few such keywords, one line counts the rest.
std::vector<std::string> DistinctKeywords(const std::vector<std::string>& keywords,
                                          const std::vector<int>& fileLines) {
    struct Repeat {
        int times = 0;
        std::vector<int> lines;  // in the keywords file, the first few
    };
    const size_t fromCommandLine = keywords.size() - fileLines.size();
    std::vector<std::string> distinct;
    std::map<std::string, Repeat> named;
    std::vector<std::string> repeated;  // in the order they were first repeated
    for (size_t i = 0; i < keywords.size(); ++i) {
        Repeat& repeat = named[keywords[i]];
        if (++repeat.times == 1)
            distinct.push_back(keywords[i]);
        else if (repeat.times == 2)
            repeated.push_back(keywords[i]);
        if (i >= fromCommandLine && repeat.lines.size() < 6)
            repeat.lines.push_back(fileLines[i - fromCommandLine]);
    }
    constexpr size_t kSaid = 5;
    for (size_t i = 0; i < repeated.size() && i < kSaid; ++i) {
        const std::string& keyword = repeated[i];
        const Repeat& repeat = named[keyword];
        const std::string times = std::to_string(repeat.times);
        const std::string lines = repeat.lines.empty()
                                      ? std::string()
                                      : Say(" (lines " + FirstLines(repeat.lines) + ")",
                                            "（第 " + FirstLines(repeat.lines) + " 行）");
        PrintBatchError(
            Say("the keyword '" + keyword + "' is named " + times + " times" + lines +
                    "; collected once",
                "关键词 '" + keyword + "' 给了 " + times + " 次" + lines + "，只采集一次"));
    }
    if (repeated.size() > kSaid) {
        const std::string more = std::to_string(repeated.size() - kSaid);
        PrintBatchError(
            Say(more + " more keywords are named more than once; each is collected once",
                "另有 " + more + " 个关键词给了不止一次，每个只采集一次"));
    }
    return distinct;
}

}  // namespace

int BatchMain(int argc, char** argv) {
    // Output into a closed pipe (`2>&1 | head -1`) fails quietly instead of
    // killing the run.
    IgnoreBrokenPipes();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Before any thread: the run's words follow the locale.
    SetBatchLanguage(EnvironmentLanguage());
    BatchOptions options = ParseBatchOptions(arguments);
    switch (options.outcome) {
        case BatchOptions::Outcome::ShowHelp:
            WriteText(stdout, options.message);
            return kExitDone;
        case BatchOptions::Outcome::Error:
            PrintBatchError(options.message);
            return kExitBadOption;
        case BatchOptions::Outcome::Run:
            break;
    }

    BatchPlan plan;
    std::vector<std::string> keywords = options.keywords;
    // The keywords file's line of each keyword after those of the command line.
    std::vector<int> keywordLines;
    if (!options.keywordsFile.empty()) {
        const InputFile input = ReadInputFile(options.keywordsFile, kMaxKeywordsFileBytes,
                                              "the keywords file", "关键词文件");
        if (!input.error.empty()) {
            PrintBatchError(input.error);
            return input.refused ? kExitBadOption : kExitRunError;
        }
        KeywordsFile file = ParseKeywordsFile(input.bytes);
        if (!file.error.empty()) {
            PrintBatchError(Say("the keywords file ", "关键词文件 ") + options.keywordsFile +
                            Say(", ", "，") + file.error);
            return kExitRunError;
        }
        keywords.insert(keywords.end(), file.keywords.begin(), file.keywords.end());
        keywordLines = std::move(file.lines);
    }
    if (keywords.empty()) {
        PrintBatchError(Say("no keyword: the keywords file ", "没有关键词：关键词文件 ") +
                        options.keywordsFile +
                        Say(" holds none (see 'delist-planner batch --help')",
                            " 里一个也没有（见 'delist-planner batch --help'）"));
        return kExitBadOption;
    }
    // A keyword named twice is collected once: asking again only costs
    // requests, and requests are what makes the marketplace block.
    plan.keywords = DistinctKeywords(keywords, keywordLines);
    if (!options.myItemsFile.empty()) {
        OwnItemsFile file = ReadOwnItemsFile(options.myItemsFile);
        if (!file.error.empty()) {
            PrintBatchError(file.error);
            return kExitBadOption;
        }
        if (!file.ignoredLines.empty()) {
            std::string lines = FirstLines(file.ignoredLines);
            if (file.ignoredCount > 5) {
                const std::string count = std::to_string(file.ignoredCount);
                lines += Say(" (" + count + " lines)", "（共 " + count + " 行）");
            }
            PrintBatchError(Say("the own items file: lines without an item id are ignored: ",
                                "我的宝贝文件里没有商品ID的行被忽略：") +
                            lines);
        }
        plan.ownItems = std::move(file.items);
    }
    if (!options.cookieFile.empty()) {
        const InputFile input = ReadInputFile(options.cookieFile, kMaxCookieFileBytes,
                                              "the cookie file", "Cookie 文件");
        if (!input.error.empty()) {
            PrintBatchError(input.error);
            return input.refused ? kExitBadOption : kExitRunError;
        }
        CookieFile file = ParseCookieFile(input.bytes);
        if (!file.error.empty()) {
            // The cookie itself is never repeated: it is a login.
            PrintBatchError(Say("the cookie file ", "Cookie 文件 ") + options.cookieFile +
                            Say(" is refused: ", " 无法使用：") + file.error);
            return kExitRunError;
        }
        WarnOfAnOpenCookieFile(options.cookieFile, input.ownerOnly);
        plan.cookie = std::move(file.cookie);
    }
    plan.source = options.source;
    plan.sort = options.sort;
    plan.pages = options.pages;
    // The window's analysis choices, from the one settings file; --picks
    // takes the place of its number.
    plan.settings = ReadAnalysisSettings(SettingsFileIn(DefaultConfigDir()));
    plan.picks = options.picksGiven ? options.picks : 0;
    plan.outDir = PathFromUtf8(options.outDir);
    plan.merge = options.merge;
    plan.xlsx = options.xlsx;
    plan.dataDir = options.dataDir.empty() ? DefaultDataDir() : PathFromUtf8(options.dataDir);
    if (plan.dataDir.empty()) {
        // Never the current folder: a store there would be lost from sight.
        PrintBatchError(
            Say("there is no home folder (HOME is not set and the password database has "
                "no entry for this user): give the store's folder with --data-dir",
                "找不到主文件夹（没有设置 HOME，用户数据库里也没有这个用户）：请用 "
                "--data-dir 指定历史记录库的文件夹"));
        return kExitBadOption;
    }

    std::unique_ptr<sim::SimMarketplace> demo;
    if (options.hosts.demo) {
        demo = StartDemo(options.hosts);
        if (!demo) {
            PrintBatchError(Say("the demo marketplace could not start", "演示市场无法启动"));
            return kExitRunError;
        }
    }
    plan.endpoints = options.hosts.endpoints;
    if (std::optional<std::string> error = cli::ApplyRuleChoice(plan.endpoints, plan.dataDir)) {
        PrintBatchError(*error);
        return kExitBadOption;
    }
    if (std::optional<std::string> error = cli::RulesTrustOf(options.hosts, plan.rulesTrust)) {
        PrintBatchError(*error);
        return kExitBadOption;
    }

    BatchProgress progress(stderr, IsTerminal(stderr));
    // Run joins every thread of the run before it returns.
    BatchRunner runner(std::move(plan), progress);
    StopSignals signals([&runner] { runner.Cancel(); });
    const int code = runner.Run();
    // A stopped run ends with the code of the signal that stopped it.
    return code == kExitInterrupted && signals.ExitCode() != 0 ? signals.ExitCode() : code;
}

}  // namespace dp::batch
