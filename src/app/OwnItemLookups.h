#pragma once
// The lookups of the seller's own items: a lookup-only press of their own on
// a table of their own, through the same sources, workers, time-outs and
// block handling as a press's lookups. Results reach the page on the UI
// thread; the runner's threads are joined at Close and when this object goes.
// The window owns it; `page` must outlive it.
#include <QObject>
#include <memory>
#include <vector>

#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "plan/DelistPlan.h"
#include "press/PressListener.h"
#include "press/PressRunner.h"
#include "table/ItemTable.h"

namespace dp::app {

class OwnItemsPage;

class OwnItemLookups final : public QObject, public PressListener {
    Q_OBJECT
  public:
    OwnItemLookups(Endpoints endpoints, const LoginCookie& cookie, OwnItemsPage* page);
    ~OwnItemLookups() override;

    // UI thread. False while earlier lookups still run.
    bool Start(const std::vector<OwnItem>& items);
    bool Stop() { return m_runner->Stop(); }
    bool Running() const { return m_runner->Running(); }
    void BeginClose() { m_runner->BeginClose(); }
    void Close() { m_runner->Close(); }

    // PressListener, from the runner's threads.
    void RowLookedUp(RowId row, LookupResult result) override;
    void ProgressChanged(const ProgressFigures& figures) override;
    void Completed(const PressOutcome& outcome) override;
    void Stopped(const PressOutcome& outcome) override;

  private:
    void Finish(const std::string& message, bool stopped);

    const Endpoints m_endpoints;
    OwnItemsPage* m_page;
    ItemTable m_table;
    // Last: it goes first, joining its threads while the table still stands.
    std::unique_ptr<PressRunner> m_runner;
};

}  // namespace dp::app
