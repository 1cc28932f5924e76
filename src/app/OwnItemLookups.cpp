#include "app/OwnItemLookups.h"

#include <QMetaObject>

#include "app/OwnItemsPage.h"
#include "app/QtText.h"
#include "plan/OwnItemRows.h"

namespace dp::app {

OwnItemLookups::OwnItemLookups(Endpoints endpoints, const LoginCookie& cookie, OwnItemsPage* page)
    : m_endpoints(std::move(endpoints)),
      m_page(page),
      m_runner(std::make_unique<PressRunner>(m_table, m_endpoints, cookie)) {
    m_runner->AddListener(this);
}

OwnItemLookups::~OwnItemLookups() {
    m_runner->Close();
}

bool OwnItemLookups::Start(const std::vector<OwnItem>& items) {
    if (m_runner->Running() || m_runner->Closing())
        return false;
    return m_runner->LookUp(PutOwnItemRows(m_table, items, m_endpoints.searchHost));
}

void OwnItemLookups::RowLookedUp(RowId row, LookupResult result) {
    if (result != LookupResult::Found && result != LookupResult::Failed)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, itemId = m_table.CellById(row, kColItemId),
         delist = m_table.CellById(row, kColDelist)] { m_page->ShowLookedUp(itemId, delist); },
        Qt::QueuedConnection);
}

void OwnItemLookups::ProgressChanged(const ProgressFigures& figures) {
    QMetaObject::invokeMethod(
        this, [this, figures] { m_page->ShowProgress(figures.lookupsDone, figures.lookupsAsked); },
        Qt::QueuedConnection);
}

void OwnItemLookups::Completed(const PressOutcome& outcome) {
    Finish(outcome.message, false);
}

void OwnItemLookups::Stopped(const PressOutcome&) {
    Finish({}, true);
}

void OwnItemLookups::Finish(const std::string& message, bool stopped) {
    // The results go over to the UI thread; the runner's thread goes on.
    // A row the stop left unread keeps the time found before.
    std::vector<std::pair<std::string, std::string>> times = LookedUpTimes(m_table);
    QMetaObject::invokeMethod(
        this,
        [this, times = std::move(times), message, stopped] {
            m_page->SetTimes(times);
            m_page->LookupsEnded(FromGbk(message), stopped);
        },
        Qt::QueuedConnection);
}

}  // namespace dp::app
