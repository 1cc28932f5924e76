#include "collect/CollectJobs.h"

#include <system_error>
#include <thread>

#include "collect/CollectJob.h"
#include "collect/SearchPageCollector.h"

namespace dp {

int PagesOfChoice(const std::string& choiceText) {
    static const std::string three = Gbk("前3页");
    static const std::string two = Gbk("前2页");
    if (choiceText == three)
        return 3;
    if (choiceText == two)
        return 2;
    return 1;
}

void Collect(const std::shared_ptr<Session>& session) {
    WindowPort& window = session->Window();
    static const std::string unfinished = Gbk("未结束");
    window.SetFlagCaption(unfinished);

    const std::string keyword = window.KeywordText();
    if (keyword.empty()) {
        static const std::string emptyKeyword = Gbk("请检查是关键词是否为空！");
        window.ShowMessage(emptyKeyword, Gbk("信息："), kMessageOk);
        return;
    }
    const int source = window.WholeMarketSelected() ? 1 : 2;
    const int sort = window.PopularitySelected() ? 1 : 2;
    ItemTable& table = session->Table();
    const int64_t firstRow = table.RowCount();
    const int pages = PagesOfChoice(window.PagesChoiceText());

    // A press with nothing outstanding starts a new run of the progress line.
    if (session->Work().Outstanding() == 0)
        session->Progress().BeginRun();
    session->Progress().AddPages(pages);

    auto press = std::make_shared<CollectPress>();
    // The items already in the table, for the press's count of repeats.
    for (const std::string& id : table.Column(kColItemId)) {
        if (!id.empty())
            press->knownIds.insert(id);
    }
    RowOrigin origin;
    origin.keyword = keyword;
    origin.source = source;
    origin.sort = sort;
    origin.press = session->NextPressSerial();
    press->rowIds = table.AppendEmptyRows(ReservedRows(source, sort, pages), origin);
    press->jobsLeft = pages;
    press->cancel = session->WorkToken();
    press->serial = origin.press;
    // Only a press that starts jobs opens a generation: an announcement of
    // earlier work that is still showing its message then leaves the flag to
    // this press (it tests the generation again after its write, and this
    // handler runs before that write on the UI thread). A press refused for
    // its empty keyword starts nothing, so earlier work still ends in
    // "已结束". The generation and the jobs come in one step, so a release of
    // earlier work never sees this generation with nothing outstanding.
    session->Work().BeginPress(pages);

    for (int page = 1; page <= pages; ++page) {
        const int64_t code = MakeJobCode(source, sort, page, firstRow);
        // Registered before the thread starts, so a close never misses it.
        auto scope = std::make_unique<Session::ThreadScope>(*session);
        try {
            std::thread([session, press, code, scope = std::move(scope)]() mutable {
                RunPageJob(*session, *press, code);
                scope.reset();
            }).detach();
        } catch (const std::system_error&) {
            // No thread: the page's rows stay empty and the job counts as
            // ended, so the hand-over and the completion still come.
            if (press->jobsLeft.fetch_sub(1) == 1)
                session->RaiseHandOver(press->cancel, false);
            Session::EndWorkAway(session);
        }
    }
}

void ClearTable(Session& session) {
    session.Table().DeleteAllRows();
}

}  // namespace dp
