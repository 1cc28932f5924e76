#pragma once
// The lookups of the seller's own items: a lookup-only press of their own on
// a table of their own, through the same sources, workers, time-outs and
// block handling as a press's lookups. The window's tab and the batch
// command are views of it. Its threads are joined at Close and when it goes.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "ownitems/OwnItemTally.h"
#include "plan/DelistPlan.h"
#include "press/PressListener.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"

namespace dp {

// How a run of the lookups ended.
struct OwnLookupsEnd {
    // The items given to Start with the times (and failure texts) found put
    // in; an item the lookups never reached keeps what it had.
    std::vector<OwnItem> items;
    // (item id, 下架时间 or failure text) of every item this run wrote.
    std::vector<std::pair<std::string, std::string>> found;
    OwnItemTally tally;  // of `items`
    int asked = 0;
    bool stopped = false;
    // The marketplace blocked the item pages: asking it again now only
    // makes the block worse.
    bool itemPagesBlocked = false;
    // What the runner reports beyond "数据采集完毕!" (a blocked source).
    std::string news;

    // How many of the items asked now have a time.
    int FoundTimes() const;
};

// "查询结束：3件宝贝中2件有下架时间。", with what went wrong.
std::string OwnLookupsEndText(const OwnLookupsEnd& end);

// Told from the runner's threads; a listener must not call Start, Stop or
// Close from inside a call.
class OwnItemsListener {
  public:
    virtual ~OwnItemsListener() = default;
    // One item's lookup wrote its time or failure text.
    virtual void ItemLookedUp(const std::string& /*itemId*/, const std::string& /*delistText*/) {}
    virtual void LookupProgress(int /*done*/, int /*asked*/) {}
    // The last lookup ended, or the stop took effect.
    virtual void LookupsEnded(const OwnLookupsEnd& /*end*/) {}
};

class OwnItemsService final : private PressListener {
  public:
    OwnItemsService(Endpoints endpoints, const LoginCookie& cookie);
    ~OwnItemsService() override;
    OwnItemsService(const OwnItemsService&) = delete;
    OwnItemsService& operator=(const OwnItemsService&) = delete;

    // Before the first Start.
    void SetListener(OwnItemsListener* listener) { m_listener = listener; }

    // Starts the lookups of `which` of `items`; false while earlier lookups
    // still run, while closing, or when there is nothing to ask.
    bool Start(const std::vector<OwnItem>& items, LookUpWhich which);
    bool Stop() { return m_runner->Stop(); }
    bool Running() const { return m_runner->Running(); }
    void BeginClose() { m_runner->BeginClose(); }
    void Close() { m_runner->Close(); }
    int LookupsInFlight() const { return m_runner->LookupsInFlight(); }

  private:
    void RowLookedUp(RowId row, LookupResult result) override;
    void ProgressChanged(const ProgressFigures& figures) override;
    void Completed(const PressOutcome& outcome) override;
    void Stopped(const PressOutcome& outcome) override;
    void Finish(const PressOutcome& outcome, bool stopped);

    const Endpoints m_endpoints;
    OwnItemsListener* m_listener = nullptr;
    std::mutex m_mutex;
    std::vector<OwnItem> m_given;  // of the run under way
    int m_asked = 0;
    ItemTable m_table;
    // Last: it goes first, joining its threads while the table still stands.
    std::unique_ptr<PressRunner> m_runner;
};

}  // namespace dp
