/*
 * Runs one pass of the weekly watch. It locks the data folder, opens the store, reads the watch
 * list and picks a login cookie. It then looks up the seller's own items' delisting times and
 * collects each watched keyword in order through one RunSession, comparing every whole collection
 * with that keyword's last basis. After the keywords, one plan over all collected rows places the
 * own items. Per-keyword CSVs, plan files and text and HTML reports go into a run folder, the run
 * is recorded in the store, and a notification may be shown. A block or a stop ends collection for
 * the keywords after it.
 */
#include "batch/WatchRun.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "batch/BatchOptions.h"
#include "batch/BatchRun.h"
#include "batch/StopSignals.h"
#include "cli/BatchWords.h"
#include "cli/SafeFileName.h"
#include "file/BoundedFile.h"
#include "file/MakeFolders.h"
#include "file/SafeFile.h"
#include "listops/CsvExport.h"
#include "listops/GridExport.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "plan/PlanTargetsText.h"
#include "press/WorkOutcome.h"
#include "rules/RuleBook.h"
#include "run/AnalysisSettings.h"
#include "run/RunAnalysis.h"
#include "run/RunSession.h"
#include "store/CollectionStore.h"
#include "store/RememberedCookie.h"
#include "text/Clock.h"
#include "text/ConsoleText.h"
#include "text/PathText.h"
#include "watch/Notification.h"
#include "watch/RunFolder.h"
#include "watch/RunLock.h"
#include "watch/StoreRefusedReport.h"
#include "watch/WatchFindings.h"
#include "watch/WatchReport.h"

namespace dp::batch {

using cli::DistinctFileStems;
using cli::HostChoice;
using cli::InBatchTerms;
using cli::Say;
using cli::StartDemo;
using cli::SystemErrorWords;

namespace {

// "2026-12-14-0930": the run's own folder under <data folder>/watch.
std::string RunFolderName(const DateTime& t) {
    // 32 bytes hold the 15 characters of a four-digit year plus the terminator; snprintf truncates
    // rather than overruns should any field print wider.
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02d-%02d-%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return name;
}

// The name of the plan's files beside the report: one plan for all keywords.
constexpr const char* kPlanStem = "plan";

// Key under which RecordWatchCookieFile stores the absolute cookie path; ChooseCookie reads it
// back as the second choice.
const char* const kCookieSetting = "cookie-file";
// The last plan's targets, for the next run's plan.
const char* const kPlanTargetsSetting = "plan-targets";

// What to do when the marketplace asks for a login, in the watch's terms.
std::string LoginAdvice() {
    // Shared by the blocked-keyword text, the cookie notes, the blocked own-items note and the
    // login note, so every login problem ends with the same instructions.
    return "请在窗口里点“登录 Cookie”，粘贴已登录浏览器的 Cookie 并勾选“记住”（或用 "
           "--cookie-file 指定 Cookie 文件），然后运行 delist-planner watch run";
}

}  // namespace

// Built from the outcome's title, then the login advice for a login block, else the outcome's hint
// rewritten by InBatchTerms. The closing sentence about later keywords matches the run loop, which
// stops collecting after a block.
std::string WatchBlockedAdvice(PageOutcome kind) {
    std::string text = "被淘宝拦截了（" + OutcomeTitle(kind) + "），这次没有采集完。";
    if (kind == PageOutcome::Login)
        text += LoginAdvice() + "。";
    else
        text += InBatchTerms(OutcomeHint(kind));
    return text + "后面的关键词这次也没有采集。";
}

namespace {

// For a keyword with no items. The result's messages are rewritten by InBatchTerms and joined by
// single spaces inside full-width parentheses, only when there is at least one; messages "a" and
// "b" give "（a b）".
std::string FailedAdvice(const KeywordResult& result) {
    std::string text = "没有采集到商品";
    std::string said;
    for (const std::string& message : result.messages)
        said += (said.empty() ? "" : " ") + InBatchTerms(message);
    if (!said.empty())
        text += "（" + said + "）";
    return text + "。请检查网络连接和关键词，稍后运行 delist-planner watch run 再试。";
}

// For a keyword that has items but no delisting times. The text quotes the item count and appends
// each message after a full-width semicolon. The caller skips CompareKeyword for such a keyword,
// so it is neither compared nor recorded as a basis.
std::string NoTimesAdvice(const KeywordResult& result) {
    std::string text = "找不到下架时间（查询服务没有给出 " + std::to_string(result.counts.items) +
                       " 件商品中任何一件的下架时间";
    for (const std::string& message : result.messages)
        text += "；" + InBatchTerms(message);
    return text +
           "），这次不比较，也不作为下次比较的基础。请稍后运行 delist-planner watch "
           "run 再试。";
}

// The seller's own items of every watched keyword, each once, with the last
// time known for it: kept by the watch, else by the own items page.
std::vector<OwnItem> OwnItemsOf(const std::vector<WatchedKeyword>& list,
                                const std::vector<SavedOwnItem>& pageItems,
                                std::vector<SavedOwnItem>& known) {
    // `known` is in and out: it gains one entry per item id that has a found time, and the first
    // one seen wins. Each keyword's own saved items are visited before the page's items, so the
    // watch's time beats the page's. Page items count only for ids already watched.
    std::vector<OwnItem> items;
    // Deduplicates across keywords: an item watched under two keywords is looked up and planned
    // once.
    std::unordered_set<std::string> seen;
    auto remember = [&](const SavedOwnItem& saved) {
        // Only found times are remembered, so an entry without a time cannot occupy an id and shut
        // out a later entry that has one.
        if (!IsFoundDelistTime(saved.delistTime))
            return;
        for (SavedOwnItem& k : known) {
            if (k.itemId == saved.itemId)
                return;
        }
        known.push_back(saved);
    };
    for (const WatchedKeyword& keyword : list) {
        for (const SavedOwnItem& saved : keyword.ownItems) {
            remember(saved);
            if (seen.insert(saved.itemId).second)
                items.push_back({saved.itemId, saved.title, {}});
        }
    }
    // A page item the watch does not list is ignored; it only supplies a time for a watched id.
    for (const SavedOwnItem& saved : pageItems) {
        if (seen.count(saved.itemId))
            remember(saved);
    }
    // Since `known` holds at most one entry per id, each item takes at most one time; an item with
    // no found time anywhere keeps the empty values it was built with.
    for (OwnItem& item : items) {
        for (const SavedOwnItem& k : known) {
            if (k.itemId != item.itemId)
                continue;
            item.delistText = k.delistTime;
            item.foundAt = k.foundAt;
            // A keyword's saved item may lack a title; the remembered entry's title fills it then.
            if (item.title.empty())
                item.title = k.title;
        }
    }
    return items;
}

// Keeps every watched entry in its order. Entries of `found` that the keyword does not watch are
// ignored, and a found item replaces only the delisting time.
std::vector<SavedOwnItem> SavedOf(const std::vector<SavedOwnItem>& watched,
                                  const std::vector<OwnItem>& found) {
    std::vector<SavedOwnItem> saved;
    for (const SavedOwnItem& item : watched) {
        SavedOwnItem s = item;
        for (const OwnItem& f : found) {
            // A failed lookup keeps the known time, the basis of next week.
            if (f.itemId == item.itemId && IsFoundDelistTime(f.delistText))
                s.delistTime = f.delistText;
        }
        saved.push_back(s);
    }
    return saved;
}

// The login cookie of the run: --cookie-file, else the file `watch schedule`
// was given, else the one the window keeps. `note` says, when there is none,
// what to do.
struct RunCookie {
    std::string cookie;
    // A note does not stop the run: it goes into the report's notes and the run goes on without a
    // cookie.
    std::string note;
    std::string error;  // UTF-8: a named file that cannot be used
};

// The file is parsed only when the read succeeded, and a read error takes precedence over a parse
// error. On a read error the default CookieFile supplies the cookie, which is then empty.
RunCookie CookieOfFile(const std::string& path) {
    RunCookie c;
    const InputFile input =
        ReadInputFile(path, kMaxCookieFileBytes, "the cookie file", "Cookie 文件");
    CookieFile file = input.error.empty() ? ParseCookieFile(input.bytes) : CookieFile{};
    if (!input.error.empty() || !file.error.empty())
        c.error = input.error.empty() ? file.error : input.error;
    c.cookie = std::move(file.cookie);
    return c;
}

// An explicit --cookie-file that fails is an error and ends the run with a bad-option code. The
// file recorded by `watch schedule` that fails only yields a note, so a scheduled run still goes
// ahead. The remembered cookie is used only when present, readable and not refused.
RunCookie ChooseCookie(const WatchOptions& options, CollectionStore& store) {
    if (!options.cookieFile.empty())
        return CookieOfFile(options.cookieFile);
    if (const std::string recorded = store.WatchSetting(kCookieSetting); !recorded.empty()) {
        RunCookie c = CookieOfFile(recorded);
        // Clearing the error keeps WatchRunMain from refusing to start; the advice reaches the
        // report through the note instead.
        if (!c.error.empty()) {
            c.note = "登录 Cookie 文件无法使用（" + c.error + "）：" + LoginAdvice();
            c.error.clear();
        }
        return c;
    }
    RunCookie c;
    const RememberedCookie kept = LoadRememberedCookie(CookieFileIn(DefaultConfigDir()));
    if (kept.present && kept.error.empty() && kept.text.refusal == CookieRefusal::None)
        c.cookie = kept.text.cookie;
    else
        c.note = "没有登录 Cookie，淘宝只给登录的访客看搜索结果：" + LoginAdvice();
    return c;
}

// Progress of every keyword on the error stream, numbered over the run.
class ProgressRelay final : public RunProgressListener {
  public:
    // Holds a reference: the BatchProgress must outlive the relay, as it does in WatchRunMain,
    // where progress is declared first.
    explicit ProgressRelay(BatchProgress& progress) : m_progress(progress) {}
    void KeywordProgressed(const KeywordProgress& p) override { m_progress.Update(p); }

  private:
    BatchProgress& m_progress;
};

// How long a run from the scheduler waits for the notification's click
// before it ends: the report is opened only while the run still listens.
constexpr std::chrono::minutes kClickWait{10};

// One notification for a run with something to act on; a run in a terminal
// shows it without waiting, the report's path is on the screen.
void Notify(const WatchRunRecord& record) {
    // In a terminal the wait is 0 ms; otherwise it is kClickWait, 600000 ms. A failed notification
    // prints one error line but leaves the exit code as it was.
    const bool terminal = IsTerminal(stdout);
    const NotificationOutcome shown = NotifyRun(
        {Say("Delist Planner: the weekly watch", "每周关注"), record.findings, record.report},
        terminal ? std::chrono::milliseconds(0) : std::chrono::milliseconds(kClickWait),
        DesktopOpener());
    if (!shown.shown)
        PrintWatchError(Say("no desktop notification (", "没有发出桌面通知（") + shown.error +
                        Say(")", "）"));
}

// Uses the session's collection when it has one. Otherwise it rebuilds one from the rows with the
// watched keyword's settings, numbering rows from 1: three rows get 1, 2 and 3.
Collection CollectionOf(const KeywordResult& result, const WatchedKeyword& watched) {
    if (result.collection)
        return *result.collection;
    Collection c;
    c.info.keyword = watched.keyword;
    c.info.source = watched.source;
    c.info.sort = watched.sort;
    c.info.pages = watched.pages;
    int row = 0;
    for (const TableRow& r : result.rows)
        c.items.push_back(CollectedItemOf(r.cells, ++row));
    return c;
}

// "；文件没有写出（磁盘已满）…" for a keyword whose files failed.
std::string WriteNote(int error, const std::filesystem::path& path) {
    // The caller attaches this to the keyword's findings only while its note is still empty.
    return "文件没有写出：" + Utf8FromPath(path) + "（" + SystemErrorWords(error) +
           "）；采集结果已存入历史记录，报告照常比较";
}

}  // namespace

// Returns the exit code that is also stored in the run record. The steps run in a fixed order:
// lock, store, watch list, cookie, hosts and rules, folder, own items, keywords, plan, reports,
// record, notification.
int WatchRunMain(const WatchOptions& options) {
    const std::filesystem::path data = WatchDataFolder(options);
    std::error_code ec;
    // An error here is ignored through `ec`; a folder that cannot exist shows up when the lock or
    // the store is opened.
    std::filesystem::create_directories(data, ec);
    // `taken` lives until the function returns, so the lock covers the whole run, reports and
    // record included.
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
        // Busy has its own exit code, unlike a lock that could not be taken at all.
        return kExitBusy;
    }
    if (!taken.lock) {
        PrintWatchError(Say("cannot lock the data folder ", "无法锁定数据文件夹 ") +
                        Utf8FromPath(data) + Say(": ", "：") + SystemErrorWords(taken.error));
        return kExitRunError;
    }
    // A read-only store is refused as well, since the run must save collections, settings and its
    // record.
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(data));
    if (!opened.store || opened.store->ReadOnly()) {
        PrintWatchError(opened.message);
        // A scheduled run has no terminal: its report says what happened.
        const DateTime at = MarketTimeFromUnixSeconds(UnixNow());
        const std::filesystem::path report =
            WriteStoreRefusedReport(data, RunFolderName(at), at, opened.message);
        if (!report.empty())
            WriteText(stdout, Say("Report: ", "报告：") + Utf8FromPath(report) + "\n");
        return kExitRunError;
    }
    CollectionStore& store = *opened.store;
    // The store is read as a file is: a row that breaks a rule is skipped,
    // named and counted in the report's first line.
    WatchListRead read = store.ReadWatchList();
    // A failed read ends the run. Rows skipped while reading are printed here and become a note in
    // the report below.
    if (!read.result.ok) {
        PrintWatchError(read.result.message);
        return kExitRunError;
    }
    const std::vector<WatchedKeyword> list = std::move(read.entries);
    for (const SkippedWatchRow& skipped : read.skipped)
        PrintWatchError(SkippedWatchRowText(skipped));
    // A list whose rows were all skipped still runs, so that the report names them; the keyword
    // loop then has nothing to do.
    if (list.empty() && read.skipped.empty()) {
        PrintWatchError(Say("no keyword is watched (add one: delist-planner watch add KEYWORD)",
                            "还没有关注的关键词（添加：delist-planner watch add 关键词）"));
        return kExitBadOption;
    }
    RunCookie cookie = ChooseCookie(options, store);
    if (!cookie.error.empty()) {
        PrintWatchError(cookie.error);
        return kExitBadOption;
    }
    // `options` is const, so the demo start and the rule choice below are given this local copy.
    HostChoice hosts = options.hosts;
    // Owning the simulated marketplace here keeps it alive until return, for as long as the
    // session talks to it.
    std::unique_ptr<sim::SimMarketplace> demo;
    if (hosts.demo) {
        demo = StartDemo(hosts);
        if (!demo) {
            PrintWatchError(Say("the demo marketplace could not start", "演示市场无法启动"));
            return kExitRunError;
        }
    }
    // A returned string means the rule choice was refused; nothing is set up for the session yet
    // at this point.
    if (std::optional<std::string> error = cli::ApplyRuleChoice(hosts.endpoints, data)) {
        PrintWatchError(*error);
        return kExitBadOption;
    }
    RulesTrust rulesTrust;
    if (std::optional<std::string> error = cli::RulesTrustOf(hosts, rulesTrust)) {
        PrintWatchError(*error);
        return kExitBadOption;
    }
    // Newer rules and the diagnostics file for a page no rule reads; it
    // outlives the session, whose page jobs call it.
    UnreadPageService unreadPages(RuleBook::Shared(),
                                  {hosts.endpoints.versionHost, rulesTrust, data, {}, nullptr});
    // The window's analysis choices, from the one settings file.
    const AnalysisSettings settings = ReadAnalysisSettings(SettingsFileIn(DefaultConfigDir()));

    // One start time serves the folder name, the analyses' "now", the reports and the record.
    const int64_t started = UnixNow();
    const DateTime startedAt = MarketTimeFromUnixSeconds(started);
    // An explicit out folder is used as given. The automatic one is made by MakeRunFolder, and
    // only its failure, an empty path, is checked; an explicit folder that cannot be made shows up
    // later as file write errors.
    const std::filesystem::path out =
        options.outDir.empty() ? MakeRunFolder(data / "watch", RunFolderName(startedAt)).path
                               : PathFromUtf8(options.outDir);
    if (options.outDir.empty() && out.empty()) {
        PrintWatchError(
            Say("cannot make the run's folder under ", "无法在这里创建本次运行的文件夹：") +
            Utf8FromPath(data / "watch"));
        return kExitRunError;
    }
    MakeFolders(out, ec);

    std::vector<std::string> keywords;
    for (const WatchedKeyword& k : list)
        keywords.push_back(k.keyword);
    // One stem per keyword, indexed like `list`, kept apart from the merged and plan stems so a
    // keyword's files cannot take the plan's names.
    const std::vector<std::string> stems = DistinctFileStems(keywords, {kMergedStem, kPlanStem});

    WatchFindings findings;
    // Joins the skipped rows' texts with full-width semicolons into one note, for example "2 rows
    // skipped (a；b)".
    if (!read.skipped.empty()) {
        std::string named;
        for (const SkippedWatchRow& skipped : read.skipped)
            named += (named.empty() ? "" : "；") + SkippedWatchRowText(skipped);
        findings.notes.push_back("关注列表中有 " + std::to_string(read.skipped.size()) +
                                 " 条无法使用，已跳过（" + named + "）");
    }
    if (!cookie.note.empty())
        findings.notes.push_back(cookie.note);
    std::vector<SavedOwnItem> known;
    // `known` now holds the times known before the lookup; OwnTimeChanges compares the looked-up
    // items with it after the keywords.
    std::vector<OwnItem> own = OwnItemsOf(list, store.LoadOwnItems(), known);
    std::unordered_set<std::string> ownIds;
    for (const OwnItem& item : own)
        ownIds.insert(item.itemId);

    BatchProgress progress(stderr, IsTerminal(stderr));
    ProgressRelay relay(progress);
    RunSession session(hosts.endpoints, cookie.cookie, true);
    session.SetUnreadPageHook(&unreadPages);
    // A stop signal only cancels the session; the loop then checks Cancelled, and the signal's own
    // exit code can replace the interrupted code at the end.
    StopSignals signals([&session] { session.Cancel(); });

    int code = kExitDone;
    bool stop = false;
    // Own items are looked up before any keyword. Blocked item pages set `stop`, so every keyword
    // is then recorded as skipped rather than asked.
    if (!own.empty()) {
        progress.Line(Say(
            "Own items: looking up the delisting times of " + std::to_string(own.size()) + " items",
            "我的宝贝：查询 " + std::to_string(own.size()) + " 件宝贝的下架时间"));
        const OwnLookupsEnd end = session.LookUpOwnItems(own);
        own = end.items;
        if (end.itemPagesBlocked) {
            findings.notes.push_back("淘宝拦下了我的宝贝的商品页面，这次没有采集：" +
                                     LoginAdvice());
            code = kExitBlocked;
            stop = true;
        }
    }
    // A found time together with a failure means the lookup failed and the known time was kept.
    // For three items, one fresh, one failed with a known time and one without any, the counts
    // become 1 and 1.
    for (const OwnItem& item : own) {
        if (IsFoundDelistTime(item.delistText) && !item.failure.empty())
            ++findings.ownKeptTimes;
        else if (!IsFoundDelistTime(item.delistText))
            ++findings.ownNoTime;
    }

    // `collections` pairs each finished keyword with its saved collection for the run record;
    // `hoursSaid` is written after that record.
    std::vector<std::pair<std::string, int64_t>> collections;
    std::vector<std::pair<int64_t, std::string>> hoursSaid;
    std::vector<KeywordOutcome> outcomes;
    int finished = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const WatchedKeyword& watched = list[i];
        KeywordFindings skipped;
        skipped.keyword = watched.keyword;
        // Cancellation is tested first, so a stop signal marks keywords Stopped even when `stop`
        // is also set.
        if (stop || session.Cancelled()) {
            // After a stop the keyword is unfinished; after a block it was not asked.
            skipped.state =
                session.Cancelled() ? WatchKeywordState::Stopped : WatchKeywordState::Skipped;
            skipped.problem = session.Cancelled()
                                  ? "运行在它之前被停止，这次没有采集"
                                  : "这次没有采集：前面被淘宝拦截了，请稍后再运行。";
            findings.keywords.push_back(std::move(skipped));
            continue;
        }
        // Numbering is 1-based over the whole list: the first of four keywords shows as 1 of 4.
        progress.KeywordStarted(static_cast<int>(i) + 1, static_cast<int>(list.size()), keywords[i],
                                watched.pages);
        // Every keyword's rows stay in the session's table: the one plan
        // places the own items over all of them, as batch --merge does.
        const KeywordResult result = session.Collect(
            {keywords[i], watched.source, watched.sort, watched.pages}, true, &relay);
        KeywordOutcome outcome;
        outcome.keyword = keywords[i];
        outcome.items = result.counts.items;
        outcome.delistTimes = result.counts.delistTimes;
        outcome.failures = result.counts.failures;
        outcome.blocked = result.blocked;
        outcome.blockedPages = result.outcomes.BlockedPages();
        // Stopped wins over empty: a stopped keyword with zero items counts as Stopped.
        outcome.state = result.stopped             ? KeywordState::Stopped
                        : result.counts.items == 0 ? KeywordState::Empty
                                                   : KeywordState::Done;
        // The history keeps every collection, a partial one too; only a
        // whole one becomes the watch's basis of comparison.
        int64_t collectionId = 0;
        // Without a collection, or when Save does not set it, the id stays 0, and the keyword is
        // then left out of `collections` and `hoursSaid`.
        if (result.collection) {
            if (const StoreResult saved = store.Save(*result.collection, &collectionId); !saved.ok)
                outcome.note = saved.message;
        }
        progress.KeywordEnded(outcome);
        outcomes.push_back(outcome);
        // `stop` ends collection for later keywords, and the exit code is settled after the loop
        // from the session's cancellation.
        if (result.stopped) {
            KeywordFindings f;
            f.keyword = watched.keyword;
            f.state = WatchKeywordState::Stopped;
            findings.keywords.push_back(std::move(f));
            stop = true;
            continue;
        }
        // A block replaces any earlier code with the blocked one; the login note is added here and
        // not again, since `stop` ends the loop's collecting.
        if (result.blocked) {
            KeywordFindings f;
            f.keyword = watched.keyword;
            f.state = WatchKeywordState::Blocked;
            f.problem = WatchBlockedAdvice(result.BlockKind());
            if (result.BlockKind() == PageOutcome::Login)
                findings.notes.push_back("淘宝要求登录：" + LoginAdvice());
            findings.keywords.push_back(std::move(f));
            code = kExitBlocked;
            stop = true;
            continue;
        }
        // Zero items gives Failed; items without any time gives NoTimes. The nothing-collected
        // code replaces only the done code, so an earlier blocked or run-error code stays as it
        // was.
        if (result.counts.items == 0 || result.counts.delistTimes == 0) {
            KeywordFindings f;
            f.keyword = watched.keyword;
            f.state =
                result.counts.items == 0 ? WatchKeywordState::Failed : WatchKeywordState::NoTimes;
            f.problem = result.counts.items == 0 ? FailedAdvice(result) : NoTimesAdvice(result);
            findings.keywords.push_back(std::move(f));
            if (code == kExitDone)
                code = kExitNothingCollected;
            continue;
        }
        // Counts the keywords that reach comparison; the stop note and the plan condition below
        // use it.
        ++finished;
        const Collection current = CollectionOf(result, watched);
        // Analyses this keyword's rows alone, with the session's press times and the looked-up own
        // items.
        const RunAnalysis analysed =
            AnalyseRun(result.rows, session.PressTimes(), own, settings, startedAt);
        std::optional<Collection> previous;
        std::optional<std::vector<WeekHour>> saidBefore;
        // On a keyword's first run there is no last watch collection, so `previous` and
        // `saidBefore` stay empty.
        if (const auto id = store.LastWatchCollection(watched.keyword)) {
            previous = store.Load(*id);
            if (const auto hours = store.WatchHours(*id))
                saidBefore = ParseHoursStoreText(*hours);
        }
        KeywordFindings f = CompareKeyword(watched.keyword, previous, saidBefore, current,
                                           analysed.analysis, ownIds, settings);
        // The keyword's files, written from what the run holds in memory.
        std::vector<ItemRow> cells;
        for (const TableRow& row : result.rows)
            cells.push_back(row.cells);
        // Two files per keyword: with stem "shoes" they are "shoes-items.csv" and
        // "shoes-grid.csv". A failed write sets the note and the run-error code only while
        // `f.note` is empty.
        for (const auto& [name, bytes] :
             {std::pair{stems[i] + "-items.csv", CsvContent(cells)},
              std::pair{stems[i] + "-grid.csv",
                        GridCsvContent(analysed.analysis, analysed.basis)}}) {
            const std::filesystem::path path = out / PathFromUtf8(name);
            if (const int error = WriteFileSafely(path, bytes); error != 0 && f.note.empty()) {
                f.note = WriteNote(error, path);
                code = kExitRunError;
            }
        }
        // Only a saved collection is paired with the run and given its stated hours.
        if (collectionId != 0) {
            collections.emplace_back(watched.keyword, collectionId);
            hoursSaid.emplace_back(collectionId, HoursStoreText(f.hoursNow));
        }
        findings.keywords.push_back(std::move(f));
    }
    // The stop note goes first among the notes. With 4 keywords and 2 finished it reports 2 of 4
    // done.
    if (session.Cancelled()) {
        findings.stopped = true;
        code = kExitInterrupted;
        findings.notes.insert(findings.notes.begin(),
                              "运行被停止：" + std::to_string(list.size()) + " 个关键词中完成了 " +
                                  std::to_string(finished) + " 个，没完成的这次不比较");
    }
    progress.Summary(outcomes, static_cast<int>(list.size()), session.Cancelled());

    // One plan for the seller's items over every keyword collected, as
    // batch --merge and the own items page make it.
    if (!own.empty() && finished > 0) {
        // The last run's targets keep a plan made again on a similar market
        // from moving its items for gains within the guard.
        const RunAnalysis all =
            AnalyseRun(session.RowsFrom(0), session.PressTimes(), own, settings, startedAt,
                       PlanTargetsFromText(store.WatchSetting(kPlanTargetsSetting)));
        // RowsFrom(0) covers every keyword's rows, since Collect kept them all in the session's
        // table.
        findings.plan = all.plan;
        // A stopped run's plan covers part of the market: no basis for next week.
        if (findings.plan && !session.Cancelled())
            store.SaveWatchSetting(kPlanTargetsSetting,
                                   PlanTargetsText(PlanTargetsOf(*findings.plan)));
        // Compares the looked-up times with those `known` held before the lookup.
        findings.ownChanged = OwnTimeChanges(own, known);
        if (findings.plan) {
            const std::string planName = std::string(kPlanStem) + ".csv";
            const std::string calendarName = std::string(kPlanStem) + ".ics";
            // The plan CSV is always written when there is a plan. The calendar is written only
            // when there are moves; otherwise its error stays 0 and no calendar file is named.
            const int planError =
                WriteFileSafely(out / planName, PlanCsvContent(*findings.plan, all.basis));
            const int calendarError =
                findings.Moves() > 0
                    ? WriteFileSafely(out / calendarName, PlanCalendarContent(*findings.plan))
                    : 0;
            if (findings.Moves() > 0 && calendarError == 0)
                findings.calendarFile = calendarName;
            // One note covers both files, and it names the plan's error when both failed.
            if (planError != 0 || calendarError != 0) {
                findings.notes.push_back(
                    "计划文件没有写出（" +
                    std::string(SystemErrorWords(planError != 0 ? planError : calendarError)) +
                    "），移动见下面的报告");
                code = kExitRunError;
            }
        }
        // Saved own-item times are updated only inside this branch, that is, only when some
        // keyword finished.
        for (const WatchedKeyword& watched : list) {
            if (!watched.ownItems.empty())
                store.SaveWatchedOwnItems(watched.keyword, SavedOf(watched.ownItems, own));
        }
    }
    // The session closes before the reports, which use only `findings`.
    session.Close();

    const std::filesystem::path report = out / "report.txt";
    // The text and HTML reports are both attempted; the record's report path and the notification
    // depend on the HTML one.
    const int textError = WriteFileSafely(report, WatchReportText(findings, startedAt));
    const int htmlError =
        WriteFileSafely(out / "report.html", WatchReportHtml(findings, startedAt));
    if (textError != 0 || htmlError != 0) {
        const int error = textError != 0 ? textError : htmlError;
        PrintWatchError(
            Say("cannot write the report into ", "无法把报告写入 ") + Utf8FromPath(out) +
            Say(": ", "：") + SystemErrorWords(error) +
            Say(" (the collections are kept in the history)", "（采集结果已存入历史记录）"));
        code = kExitRunError;
    }
    WatchRunRecord record;
    record.startedUnix = started;
    record.endedUnix = UnixNow();
    // An interrupted run takes the signal's own exit code when it set a non-zero one; otherwise
    // the run's code stands.
    record.exitCode =
        code == kExitInterrupted && signals.ExitCode() != 0 ? signals.ExitCode() : code;
    record.report = htmlError == 0 ? Utf8FromPath(out / "report.html") : std::string();
    record.findings = FindingsLine(findings);
    // A failed record save is printed but leaves the exit code unchanged.
    if (const StoreResult saved = store.SaveWatchRun(record, collections); !saved.ok)
        PrintWatchError(saved.message);
    // Each keyword's stated hours are stored under its collection id; a later run reads them back
    // through WatchHours as that keyword's basis.
    for (const auto& [id, hours] : hoursSaid)
        store.SaveWatchHours(id, hours);
    // A notification needs the option, some findings and an HTML report, the file a click would
    // open.
    if (options.notify && !record.findings.empty() && htmlError == 0)
        Notify(record);
    // Without findings stdout gets the "nothing to do" line, and the report path goes before
    // either only when the text report was written.
    std::string said = record.findings.empty()
                           ? Say("Nothing to do this week.", "本周没有需要处理的事。")
                           : record.findings;
    // The report's path only for a report that exists.
    if (textError == 0)
        said = Say("Report: ", "报告：") + Utf8FromPath(report) + "\n" + said;
    WriteText(stdout, said + "\n");
    std::fflush(stdout);
    return record.exitCode;
}

// The file is checked before anything is stored, so a file that cannot be used is never recorded.
// The absolute path keeps a later run working from another current folder. Any failure is printed
// and gives false.
bool RecordWatchCookieFile(const WatchOptions& options) {
    const RunCookie checked = CookieOfFile(options.cookieFile);
    if (!checked.error.empty()) {
        PrintWatchError(checked.error);
        return false;
    }
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(WatchDataFolder(options)));
    if (!opened.store || opened.store->ReadOnly()) {
        PrintWatchError(opened.message);
        return false;
    }
    const std::string path =
        Utf8FromPath(std::filesystem::absolute(PathFromUtf8(options.cookieFile)));
    if (const StoreResult saved = opened.store->SaveWatchSetting(kCookieSetting, path); !saved.ok) {
        PrintWatchError(saved.message);
        return false;
    }
    WriteText(stdout, Say("Each weekly run sends the login cookie of ",
                          "每周运行发送这个文件里的登录 Cookie：") +
                          path + "\n");
    return true;
}

}  // namespace dp::batch
