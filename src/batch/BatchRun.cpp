#include "batch/BatchRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "analysis/AnalysisBasis.h"
#include "cli/BatchWords.h"
#include "cli/SafeFileName.h"
#include "file/MakeFolders.h"
#include "file/PathErrorText.h"
#include "file/SafeFile.h"
#include "listops/CsvExport.h"
#include "listops/GridExport.h"
#include "listops/GridXlsx.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "press/WorkOutcome.h"
#include "rules/RuleBook.h"
#include "run/RunAnalysis.h"
#include "store/CollectionStore.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/PathText.h"

namespace dp::batch {

using cli::DistinctFileStems;
using cli::InBatchTerms;
using cli::Say;
using cli::SystemErrorWords;

std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const int error = WriteFileSafely(path, bytes);
    return error == 0 ? std::string() : PathErrorText(error, path);
}

BatchRunner::BatchRunner(BatchPlan plan, BatchProgress& progress)
    : m_plan(std::move(plan)),
      m_progress(progress),
      m_ownItems(m_plan.ownItems),
      m_unreadPages(std::make_unique<UnreadPageService>(
          RuleBook::Shared(),
          RulesUpdateRequest{
              m_plan.endpoints.versionHost, m_plan.rulesTrust, m_plan.dataDir, {}, nullptr})),
      m_session(std::make_unique<RunSession>(m_plan.endpoints, m_plan.cookie, m_plan.useStore)) {
    m_session->SetUnreadPageHook(m_unreadPages.get());
    if (m_plan.picks > 0)
        m_plan.settings.picks = m_plan.picks;
}

BatchRunner::~BatchRunner() {
    m_session->Close();
}

void BatchRunner::KeywordProgressed(const KeywordProgress& progress) {
    m_progress.Update(progress);
}

void BatchRunner::OpenStore() {
    if (!m_plan.useStore)
        return;
    const std::filesystem::path folder = m_plan.dataDir.empty() ? DefaultDataDir() : m_plan.dataDir;
    if (folder.empty())
        return;  // no home folder: said at the start, never the current folder
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(folder));
    if (!opened.message.empty())
        m_progress.Line("delist-planner batch: " + opened.message);
    if (opened.store && !opened.store->ReadOnly())
        m_store = std::move(opened.store);
}

void BatchRunner::SaveCollection(const KeywordResult& result, KeywordOutcome& outcome) {
    if (!m_store || !result.collection)
        return;
    const StoreResult saved = m_store->Save(*result.collection, &outcome.collectionId);
    if (!saved.ok) {
        // The files are what the seller asked for; history is a bonus.
        outcome.note += (outcome.note.empty() ? "" : " ") + saved.message;
    }
}

void BatchRunner::Cancel() {
    m_session->Cancel();
}

int BatchRunner::ThreadsLeft() const {
    return m_session->ThreadsLeft();
}

bool BatchRunner::WriteFile(const std::string& name, const std::string& bytes,
                            KeywordOutcome& outcome) {
    const std::filesystem::path path = m_plan.outDir / PathFromUtf8(name);
    if (const std::string error = WriteFileAtomically(path, bytes); !error.empty()) {
        outcome.note =
            Say("cannot write ", "无法写出 ") + Utf8FromPath(path) + Say(": ", "：") + error;
        return false;
    }
    outcome.files.push_back(Utf8FromPath(path));
    return true;
}

bool BatchRunner::WriteWorkbook(const std::string& name, const std::vector<XlsxSheet>& sheets,
                                KeywordOutcome& outcome) {
    const std::filesystem::path path = m_plan.outDir / PathFromUtf8(name);
    // Written beside and renamed over, as the text files are.
    const ExportResult result = WriteXlsx(sheets, path);
    if (!result.ok) {
        outcome.note = Say("cannot write ", "无法写出 ") + Utf8FromPath(path) + Say(": ", "：") +
                       result.errorText;
        return false;
    }
    outcome.files.push_back(Utf8FromPath(path));
    return true;
}

bool BatchRunner::WriteResults(const std::vector<TableRow>& rows, const std::string& stem,
                               KeywordOutcome& outcome) {
    std::vector<ItemRow> cells;
    cells.reserve(rows.size());
    for (const TableRow& row : rows)
        cells.push_back(row.cells);
    // The merged file holds several keywords' rows, so each says its own.
    const std::string items =
        stem == kMergedStem ? CsvContentWithKeywords(rows) : CsvContent(cells);
    if (!WriteFile(stem + "-items.csv", items, outcome))
        return false;
    if (m_plan.xlsx && !WriteWorkbook(stem + "-items.xlsx", {ItemSheet(rows)}, outcome))
        return false;
    // The grid as the analysis page builds it: the once-only count, the
    // settings' buying activity and number of recommendations, the seller's
    // own items left out and counted in their cells; its files name their
    // basis as the page's exports do. The plan from this grid, as the
    // window's plan button makes it.
    const RunAnalysis run =
        AnalyseRun(rows, m_session->PressTimes(), m_ownItems, m_plan.settings, Now());
    if (!WriteFile(stem + "-grid.csv", GridCsvContent(run.analysis, run.basis), outcome))
        return false;
    if (m_plan.xlsx && !WriteWorkbook(stem + "-grid.xlsx",
                                      {GridSheet(run.analysis), BasisSheet(run.basis)}, outcome))
        return false;
    if (!run.plan)
        return true;
    const DelistPlan& plan = *run.plan;
    if (!WriteFile(stem + "-plan.csv", PlanCsvContent(plan, run.basis), outcome))
        return false;
    // Reminders at each relist moment, for the seller's calendar.
    if (!WriteFile(stem + "-plan.ics", PlanCalendarContent(plan), outcome))
        return false;
    return !m_plan.xlsx ||
           WriteWorkbook(stem + "-plan.xlsx", {PlanSheet(plan), BasisSheet(run.basis)}, outcome);
}

int BatchRunner::LookUpOwnItems() {
    const int count = static_cast<int>(m_ownItems.size());
    m_progress.Line(
        Say("Own items: looking up the delisting times of " + std::to_string(count) + " items",
            "我的宝贝：查询 " + std::to_string(count) + " 件宝贝的下架时间"));
    const OwnLookupsEnd end = m_session->LookUpOwnItems(m_ownItems);
    if (end.stopped)
        return kExitInterrupted;
    m_ownItems = end.items;
    const OwnItemTally& tally = end.tally;
    // An item without a time is placed in the plan as well, its time unknown.
    m_progress.Line(
        Say("Own items: " + std::to_string(count) + " items, " + std::to_string(tally.withTime) +
                " delisting times, " + std::to_string(tally.failed) + " failures" +
                (tally.failed > 0 ? " (the plans place them as unknown)" : ""),
            "我的宝贝：" + std::to_string(count) + " 件宝贝，" + std::to_string(tally.withTime) +
                " 个下架时间，" + std::to_string(tally.failed) + " 个失败" +
                (tally.failed > 0 ? "（计划按下架时间未知安排它们）" : "")));
    if (end.asked > 0 && end.FoundTimes() == 0)
        m_progress.Line(
            Say("Own items: not one delisting time was found", "我的宝贝：一个下架时间也没有查到"));
    if (!end.news.empty())
        m_progress.Line(Say("Own items: ", "我的宝贝：") + InBatchTerms(end.news));
    // A block of the marketplace's own item pages: asking it for the
    // keywords' pages now would only make the block worse.
    if (end.itemPagesBlocked) {
        m_progress.Line(
            Say("Own items: the marketplace blocked their item pages; the run stops "
                "here. A login or a verification passes with the browser's login "
                "cookie given by --cookie-file.",
                "我的宝贝：淘宝拦下了商品页面，运行到此为止。要求登录或验证时，"
                "把已登录浏览器的 Cookie 存成文件，用 --cookie-file 文件名 再运行即可通过。"));
        return kExitBlocked;
    }
    return kExitDone;
}

KeywordState BatchRunner::RunKeyword(size_t index, const std::string& stem) {
    const std::string& keyword = m_plan.keywords[index];
    KeywordOutcome& outcome = m_outcomes.emplace_back();
    outcome.keyword = keyword;
    m_progress.KeywordStarted(static_cast<int>(index) + 1, static_cast<int>(m_plan.keywords.size()),
                              keyword, m_plan.pages);

    // Each keyword is one press; without --merge on a cleared table, as a
    // seller who clears the list before the next keyword.
    const KeywordResult result =
        m_session->Collect({keyword, m_plan.source, m_plan.sort, m_plan.pages}, m_plan.merge, this);
    outcome.blockedPages = result.outcomes.BlockedPages();
    outcome.blocked = result.blocked;
    outcome.items = result.counts.items;
    outcome.delistTimes = result.counts.delistTimes;
    outcome.failures = result.counts.failures;
    SaveCollection(result, outcome);
    if (result.stopped) {
        m_progress.KeywordEnded(outcome);
        return outcome.state;
    }
    // The completion's message; only the one that reports a problem is news.
    for (const std::string& message : result.messages)
        outcome.note += (outcome.note.empty() ? "" : " ") + InBatchTerms(message);
    if (outcome.items == 0) {
        // Nothing is written, so an earlier run's files of this keyword stay.
        outcome.state = KeywordState::Empty;
        m_progress.KeywordEnded(outcome);
        return outcome.state;
    }

    bool written = WriteResults(result.rows, stem, outcome);
    if (written && m_plan.merge) {
        // Rewritten after every keyword, so a stopped run keeps the
        // accumulation of the keywords done so far.
        written = WriteResults(m_session->RowsFrom(0), kMergedStem, outcome);
    }
    outcome.state = written ? KeywordState::Done : KeywordState::WriteFailed;
    m_progress.KeywordEnded(outcome);
    return outcome.state;
}

int BatchRunner::Run() {
    const std::vector<std::string> stems = DistinctFileStems(m_plan.keywords, {kMergedStem});
    std::error_code ec;
    MakeFolders(m_plan.outDir, ec);
    if (ec) {
        m_progress.Line(
            "delist-planner batch: " + Say("cannot create the folder ", "无法创建文件夹 ") +
            Utf8FromPath(m_plan.outDir) + Say(": ", "：") + SystemErrorWords(ec.value()));
        return kExitRunError;
    }
    // Found out before the marketplace is asked for anything, under a new
    // name of its own, so no file or folder of the seller's is touched and
    // two runs may probe at once.
    if (const int error = ProbeFolderWritable(m_plan.outDir); error != 0) {
        m_progress.Line(
            "delist-planner batch: " + Say("cannot write into the folder ", "无法写入文件夹 ") +
            Utf8FromPath(m_plan.outDir) + Say(": ", "：") + SystemErrorWords(error));
        return kExitRunError;
    }
    OpenStore();

    int code = kExitDone;
    if (!m_ownItems.empty())
        code = LookUpOwnItems();
    bool anyItems = false;
    for (size_t i = 0; i < m_plan.keywords.size() && !m_session->Cancelled() && code == kExitDone;
         ++i) {
        const KeywordState end = RunKeyword(i, stems[i]);
        anyItems = anyItems || m_outcomes.back().items > 0;
        if (end == KeywordState::WriteFailed) {
            code = kExitRunError;
            break;
        }
        // Asking again, for the next keyword, only makes a block worse.
        if (m_outcomes.back().blocked) {
            code = kExitBlocked;
            break;
        }
    }
    if (m_session->Cancelled())
        code = kExitInterrupted;
    else if (code == kExitDone && !anyItems)
        code = kExitNothingCollected;
    m_progress.Summary(m_outcomes, static_cast<int>(m_plan.keywords.size()),
                       m_session->Cancelled());

    // What still runs (only after a stop) ends promptly once the session closes.
    m_session->Close();
    return code;
}

}  // namespace dp::batch
