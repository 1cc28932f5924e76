#include "ownitems/OwnItemsService.h"

#include "plan/OwnItemRows.h"
#include "press/WorkOutcome.h"
#include "table/LookupFailure.h"
#include "text/Number.h"

namespace dp {

int OwnLookupsEnd::FoundTimes() const {
    int n = 0;
    for (const auto& [id, text] : found)
        n += HasDelistTime(text) ? 1 : 0;
    return n;
}

std::string OwnLookupsEndText(const OwnLookupsEnd& end) {
    const OwnItemTally& t = end.tally;
    std::string text;
    if (end.stopped) {
        // Items the stop came before have nothing new: no time, no failure.
        text = "查询已停止：" + IntegerToText(t.items) + "件宝贝中" + IntegerToText(t.withTime) +
               "件有下架时间";
        if (t.failed > 0)
            text += "，" + IntegerToText(t.failed) + "件查询失败";
        if (t.rest > 0)
            text += "，" + IntegerToText(t.rest) + "件没有查到";
        return text + "。";
    }
    text = "查询结束：" + IntegerToText(t.items) + "件宝贝中" + IntegerToText(t.withTime) +
           "件有下架时间。";
    if (end.asked > 0 && end.FoundTimes() == 0)
        text += "这次查询的" + IntegerToText(end.asked) + "件一个下架时间也没有查到。";
    else if (end.asked < t.items)
        text += "这次查询了没有下架时间或下架时间已过期的" + IntegerToText(end.asked) + "件。";
    if (!end.news.empty())
        text += " " + end.news;
    return text;
}

OwnItemsService::OwnItemsService(Endpoints endpoints, const LoginCookie& cookie)
    : m_endpoints(std::move(endpoints)),
      m_runner(std::make_unique<PressRunner>(m_table, m_endpoints, cookie)) {
    m_runner->AddListener(this);
}

OwnItemsService::~OwnItemsService() {
    m_runner->Close();
}

bool OwnItemsService::Start(const std::vector<OwnItem>& items, LookUpWhich which) {
    if (m_runner->Running() || m_runner->Closing())
        return false;
    const std::vector<OwnItem> asked = ItemsToLookUp(items, which);
    if (asked.empty())
        return false;
    {
        std::lock_guard lock(m_mutex);
        m_given = items;
        m_asked = static_cast<int>(asked.size());
    }
    return m_runner->LookUp(PutOwnItemRows(m_table, asked, m_endpoints.searchHost));
}

void OwnItemsService::RowLookedUp(RowId row, LookupResult result) {
    // An item page without a stamp leaves the row as it was, empty: the
    // item was asked all the same, and the seller is told why it has no time.
    if (result == LookupResult::Unchanged && m_table.CellById(row, kColDelist).empty()) {
        m_table.SetCellById(row, kColDelist, TimeErrorText());
        result = LookupResult::Failed;
    }
    if (!m_listener || (result != LookupResult::Found && result != LookupResult::Failed))
        return;
    m_listener->ItemLookedUp(m_table.CellById(row, kColItemId), m_table.CellById(row, kColDelist));
}

void OwnItemsService::ProgressChanged(const ProgressFigures& figures) {
    if (m_listener)
        m_listener->LookupProgress(figures.lookupsDone, figures.lookupsAsked);
}

void OwnItemsService::Completed(const PressOutcome& outcome) {
    Finish(outcome, false);
}

void OwnItemsService::Stopped(const PressOutcome& outcome) {
    Finish(outcome, true);
}

void OwnItemsService::Finish(const PressOutcome& outcome, bool stopped) {
    OwnLookupsEnd end;
    // A row the stop left unread is left out, so its item keeps its time.
    end.found = LookedUpTimes(m_table);
    {
        std::lock_guard lock(m_mutex);
        end.items = WithTimes(m_given, end.found, Now());
        end.asked = m_asked;
    }
    end.tally = TallyOwnItems(end.items);
    end.stopped = stopped;
    end.itemPagesBlocked =
        outcome.counts.blockedSources[static_cast<size_t>(LookupSource::ItemPage)] > 0;
    // A collection's "数据采集完毕!" is no news of lookups; a blocked source is.
    if (!stopped && outcome.message != CompletionText()) {
        end.news = outcome.message;
        if (end.news.starts_with(CompletionText() + "\n"))
            end.news.erase(0, CompletionText().size() + 1);
    }
    if (m_listener)
        m_listener->LookupsEnded(end);
}

}  // namespace dp
