/*
 * Passes the service's listener calls over to the own items' page. Each call is queued on this
 * object, so its lambda runs on the UI thread with copies of the values it was given.
 */
#include "app/OwnItemLookups.h"

#include <QMetaObject>

#include "app/OwnItemsPage.h"

namespace dp::app {

OwnItemLookups::OwnItemLookups(Endpoints endpoints, const LoginCookie& cookie, OwnItemsPage* page)
    : m_page(page), m_service(std::move(endpoints), cookie) {
    m_service.SetListener(this);
}

// Closed in the body, so the service closes before any member is destroyed.
OwnItemLookups::~OwnItemLookups() {
    m_service.Close();
}

void OwnItemLookups::ItemLookedUp(const std::string& itemId, const std::string& delistText) {
    QMetaObject::invokeMethod(
        this, [this, itemId, delistText] { m_page->ShowLookedUp(itemId, delistText); },
        Qt::QueuedConnection);
}

void OwnItemLookups::LookupProgress(int done, int asked) {
    QMetaObject::invokeMethod(
        this,
        [this, done, asked] {
            // The page's status first, then the signal that feeds the window's progress line.
            m_page->ShowProgress(done, asked);
            emit progress(done, asked);
        },
        Qt::QueuedConnection);
}

void OwnItemLookups::LookupsEnded(const OwnLookupsEnd& end) {
    // The runner's thread goes on; the page takes the news on the UI thread.
    QMetaObject::invokeMethod(
        this, [this, end] { m_page->LookupsEnded(end); }, Qt::QueuedConnection);
}

}  // namespace dp::app
