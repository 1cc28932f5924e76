/*
 * Runs the `watch` subcommands of the command line. WatchMain sets the message language and parses
 * the arguments. It hands add, remove and list to the helpers here, run to WatchRunMain, and the
 * scheduler commands to WatchScheduleMain. Add, remove and list each open the collection store of
 * the data folder, which also holds the watch list; add and remove refuse a read-only store, while
 * list does not. Errors go to standard error and normal output to standard output, each line
 * flushed at once.
 */
#include "batch/WatchMain.h"

#include <cstdio>
#include <string>
#include <vector>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/StopSignals.h"
#include "batch/WatchOptions.h"
#include "batch/WatchRun.h"
#include "batch/WatchSchedule.h"
#include "cli/BatchWords.h"
#include "store/CollectionStore.h"
#include "store/CompareCollections.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"
#include "text/VisibleText.h"
#include "watch/WatchText.h"

namespace dp::batch {

using cli::EnvironmentLanguage;
using cli::Say;
using cli::SetBatchLanguage;

namespace {

void Print(const std::string& text) {
    WriteText(stdout, text + "\n");
    std::fflush(stdout);
}

// The store of the data folder, or null with the reason said.
std::unique_ptr<CollectionStore> OpenStore(const WatchOptions& options) {
    // Whatever message Open gives is printed, and the store it returns, null or not, is passed on.
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(WatchDataFolder(options)));
    if (!opened.message.empty())
        PrintWatchError(opened.message);
    return std::move(opened.store);
}

int Add(const WatchOptions& options) {
    WatchedKeyword keyword;
    keyword.keyword = options.keyword;
    keyword.source = options.source;
    keyword.sort = options.sort;
    keyword.pages = options.pages;
    // The own items file is read and checked before the store is opened, so a bad file leaves the
    // store untouched.
    if (!options.myItemsFile.empty()) {
        OwnItemsFile file = ReadOwnItemsFile(options.myItemsFile);
        // When the file holds too many ids, this message is shown in place of any other error in
        // the file.
        if (file.tooManyIds) {
            // Not batch's advice of several runs: a watched keyword keeps one list.
            const std::string most = std::to_string(kMaxWatchOwnItems);
            PrintWatchError(
                Say("the own items file " + VisibleText(options.myItemsFile) + " holds more than " +
                        most + " item ids; a watched keyword takes at most " + most +
                        " own items: keep only those that compete under '" + options.keyword +
                        "' and add it again",
                    "我的宝贝文件 " + VisibleText(options.myItemsFile) + " 里的宝贝ID超过 " + most +
                        " 个；一个关注的关键词最多带 " + most + " 件宝贝：请只留下在 '" +
                        options.keyword + "' 下竞争的宝贝，再添加一次"));
            return kExitBadOption;
        }
        if (!file.error.empty()) {
            PrintWatchError(file.error);
            return kExitBadOption;
        }
        // Each item keeps its id and title; the third field starts empty.
        for (const OwnItem& item : file.items)
            keyword.ownItems.push_back({item.itemId, item.title, {}});
    }
    auto store = OpenStore(options);
    // A read-only store is not written; the exit is a run error, with only what OpenStore printed.
    if (!store || store->ReadOnly())
        return kExitRunError;
    // Own items kept from an earlier add stay when none are given now.
    if (options.myItemsFile.empty()) {
        // Only the own items are copied from a stored row of the same keyword; source, order and
        // pages are taken from this add.
        for (const WatchedKeyword& watched : store->WatchList()) {
            if (watched.keyword == keyword.keyword)
                keyword.ownItems = watched.ownItems;
        }
    }
    if (const StoreResult saved = store->SaveWatchedKeyword(keyword); !saved.ok) {
        PrintWatchError(saved.message);
        return kExitRunError;
    }
    // The CollectionInfo is filled only so that ConditionsText can word the keyword's conditions.
    CollectionInfo info;
    info.source = keyword.source;
    info.sort = keyword.sort;
    info.pages = keyword.pages;
    // The own-items count is added to the line only when the keyword has own items.
    Print(Say("Watching ", "已关注 ") + options.keyword + " (" + ConditionsText(info) +
          (keyword.ownItems.empty()
               ? std::string()
               : Say(", own items: ", "，我的宝贝 ") + std::to_string(keyword.ownItems.size()) +
                     Say("", " 件")) +
          ")");
    return kExitDone;
}

int Remove(const WatchOptions& options) {
    auto store = OpenStore(options);
    if (!store || store->ReadOnly())
        return kExitRunError;
    // found separates a failed removal, which is a run error, from a keyword that was never
    // watched, which is a bad option.
    bool found = false;
    if (const StoreResult removed = store->RemoveWatchedKeyword(options.keyword, &found);
        !removed.ok) {
        PrintWatchError(removed.message);
        return kExitRunError;
    }
    if (!found) {
        PrintWatchError(Say("the keyword '" + options.keyword + "' is not watched",
                            "没有关注关键词 '" + options.keyword + "'"));
        return kExitBadOption;
    }
    Print(Say("No longer watching ", "不再关注 ") + options.keyword);
    return kExitDone;
}

int List(const WatchOptions& options) {
    // Listing does not check ReadOnly, so it also works on a store that cannot be written.
    auto store = OpenStore(options);
    if (!store)
        return kExitRunError;
    const WatchListRead read = store->ReadWatchList();
    if (!read.result.ok) {
        PrintWatchError(read.result.message);
        return kExitRunError;
    }
    // The hint is shown only when there are neither rows nor skipped rows.
    if (read.entries.empty() && read.skipped.empty())
        Print(Say("No keyword is watched (add one: delist-planner watch add KEYWORD)",
                  "还没有关注的关键词（添加：delist-planner watch add 关键词）"));
    // What the store holds reaches the terminal without its control characters.
    for (const WatchedKeyword& keyword : read.entries)
        Print(VisibleText(WatchListLine(keyword)));
    // Rows the store could not read back are reported on standard error and leave the exit code at
    // done.
    for (const SkippedWatchRow& skipped : read.skipped)
        PrintWatchError(Say("skipped ", "跳过了 ") + SkippedWatchRowText(skipped));
    return kExitDone;
}

}  // namespace

int WatchMain(int argc, char** argv) {
    // Called before anything is written, so that output into a closed pipe fails the write instead
    // of ending the process.
    IgnoreBrokenPipes();
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The language is set before parsing, so parse errors and the help text come out in it.
    SetBatchLanguage(EnvironmentLanguage());
    const WatchOptions options = ParseWatchOptions(arguments);
    using Command = WatchOptions::Command;
    switch (options.command) {
        case Command::Help:
            WriteText(stdout, options.message);
            return kExitDone;
        case Command::Error:
            PrintWatchError(options.message);
            return kExitBadOption;
        case Command::Add:
            return Add(options);
        case Command::Remove:
            return Remove(options);
        case Command::List:
            return List(options);
        case Command::Run: {
            // As batch: the signal that stopped the run names its exit code
            // (130 INT, 143 TERM, 129 HUP).
            const int code = WatchRunMain(options);
            // Only an interrupted run takes the signal's code, for example 143 after SIGTERM;
            // every other code of the run passes through.
            return code == kExitInterrupted && StopSignalExitCode() != 0 ? StopSignalExitCode()
                                                                         : code;
        }
        case Command::Schedule:
        case Command::Unschedule:
        case Command::Status:
            return WatchScheduleMain(options);
    }
    // Reached only for a command value outside the switch's cases.
    return kExitBadOption;
}

}  // namespace dp::batch
