#include "app/OwnItemLookups.h"

#include <QMetaObject>

#include "app/OwnItemsPage.h"
#include "app/QtText.h"
#include "plan/OwnItemText.h"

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
    m_table.DeleteAllRows();
    const std::vector<RowId> rows = m_table.AppendEmptyRows(static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        m_table.SetCellById(rows[i], kColNumber, std::to_string(i + 1));
        m_table.SetCellById(rows[i], kColTitle, items[i].title);
        m_table.SetCellById(rows[i], kColItemId, items[i].itemId);
        m_table.SetCellById(rows[i], kColAddress,
                            OwnItemAddress(m_endpoints.searchHost, items[i].itemId));
    }
    return m_runner->LookUp(rows);
}

void OwnItemLookups::ProgressChanged(const ProgressFigures& figures) {
    QMetaObject::invokeMethod(
        this, [this, figures] { m_page->ShowProgress(figures.lookupsDone, figures.lookupsAsked); },
        Qt::QueuedConnection);
}

void OwnItemLookups::Completed(const PressOutcome& outcome) {
    Finish(outcome.message);
}

void OwnItemLookups::Stopped(const PressOutcome&) {
    Finish({});
}

void OwnItemLookups::Finish(const std::string& message) {
    // The results go over to the UI thread; the runner's thread goes on.
    std::vector<std::pair<std::string, std::string>> times;
    // A row the stop left unread keeps the time found before.
    m_table.ReadRows([&times](RowId, const ItemRow& cells, const RowOrigin&) {
        if (!cells[kColDelist].empty())
            times.emplace_back(cells[kColItemId], cells[kColDelist]);
    });
    QMetaObject::invokeMethod(
        this,
        [this, times = std::move(times), message] {
            m_page->SetTimes(times);
            m_page->LookupsEnded(FromGbk(message));
        },
        Qt::QueuedConnection);
}

}  // namespace dp::app
