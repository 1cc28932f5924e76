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
#include "ownitems/SellerAnalysis.h"
#include "plan/PlanCalendar.h"
#include "plan/PlanExport.h"
#include "press/PressRecorder.h"
#include "press/WorkOutcome.h"
#include "store/CollectionStore.h"
#include "table/LookupFailure.h"
#include "text/Clock.h"
#include "text/Cp936.h"
#include "text/PathText.h"

namespace dp::batch {

using cli::DistinctFileStems;
using cli::InBatchTerms;
using cli::Say;
using cli::SystemErrorWords;

namespace {

// How often the progress is redrawn while a keyword's work runs.
constexpr std::chrono::milliseconds kProgressInterval{100};
bool HasItem(const ItemRow& row) {
    return !(row[kColItemId].empty() && row[kColAddress].empty());
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes) {
    const int error = WriteFileSafely(path, bytes);
    return error == 0 ? std::string() : GbkToUtf8(PathErrorText(error, path));
}

BatchRunner::BatchRunner(BatchPlan plan, BatchProgress& progress)
    : m_plan(std::move(plan)),
      m_progress(progress),
      m_cookie(m_plan.endpoints.searchHost),
      m_ownItems(m_plan.ownItems),
      m_own(std::make_unique<OwnItemsService>(m_plan.endpoints, m_cookie)),
      m_runner(std::make_unique<PressRunner>(m_table, m_plan.endpoints, m_cookie)) {
    m_cookie.Set(m_plan.cookie);
    m_runner->AddListener(this);
    m_own->SetListener(this);
}

BatchRunner::~BatchRunner() {
    m_runner->Close();
    m_own->Close();
}

void BatchRunner::News() {
    {
        std::lock_guard lock(m_newsMutex);
        ++m_news;
    }
    m_newsChanged.notify_all();
}

void BatchRunner::WaitForNews(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_newsMutex);
    const uint64_t seen = m_news;
    m_newsChanged.wait_for(lock, timeout, [&] { return m_news != seen; });
}

void BatchRunner::LookupsStarted(int) {
    {
        std::lock_guard lock(m_newsMutex);
        ++m_handOvers;
    }
    News();
}

void BatchRunner::Completed(const PressOutcome& outcome) {
    {
        std::lock_guard lock(m_newsMutex);
        m_messages.push_back(outcome.message);
    }
    News();
}

void BatchRunner::StateChanged(PressState) {
    News();
}

void BatchRunner::LookupsEnded(const OwnLookupsEnd& end) {
    {
        std::lock_guard lock(m_newsMutex);
        m_ownEnd = end;
    }
    News();
}

void BatchRunner::OpenStore() {
    if (!m_plan.useStore)
        return;
    const std::filesystem::path folder = m_plan.dataDir.empty() ? DefaultDataDir() : m_plan.dataDir;
    if (folder.empty())
        return;  // no home folder: said at the start, never the current folder
    CollectionStore::Opened opened = CollectionStore::Open(StoreFileIn(folder));
    if (!opened.message.empty())
        m_progress.Line("delist-planner batch: " + GbkToUtf8(opened.message));
    if (opened.store && !opened.store->ReadOnly()) {
        m_store = std::move(opened.store);
        m_recorder = std::make_unique<PressRecorder>();
        m_runner->AddListener(m_recorder.get());
    }
}

void BatchRunner::SaveCollection(KeywordOutcome& outcome) {
    if (!m_recorder)
        return;
    for (const Collection& collection : m_recorder->TakeEnded(m_table, UnixNow())) {
        const StoreResult saved = m_store->Save(collection, &outcome.collectionId);
        if (!saved.ok) {
            // The files are what the seller asked for; history is a bonus.
            outcome.note += (outcome.note.empty() ? "" : " ") + GbkToUtf8(saved.message);
        }
    }
}

void BatchRunner::Cancel() {
    m_cancelled = true;
    // Requests in flight end at once; Run joins the threads.
    m_runner->BeginClose();
    m_own->BeginClose();
    News();
}

int BatchRunner::ThreadsLeft() const {
    return m_runner->PageJobsRunning() + m_runner->LookupsInFlight() + m_own->LookupsInFlight();
}

std::vector<ItemRow> BatchRunner::ItemRows(int firstRow) const {
    std::vector<ItemRow> rows = m_table.Snapshot();
    rows.erase(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), firstRow));
    std::erase_if(rows, [](const ItemRow& row) { return !HasItem(row); });
    return rows;
}

KeywordProgress BatchRunner::Measure(int firstRow) const {
    KeywordProgress p;
    for (const ItemRow& row : ItemRows(firstRow)) {
        ++p.items;
        if (IsLookupFailure(row[kColDelist]))
            ++p.failures;
        else if (!row[kColDelist].empty())
            ++p.delistTimes;
    }
    return p;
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
                       GbkToUtf8(result.errorText);
        return false;
    }
    outcome.files.push_back(Utf8FromPath(path));
    return true;
}

std::vector<TableRow> BatchRunner::ResultRows(int firstRow) const {
    std::vector<TableRow> rows = m_table.Rows();
    rows.erase(rows.begin(), rows.begin() + std::min<size_t>(rows.size(), firstRow));
    std::erase_if(rows, [](const TableRow& row) { return !HasItem(row.cells); });
    return rows;
}

bool BatchRunner::WriteResults(int firstRow, const std::string& stem, KeywordOutcome& outcome) {
    const std::vector<TableRow> rows = ResultRows(firstRow);
    std::vector<ItemRow> cells;
    std::vector<AnalysisRow> analysed;
    cells.reserve(rows.size());
    analysed.reserve(rows.size());
    // Each row carries the serial of the press that filled it, so the
    // once-only count lets a later keyword's row win, as in the window.
    for (const TableRow& row : rows) {
        cells.push_back(row.cells);
        analysed.push_back(AnalysisRowOf(row.cells, row.origin.press, row.id));
    }
    // The merged file holds several keywords' rows, so each says its own.
    const std::string items =
        stem == kMergedStem ? CsvContentWithKeywords(rows) : CsvContent(cells);
    if (!WriteFile(stem + "-items.csv", items, outcome))
        return false;
    if (m_plan.xlsx && !WriteWorkbook(stem + "-items.xlsx", {ItemSheet(rows)}, outcome))
        return false;
    // The grid as the analysis page builds it today: the once-only count, the
    // default buying activity and the asked number of recommendations, the
    // seller's own items left out and counted in their cells; its files name
    // their basis as the page's exports do.
    AnalysisOptions options;
    options.picks = m_plan.picks;
    const DateTime now = Now();
    // The moment, not only the date: the recommendations name the next time
    // their hour comes after it.
    const SlotAnalysis analysis = SellerAnalysis(analysed, now, options, m_ownItems);
    std::vector<RowOrigin> origins;
    origins.reserve(rows.size());
    for (const TableRow& row : rows)
        origins.push_back(row.origin);
    const std::string basis = AnalysisBasisLine(analysis, origins, m_pressTimes);
    if (!WriteFile(stem + "-grid.csv", GridCsvContent(analysis, basis), outcome))
        return false;
    if (m_plan.xlsx &&
        !WriteWorkbook(stem + "-grid.xlsx", {GridSheet(analysis), BasisSheet(basis)}, outcome))
        return false;
    if (m_ownItems.empty())
        return true;
    // The plan from this grid, as the window's plan button makes it.
    const DelistPlan plan = MakeDelistPlan(m_ownItems, analysis, now);
    if (!WriteFile(stem + "-plan.csv", PlanCsvContent(plan, basis), outcome))
        return false;
    // Reminders at each relist moment, for the seller's calendar.
    if (!WriteFile(stem + "-plan.ics", PlanCalendarContent(plan), outcome))
        return false;
    return !m_plan.xlsx ||
           WriteWorkbook(stem + "-plan.xlsx", {PlanSheet(plan), BasisSheet(basis)}, outcome);
}

int BatchRunner::LookUpOwnItems() {
    const int count = static_cast<int>(m_ownItems.size());
    m_progress.Line(
        Say("Own items: looking up the delisting times of " + std::to_string(count) + " items",
            "我的宝贝：查询 " + std::to_string(count) + " 件宝贝的下架时间"));
    {
        std::lock_guard lock(m_newsMutex);
        m_ownEnd.reset();
    }
    if (!m_own->Start(m_ownItems, LookUpWhich::All))
        return kExitInterrupted;
    auto ended = [&] {
        std::lock_guard lock(m_newsMutex);
        return m_ownEnd.has_value();
    };
    while (!m_cancelled && !(ended() && !m_own->Running()))
        WaitForNews(kProgressInterval);
    if (m_cancelled)
        return kExitInterrupted;
    OwnLookupsEnd end;
    {
        std::lock_guard lock(m_newsMutex);
        end = std::move(*m_ownEnd);
    }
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
    CollectRequest request;
    request.keyword = Utf8ToGbkText(keyword);
    request.source = m_plan.source;
    request.sort = m_plan.sort;
    request.pages = m_plan.pages;
    int handOversBefore = 0;
    {
        std::lock_guard lock(m_newsMutex);
        m_messages.clear();
        handOversBefore = m_handOvers;
    }
    // This thread is the one that changes the table's structure, as the
    // window's UI thread is.
    if (!m_plan.merge)
        m_table.DeleteAllRows();
    const int firstRow = m_table.RowCount();
    const int64_t started = UnixNow();
    // A press refused (an empty keyword) starts no work: nothing to wait for.
    const bool pressed = m_runner->Press(request) == PressRunner::PressResult::Started;
    if (firstRow < m_table.RowCount())
        m_pressTimes[m_table.OriginAt(firstRow).press] = MarketTimeFromUnixSeconds(started);

    auto finished = [&] { return m_runner->Finished() && !m_runner->Running(); };
    while (pressed && !m_cancelled && !finished()) {
        WaitForNews(kProgressInterval);
        KeywordProgress p = Measure(firstRow);
        {
            std::lock_guard lock(m_newsMutex);
            p.lookingUp = m_handOvers > handOversBefore;
        }
        const ProgressFigures figures = m_runner->Progress();
        p.pagesAsked = figures.pagesAsked;
        p.pagesDone = figures.pagesDone;
        p.lookupsAsked = figures.lookupsAsked;
        p.lookupsDone = figures.lookupsDone;
        m_progress.Update(p);
    }
    const KeywordProgress last = Measure(firstRow);
    // The figures of the keyword's work, which has just completed.
    const WorkOutcomes done = m_runner->LastOutcomes();
    outcome.blockedPages = done.BlockedPages();
    outcome.blocked =
        !m_cancelled && (outcome.blockedPages > 0 ||
                         done.blockedSources[static_cast<size_t>(LookupSource::ItemPage)] > 0);
    outcome.items = last.items;
    outcome.delistTimes = last.delistTimes;
    outcome.failures = last.failures;
    // Saved as the window saves a press when its work ends, also a stopped one.
    SaveCollection(outcome);
    if (m_cancelled) {
        m_progress.KeywordEnded(outcome);
        return outcome.state;
    }
    // The completion's message; only the one that reports a problem is news.
    std::vector<std::string> messages;
    {
        std::lock_guard lock(m_newsMutex);
        messages.swap(m_messages);
    }
    for (const std::string& message : messages) {
        if (message != CompletionText())
            outcome.note += (outcome.note.empty() ? "" : " ") + InBatchTerms(message);
    }
    if (outcome.items == 0) {
        // Nothing is written, so an earlier run's files of this keyword stay.
        outcome.state = KeywordState::Empty;
        m_progress.KeywordEnded(outcome);
        return outcome.state;
    }

    bool written = WriteResults(firstRow, stem, outcome);
    if (written && m_plan.merge) {
        // Rewritten after every keyword, so a stopped run keeps the
        // accumulation of the keywords done so far.
        written = WriteResults(0, kMergedStem, outcome);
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
    for (size_t i = 0; i < m_plan.keywords.size() && !m_cancelled && code == kExitDone; ++i) {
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
    if (m_cancelled)
        code = kExitInterrupted;
    else if (code == kExitDone && !anyItems)
        code = kExitNothingCollected;
    m_progress.Summary(m_outcomes, static_cast<int>(m_plan.keywords.size()), m_cancelled);

    // What still runs (only after a stop) ends promptly once the runner closes.
    m_runner->Close();
    m_own->Close();
    return code;
}

}  // namespace dp::batch
