#include "batch/BatchMain.h"

#include <cstdio>
#include <set>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/StopSignals.h"
#include "cli/BatchWords.h"
#include "file/BoundedFile.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"

namespace dp::batch {

using cli::EnvironmentLanguage;
using cli::Say;
using cli::SetBatchLanguage;
using cli::StartDemo;

namespace {

void PrintError(const std::string& text) {
    WriteText(stderr, "delist-planner batch: " + text + "\n");
    std::fflush(stderr);
}

// An ssh-like warning: a login readable by others is as good as theirs.
void WarnOfAnOpenCookieFile(const std::string& path, bool ownerOnly) {
    if (ownerOnly)
        return;
    PrintError(Say("warning: the cookie file " + path +
                       " holds a login and others may read it; make it yours alone: chmod 600 " +
                       path,
                   "警告：Cookie 文件 " + path +
                       " 里是登录信息，别人也能读取；请只让自己可读：chmod 600 " + path));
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
            PrintError(options.message);
            return kExitBadOption;
        case BatchOptions::Outcome::Run:
            break;
    }

    BatchPlan plan;
    std::vector<std::string> keywords = options.keywords;
    if (!options.keywordsFile.empty()) {
        const InputFile input = ReadInputFile(options.keywordsFile, kMaxKeywordsFileBytes,
                                              "the keywords file", "关键词文件");
        if (!input.error.empty()) {
            PrintError(input.error);
            return input.refused ? kExitBadOption : kExitRunError;
        }
        KeywordsFile file = ParseKeywordsFile(input.bytes);
        if (!file.error.empty()) {
            PrintError(Say("the keywords file ", "关键词文件 ") + options.keywordsFile +
                       Say(", ", "，") + file.error);
            return kExitRunError;
        }
        keywords.insert(keywords.end(), file.keywords.begin(), file.keywords.end());
    }
    if (keywords.empty()) {
        PrintError(Say("no keyword: the keywords file ", "没有关键词：关键词文件 ") +
                   options.keywordsFile +
                   Say(" holds none (see 'delist-planner batch --help')",
                       " 里一个也没有（见 'delist-planner batch --help'）"));
        return kExitBadOption;
    }
    // A keyword named twice is collected once: asking again only costs
    // requests, and requests are what makes the marketplace block.
    std::set<std::string> seen;
    for (const std::string& keyword : keywords) {
        if (seen.insert(keyword).second)
            plan.keywords.push_back(keyword);
        else
            PrintError(Say("the keyword '" + keyword + "' is named more than once; collected once",
                           "关键词 '" + keyword + "' 给了不止一次，只采集一次"));
    }
    if (!options.myItemsFile.empty()) {
        OwnItemsFile file = ReadOwnItemsFile(options.myItemsFile);
        if (!file.error.empty()) {
            PrintError(file.error);
            return kExitBadOption;
        }
        if (!file.ignoredLines.empty()) {
            std::string lines;
            for (size_t i = 0; i < file.ignoredLines.size() && i < 5; ++i)
                lines += (i ? Say(", ", "、") : "") + std::to_string(file.ignoredLines[i]);
            if (file.ignoredLines.size() > 5)
                lines += " …";
            PrintError(Say("the own items file: lines without an item id are ignored: ",
                           "我的宝贝文件里没有商品ID的行被忽略：") +
                       lines);
        }
        plan.ownItems = std::move(file.items);
    }
    if (!options.cookieFile.empty()) {
        const InputFile input = ReadInputFile(options.cookieFile, kMaxCookieFileBytes,
                                              "the cookie file", "Cookie 文件");
        if (!input.error.empty()) {
            PrintError(input.error);
            return input.refused ? kExitBadOption : kExitRunError;
        }
        CookieFile file = ParseCookieFile(input.bytes);
        if (!file.error.empty()) {
            // The cookie itself is never repeated: it is a login.
            PrintError(Say("the cookie file ", "Cookie 文件 ") + options.cookieFile +
                       Say(" is refused: ", " 无法使用：") + file.error);
            return kExitRunError;
        }
        WarnOfAnOpenCookieFile(options.cookieFile, input.ownerOnly);
        plan.cookie = std::move(file.cookie);
    }
    plan.source = options.source;
    plan.sort = options.sort;
    plan.pages = options.pages;
    plan.picks = options.picks;
    plan.outDir = PathFromUtf8(options.outDir);
    plan.merge = options.merge;
    plan.xlsx = options.xlsx;
    plan.dataDir = PathFromUtf8(options.dataDir);

    std::unique_ptr<sim::SimMarketplace> demo;
    if (options.hosts.demo) {
        demo = StartDemo(options.hosts);
        if (!demo) {
            PrintError(Say("the demo marketplace could not start", "演示市场无法启动"));
            return kExitRunError;
        }
    }
    plan.endpoints = options.hosts.endpoints;

    BatchProgress progress(stderr, IsTerminal(stderr));
    // Run joins every thread of the run before it returns.
    BatchRunner runner(std::move(plan), progress);
    StopSignals signals([&runner] { runner.Cancel(); });
    const int code = runner.Run();
    // A stopped run ends with the code of the signal that stopped it.
    return code == kExitInterrupted && signals.ExitCode() != 0 ? signals.ExitCode() : code;
}

}  // namespace dp::batch
