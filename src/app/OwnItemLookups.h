#pragma once
// The window's view of the own items' lookups: the core's service, whose
// news it carries over to the own items' page on the UI thread. The window
// owns it; `page` must outlive it.
#include <QObject>
#include <memory>
#include <vector>

#include "net/Endpoints.h"
#include "net/LoginCookie.h"
#include "ownitems/OwnItemsService.h"

namespace dp::app {

class OwnItemsPage;

class OwnItemLookups final : public QObject, private OwnItemsListener {
    Q_OBJECT
  public:
    OwnItemLookups(Endpoints endpoints, const LoginCookie& cookie, OwnItemsPage* page);
    ~OwnItemLookups() override;

    // UI thread. False while earlier lookups still run or nothing is to ask.
    bool Start(const std::vector<OwnItem>& items, LookUpWhich which) {
        return m_service.Start(items, which);
    }
    bool Stop() { return m_service.Stop(); }
    bool Running() const { return m_service.Running(); }
    void BeginClose() { m_service.BeginClose(); }
    void Close() { m_service.Close(); }

  signals:
    // UI thread: done of asked lookups have ended.
    void progress(int done, int asked);

  private:
    void ItemLookedUp(const std::string& itemId, const std::string& delistText) override;
    void LookupProgress(int done, int asked) override;
    void LookupsEnded(const OwnLookupsEnd& end) override;

    OwnItemsPage* m_page;
    OwnItemsService m_service;
};

}  // namespace dp::app
