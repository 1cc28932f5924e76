#pragma once
// The batch run: for each keyword in turn, a press on the press runner (the
// same that the window drives), the lookups it hands over to, and the result
// files once its work has ended. The run listens to the runner itself.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"
#include "batch/BatchProgress.h"
#include "listops/XlsxExport.h"
#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "ownitems/OwnItemsService.h"
#include "plan/DelistPlan.h"
#include "press/PressListener.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"

namespace dp {
class CollectionStore;
class PressRecorder;
}  // namespace dp

namespace dp::batch {

// Exit codes of the batch command.
constexpr int kExitDone = 0;
constexpr int kExitRunError = 1;
constexpr int kExitBadOption = 2;
constexpr int kExitBlocked = 3;
constexpr int kExitNothingCollected = 4;
// A watch run found the data folder taken by another run.
constexpr int kExitBusy = 5;
constexpr int kExitInterrupted = 130;

struct BatchPlan {
    std::vector<std::string> keywords;  // UTF-8, checked, distinct
    int source = 1;
    int sort = 1;
    int pages = 3;
    int picks = 3;  // recommended hours in the grid files
    Endpoints endpoints;
    std::filesystem::path outDir = ".";
    bool merge = false;
    bool xlsx = false;
    // The collection store's folder; empty: its default folder. Without a
    // usable store the run goes on without history.
    std::filesystem::path dataDir;
    bool useStore = true;
    // The seller's login cookie (the Cookie header's value, GBK); empty: none.
    // The runner sends it where the cookie routing lets it go.
    std::string cookie;
    // The seller's own items (--my-items); empty: none. Their times are
    // looked up before the first keyword; each keyword's grid leaves them
    // out, and its plan spreads them over the grid's good hours.
    std::vector<OwnItem> ownItems;
};

// The name of the merged files ("merged-items.csv"); no keyword's files take it.
inline constexpr const char* kMergedStem = "merged";

class BatchRunner final : public PressListener, private OwnItemsListener {
  public:
    BatchRunner(BatchPlan plan, BatchProgress& progress);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // Runs every keyword and returns the exit code. Once.
    int Run();
    // Stops the run promptly (any thread, also before Run): the work of the
    // current keyword ends, files already written stay, Run returns 130.
    void Cancel();

    const std::vector<KeywordOutcome>& Outcomes() const { return m_outcomes; }
    // The own items with the delisting times the run found.
    const std::vector<OwnItem>& OwnItems() const { return m_ownItems; }
    // Threads of the run that had not ended when Run returned (none: Run
    // joins them).
    int ThreadsLeft() const;

    // PressListener: what the run waits for and reports.
    void LookupsStarted(int rows) override;
    void Completed(const PressOutcome& outcome) override;
    void StateChanged(PressState state) override;

  private:
    // OwnItemsListener: the end of the own items' lookups.
    void LookupsEnded(const OwnLookupsEnd& end) override;

    // Looks up the own items' delisting times with the same service as the
    // window's own items page. The exit code when the run must end here (a
    // stop or a block), else kExitDone.
    int LookUpOwnItems();
    // Collects, looks up and writes one keyword; its outcome is the last of
    // Outcomes().
    KeywordState RunKeyword(size_t index, const std::string& stem);
    KeywordProgress Measure(int firstRow) const;
    // The rows with an item from firstRow on, as they stand.
    std::vector<ItemRow> ItemRows(int firstRow) const;
    // The rows with an item from firstRow on, each with its identity and origin.
    std::vector<TableRow> ResultRows(int firstRow) const;
    // The item export and the analysis of the rows from firstRow on.
    bool WriteResults(int firstRow, const std::string& stem, KeywordOutcome& outcome);
    bool WriteFile(const std::string& name, const std::string& bytes, KeywordOutcome& outcome);
    bool WriteWorkbook(const std::string& name, const std::vector<XlsxSheet>& sheets,
                       KeywordOutcome& outcome);
    void OpenStore();
    // Saves the press begun last, as its rows now stand.
    void SaveCollection(KeywordOutcome& outcome);

    // Waits up to `timeout` for an event of the runner or a Cancel.
    void WaitForNews(std::chrono::milliseconds timeout);
    void News();

    BatchPlan m_plan;
    BatchProgress& m_progress;
    ItemTable m_table;
    LoginCookie m_cookie;
    std::unique_ptr<CollectionStore> m_store;
    std::unique_ptr<PressRecorder> m_recorder;
    std::atomic<bool> m_cancelled{false};
    std::vector<KeywordOutcome> m_outcomes;
    std::map<uint64_t, DateTime> m_pressTimes;  // when each press was made
    std::vector<OwnItem> m_ownItems;            // with the times found

    mutable std::mutex m_newsMutex;
    std::condition_variable m_newsChanged;
    uint64_t m_news = 0;
    int m_handOvers = 0;                  // hand-overs to the lookups so far
    std::vector<std::string> m_messages;  // completion messages not yet taken (GBK)
    std::optional<OwnLookupsEnd> m_ownEnd;

    // The own items' lookups, before the runner, which goes first.
    std::unique_ptr<OwnItemsService> m_own;
    // Last: it goes first, joining its threads while the rest still stands.
    std::unique_ptr<PressRunner> m_runner;
};

// Writes `bytes` as the file `path` in one step: into a temporary file beside
// it, then renamed over it, so an interrupted run never leaves half a file.
// The system's reason on failure, else "".
std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace dp::batch
