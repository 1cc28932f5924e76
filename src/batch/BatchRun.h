#pragma once
// The batch run: for each keyword in turn, one keyword run of the core's
// session (the press runner the window drives, and the lookups it hands
// over to), then the result files written from what the run handed back.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "batch/BatchProgress.h"
#include "listops/XlsxExport.h"
#include "net/Endpoints.h"
#include "plan/DelistPlan.h"
#include "run/AnalysisSettings.h"
#include "run/RunExitCodes.h"
#include "run/RunSession.h"
#include "update/RulesKeys.h"
#include "update/UnreadPageService.h"

namespace dp {
class CollectionStore;
}  // namespace dp

namespace dp::batch {

// Exit codes of the batch command: the core's table, shared with the watch.
using dp::kExitBadOption;
using dp::kExitBlocked;
using dp::kExitBusy;
using dp::kExitDone;
using dp::kExitInterrupted;
using dp::kExitNothingCollected;
using dp::kExitRunError;

struct BatchPlan {
    std::vector<std::string> keywords;  // UTF-8, checked, distinct
    int source = 1;
    int sort = 1;
    int pages = 3;
    // The buyers' activity and the number of recommended hours (the
    // settings file's); `picks` above 0 takes the place of the latter.
    AnalysisSettings settings;
    int picks = 0;
    Endpoints endpoints;
    std::filesystem::path outDir = ".";
    bool merge = false;
    bool xlsx = false;
    // The collection store's folder; empty: its default folder. Without a
    // usable store the run goes on without history.
    std::filesystem::path dataDir;
    bool useStore = true;
    // The seller's login cookie (the Cookie header's value); empty: none.
    // The runner sends it where the cookie routing lets it go.
    std::string cookie;
    // The seller's own items (--my-items); empty: none. Their times are
    // looked up before the first keyword; each keyword's grid leaves them
    // out, and its plan spreads them over the grid's good hours.
    std::vector<OwnItem> ownItems;
    // The keys that make the version host's page rules trusted: a page no
    // rule reads asks it for newer ones (the run's own start asks nothing).
    RulesTrust rulesTrust;
};

// The name of the merged files ("merged-items.csv"); no keyword's files take it.
inline constexpr const char* kMergedStem = "merged";

class BatchRunner final : private RunProgressListener {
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

  private:
    void KeywordProgressed(const KeywordProgress& progress) override;

    // Looks up the own items' delisting times with the same service as the
    // window's own items page. The exit code when the run must end here (a
    // stop or a block), else kExitDone.
    int LookUpOwnItems();
    // Collects, looks up and writes one keyword; its outcome is the last of
    // Outcomes().
    KeywordState RunKeyword(size_t index, const std::string& stem);
    // The item export and the analysis of the rows.
    bool WriteResults(const std::vector<TableRow>& rows, const std::string& stem,
                      KeywordOutcome& outcome);
    bool WriteFile(const std::string& name, const std::string& bytes, KeywordOutcome& outcome);
    bool WriteWorkbook(const std::string& name, const std::vector<XlsxSheet>& sheets,
                       KeywordOutcome& outcome);
    void OpenStore();
    void SaveCollection(const KeywordResult& result, KeywordOutcome& outcome);

    BatchPlan m_plan;
    BatchProgress& m_progress;
    std::unique_ptr<CollectionStore> m_store;
    std::vector<KeywordOutcome> m_outcomes;
    std::vector<OwnItem> m_ownItems;  // with the times found
    // Newer rules and the diagnostics file for the page jobs; outlives the
    // session, whose page jobs call it.
    std::unique_ptr<UnreadPageService> m_unreadPages;
    // Last: it goes first, joining its threads while the rest still stands.
    std::unique_ptr<RunSession> m_session;
};

// Writes `bytes` as the file `path` in one step: into a temporary file beside
// it, then renamed over it, so an interrupted run never leaves half a file.
// The system's reason on failure, else "".
std::string WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes);

}  // namespace dp::batch
