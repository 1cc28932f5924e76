#pragma once
// The collect and clear buttons of the first page. Both run on the UI thread
// and return at once; the network work happens on one thread per page.
#include <memory>

#include "model/Session.h"

namespace dp {

// The collect button (按钮采集): sets 标签1 to "未结束"; refuses an empty
// keyword with a message; otherwise reserves the press's rows and starts one
// detached page job per selected page, each holding the session.
void Collect(const std::shared_ptr<Session>& session);

// The clear button (按钮清空): deletes every row and nothing else. Jobs and
// lookups still running write into rows that are gone, which changes nothing.
void ClearTable(Session& session);

// The number of pages of the choice text of 组合框2: 3 for "前3页", 2 for
// "前2页", else 1.
int PagesOfChoice(const std::string& choiceText);

}  // namespace dp
