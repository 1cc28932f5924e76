#include "batch/WatchRun.h"

#include <chrono>
#include <cstdio>
#include <optional>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/StopSignals.h"
#include "cli/BatchWords.h"
#include "cli/SafeFileName.h"
#include "file/BoundedFile.h"
#include "file/SafeFile.h"
#include "store/CollectionStore.h"
#include "text/Clock.h"
#include "text/ConsoleText.h"
#include "text/Cp936.h"
#include "text/PathText.h"
#include "watch/Notification.h"
#include "watch/RunFolder.h"
#include "watch/RunLock.h"
#include "watch/WatchFindings.h"
#include "watch/WatchReport.h"

namespace dp::batch {

using cli::DistinctFileStems;
using cli::HostChoice;
using cli::Say;
using cli::StartDemo;
using cli::SystemErrorWords;

namespace {

// "2026-12-14-0930": the run's own folder under <data folder>/watch.
std::string RunFolderName(const DateTime& t) {
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return name;
}

std::string BlockedAdvice() {
    return Gbk(
        "被淘宝拦截了（要求登录或验证），这次没有采集完。请在窗口里登录（或把已登录浏览器的 Cookie "
        "存成文件，用 --cookie-file 指定），然后运行 delist-planner watch "
        "run；后面的关键词这次也没有采集。");
}

std::string FailedAdvice(const KeywordOutcome* outcome) {
    std::string text = Gbk("没有采集到商品");
    if (outcome && !outcome->note.empty())
        text += Gbk("（") + Utf8ToGbkText(outcome->note) + Gbk("）");
    return text + Gbk("。请检查网络连接和关键词，稍后运行 delist-planner watch run 再试。");
}

std::vector<OwnItem> OwnItemsOf(const WatchedKeyword& keyword) {
    std::vector<OwnItem> items;
    for (const SavedOwnItem& item : keyword.ownItems)
        items.push_back({item.itemId, item.title, {}});
    return items;
}

std::vector<SavedOwnItem> SavedOf(const std::vector<OwnItem>& items,
                                  const std::vector<SavedOwnItem>& before) {
    std::vector<SavedOwnItem> saved;
    for (const OwnItem& item : items) {
        std::string time = item.delistText;
        // A failed lookup keeps last week's time, the basis of next week's comparison.
        if (!IsFoundDelistTime(time)) {
            for (const SavedOwnItem& old : before)
                time = old.itemId == item.itemId ? old.delistTime : time;
        }
        saved.push_back({item.itemId, item.title, time});
    }
    return saved;
}

// How long a run from the scheduler waits for the notification's click
// before it ends: the report is opened only while the run still listens.
constexpr std::chrono::minutes kClickWait{10};

// One notification for a run with something to act on; a run in a terminal
// shows it without waiting, the report's path is on the screen.
void Notify(const WatchRunRecord& record) {
    const bool terminal = IsTerminal(stdout);
    const NotificationOutcome shown =
        NotifyRun({Say("Delist Planner: the weekly watch", "每周关注"), GbkToUtf8(record.findings),
                   record.report},
                  terminal ? std::chrono::milliseconds(0) : std::chrono::milliseconds(kClickWait),
                  DesktopOpener());
    if (!shown.shown)
        PrintWatchError(Say("no desktop notification (", "没有发出桌面通知（") + shown.error +
                        Say(")", "）"));
}

}  // namespace

int WatchRunMain(const WatchOptions& options) {
    const std::filesystem::path data = WatchDataFolder(options);
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    RunLock::Taken taken = RunLock::Take(RunLockFileIn(data));
    if (taken.busy) {
        // A holder that wrote no process id (another tool's lock) is named without one.
        const std::string english =
            taken.holder.empty() ? std::string() : " (process " + taken.holder + ")";
        const std::string chinese =
            taken.holder.empty() ? std::string() : "（进程 " + taken.holder + "）";
        PrintWatchError(Say("another watch run" + english + " is using the data folder " +
                                Utf8FromPath(data) + "; this one does not start",
                            "另一个关注运行" + chinese + "正在使用数据文件夹 " +
                                Utf8FromPath(data) + "，这次不运行"));
        return kExitBusy;
    }
    if (!taken.lock) {
        PrintWatchError(Say("cannot lock the data folder ", "无法锁定数据文件夹 ") +
                        Utf8FromPath(data) + Say(": ", "：") + SystemErrorWords(taken.error));
        return kExitRunError;
    }
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(data));
    if (!opened.store || opened.store->ReadOnly()) {
        PrintWatchError(GbkToUtf8(opened.message));
        return kExitRunError;
    }
    CollectionStore& store = *opened.store;
    StoreResult listed;
    const std::vector<WatchedKeyword> list = store.WatchList(&listed);
    if (!listed.ok) {
        PrintWatchError(GbkToUtf8(listed.message));
        return kExitRunError;
    }
    if (list.empty()) {
        PrintWatchError(Say("no keyword is watched (add one: delist-planner watch add KEYWORD)",
                            "还没有关注的关键词（添加：delist-planner watch add 关键词）"));
        return kExitBadOption;
    }
    std::string cookie;
    if (!options.cookieFile.empty()) {
        const InputFile input = ReadInputFile(options.cookieFile, kMaxCookieFileBytes,
                                              "the cookie file", "Cookie 文件");
        CookieFile file = input.error.empty() ? ParseCookieFile(input.bytes) : CookieFile{};
        if (!input.error.empty() || !file.error.empty()) {
            PrintWatchError(input.error.empty() ? file.error : input.error);
            return kExitBadOption;
        }
        cookie = std::move(file.cookie);
    }
    HostChoice hosts = options.hosts;
    std::unique_ptr<sim::SimMarketplace> demo;
    if (hosts.demo) {
        demo = StartDemo(hosts);
        if (!demo) {
            PrintWatchError(Say("the demo marketplace could not start", "演示市场无法启动"));
            return kExitRunError;
        }
    }

    const int64_t started = UnixNow();
    const DateTime startedAt = MarketTimeFromUnixSeconds(started);
    const std::filesystem::path out =
        options.outDir.empty() ? MakeRunFolder(data / "watch", RunFolderName(startedAt)).path
                               : PathFromUtf8(options.outDir);
    std::vector<KeywordFindings> findings;
    std::vector<std::pair<std::string, int64_t>> collections;
    const std::vector<std::string> stems = [&] {
        std::vector<std::string> keywords;
        for (const WatchedKeyword& k : list)
            keywords.push_back(GbkToUtf8(k.keyword));
        return DistinctFileStems(keywords, {kMergedStem});
    }();
    int code = kExitDone;
    bool stop = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const WatchedKeyword& watched = list[i];
        KeywordFindings& f = findings.emplace_back();
        f.keyword = watched.keyword;
        if (stop) {
            f.state = WatchKeywordState::Skipped;
            f.problem = Gbk("这次没有采集：前面的关键词被拦截或运行被停止，请稍后再运行。");
            continue;
        }
        BatchPlan plan;
        plan.keywords = {GbkToUtf8(watched.keyword)};
        plan.source = watched.source;
        plan.sort = watched.sort;
        plan.pages = watched.pages;
        plan.endpoints = hosts.endpoints;
        plan.outDir = out;
        plan.dataDir = data;
        plan.cookie = cookie;
        plan.ownItems = OwnItemsOf(watched);
        BatchProgress progress(stderr, IsTerminal(stderr));
        BatchRunner runner(std::move(plan), progress);
        StopSignals signals([&runner] { runner.Cancel(); });
        const int keywordCode = runner.Run();
        const KeywordOutcome* outcome =
            runner.Outcomes().empty() ? nullptr : &runner.Outcomes().back();
        if (keywordCode == kExitInterrupted || keywordCode == kExitRunError) {
            code = keywordCode;
            stop = keywordCode == kExitInterrupted;
        }
        if (keywordCode == kExitBlocked) {
            f.state = WatchKeywordState::Blocked;
            f.problem = BlockedAdvice();
            code = kExitBlocked;
            stop = true;
            continue;
        }
        if (!outcome || outcome->collectionId == 0 || outcome->items == 0) {
            f.state = WatchKeywordState::Failed;
            f.problem = FailedAdvice(outcome);
            if (code == kExitDone)
                code = kExitNothingCollected;
            continue;
        }
        StoreResult loaded;
        const std::optional<Collection> current = store.Load(outcome->collectionId, &loaded);
        if (!current) {
            f.state = WatchKeywordState::Failed;
            f.problem = loaded.message;
            continue;
        }
        std::optional<Collection> previous;
        if (const auto id = store.LastWatchCollection(watched.keyword))
            previous = store.Load(*id);
        f = FindChanges(watched.keyword, previous, *current, runner.OwnItems(), watched.ownItems,
                        startedAt, 3);
        if (f.Moves() > 0)
            f.calendarFile = stems[i] + "-plan.ics";
        collections.emplace_back(watched.keyword, outcome->collectionId);
        if (!watched.ownItems.empty())
            store.SaveWatchedOwnItems(watched.keyword,
                                      SavedOf(runner.OwnItems(), watched.ownItems));
    }

    std::filesystem::create_directories(out, ec);
    const std::filesystem::path report = out / "report.txt";
    const int textError = WriteFileSafely(report, WatchReportText(findings, startedAt));
    const int htmlError =
        WriteFileSafely(out / "report.html", WatchReportHtml(findings, startedAt));
    if (textError != 0 || htmlError != 0) {
        PrintWatchError(Say("cannot write the report into ", "无法把报告写入 ") +
                        Utf8FromPath(out) + Say(": ", "：") +
                        SystemErrorWords(textError != 0 ? textError : htmlError));
        code = kExitRunError;
    }
    WatchRunRecord record;
    record.startedUnix = started;
    record.endedUnix = UnixNow();
    record.exitCode = code;
    record.report = Utf8FromPath(out / "report.html");
    record.findings = FindingsLine(findings);
    if (const StoreResult saved = store.SaveWatchRun(record, collections); !saved.ok)
        PrintWatchError(GbkToUtf8(saved.message));
    if (options.notify && !record.findings.empty())
        Notify(record);
    WriteText(stdout, Say("Report: ", "报告：") + Utf8FromPath(report) + "\n" +
                          (record.findings.empty()
                               ? Say("Nothing to do this week.", "本周没有需要处理的事。")
                               : GbkToUtf8(record.findings)) +
                          "\n");
    std::fflush(stdout);
    return code;
}

}  // namespace dp::batch
