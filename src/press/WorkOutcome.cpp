/*
 * Builds the two-language texts for page outcomes and lookup-source blocks, counts outcomes, and
 * composes the message shown when work ends. Every text is a Words pair built once in a
 * function-local static and chosen at each call by the current message language, so a change of
 * language shows at the next call. CompletionMessage gives a short finish or nothing-found line
 * when there is no news. Otherwise it gives a title or a list of pages, then one line per blocked
 * source, then each hint once.
 */
#include "press/WorkOutcome.h"

#include <algorithm>
#include <set>

#include "text/MessageLanguage.h"

namespace dp {

namespace {

// A run of many presses could list hundreds of pages; the rest is counted.
constexpr size_t kMaxPageLines = 12;

// A text in both languages of the messages, made once: Chinese for the
// window, English for a batch run under another locale.
struct Words {
    std::string chinese;
    std::string english;
    // The language is checked at each call, not at construction, so the static Words below follow
    // a later change of language.
    const std::string& operator()() const {
        return CurrentMessageLanguage() == MessageLanguage::English ? english : chinese;
    }
};

Words Say(const char* chineseUtf8, const char* english) {
    return {chineseUtf8, english};
}

struct OutcomeTexts {
    Words title;
    Words hint;
};

const OutcomeTexts& TextsOf(PageOutcome outcome) {
    // Indexed by the outcome's numeric value, so the entries must stay in the enum's order,
    // kPageOutcomeCount of them.
    static const std::array<OutcomeTexts, kPageOutcomeCount> texts = {{
        {{"", ""}, {"", ""}},
        {Say("没有找到相关商品", "No items found"),
         Say("淘宝没有找到与关键词相关的商品，请换个关键词再试。",
             "The marketplace found no items for the keyword; try another keyword.")},
        {Say("搜索结果为空", "The search page came back empty"),
         Say("淘宝返回了空白页面，可能是淘宝屏蔽了你的IP，换个IP再试。",
             "The marketplace sent an empty page: it may be blocking your IP address; try again "
             "from another IP address.")},
        {Say("淘宝的回答无法识别", "The marketplace's answer could not be read"),
         Say("淘宝返回了出错的、不完整的或认不出的页面，请稍后再采集；一再出现时，请检查代理设置。",
             "The marketplace sent an error page, a page cut short or a page this program does not "
             "know; try again later, and check the proxy settings if it keeps happening.")},
        {Say("淘宝长时间没有应答", "The marketplace did not answer in time"),
         Say("网络太慢，或淘宝一时没有应答，请稍后再采集。",
             "The network is too slow or the marketplace is not answering; try again later.")},
        {Say("连接不上淘宝", "Could not connect to the marketplace"),
         Say("请检查网络是否连通（网线、无线网络、代理设置），网络恢复后再采集。",
             "Check that the network is up (cable, Wi-Fi, proxy settings) and collect again once "
             "it is.")},
        {Say("页面大得异常，已放弃", "The page was abnormally large and was given up"),
         Say("淘宝返回的页面超过了上限（搜索页 8 MB），不像正常的搜索页面，请稍后再采集。",
             "The page passed the limit (8 MB for a search page) and is unlike a normal search "
             "page; try again later.")},
        {Say("页面结构已变化", "The search page's layout has changed"),
         Say("淘宝的搜索页面已经改版，本程序认不出其中的商品，请更新到最新版。",
             "The marketplace has changed its search page and this program cannot find the items "
             "in it; update to the newest version.")},
        {Say("淘宝要求登录", "The marketplace asks for a login"),
         Say("请在浏览器中登录淘宝，复制请求里的 Cookie，点“登录 Cookie”粘贴后再采集。",
             "Log in to Taobao in the browser, copy the Cookie of its request, paste it through "
             "the login cookie button and collect again.")},
        {Say("淘宝要求验证", "The marketplace asks for a verification"),
         Say("请等一段时间再采集；或在浏览器中打开淘宝完成验证，再复制 Cookie，"
             "点“登录 Cookie”粘贴后采集。",
             "Wait a while before collecting; or open Taobao in the browser, pass the "
             "verification, copy the Cookie and paste it through the login cookie button.")},
        {Say("淘宝拒绝访问", "The marketplace refused access"),
         Say("请等一段时间（例如半小时）再采集，接连重试只会延长封锁。",
             "Wait a while (half an hour, say) before collecting again; retrying at once only "
             "prolongs the block.")},
        {Say("淘宝不接受本程序的请求", "The marketplace did not accept this program's request"),
         Say("这是本程序的错误（请求的签名不对），不是淘宝的封锁；请更新到最新版，或告诉我们。",
             "This is this program's fault (the request's signature was wrong), not a block by "
             "the marketplace; update to the newest version, or tell us.")},
    }};
    return texts[static_cast<size_t>(outcome)];
}

const std::string& SourceName(LookupSource source) {
    // Indexed by LookupSource value, in the enum's order.
    static const std::array<Words, kLookupSourceCount> names = {
        Say("查询服务A", "Lookup service A"), Say("查询服务B", "Lookup service B"),
        Say("商品页面", "Item pages")};
    return names[static_cast<size_t>(source)]();
}

const std::string& BlockedVerb(PageOutcome outcome) {
    static const Words login = Say("要求登录", "asks for a login");
    static const Words verification = Say("要求验证", "asks for a verification");
    static const Words refused = Say("拒绝访问", "refused access");
    static const Words timedOut = Say("接连三次没有应答", "did not answer three times in a row");
    if (outcome == PageOutcome::Login)
        return login();
    if (outcome == PageOutcome::Verification)
        return verification();
    if (outcome == PageOutcome::TimedOut)
        return timedOut();
    // Any outcome other than Login, Verification or TimedOut reads as a refusal.
    return refused();
}

bool OnlyEmptyOrNoResults(const std::vector<PageReport>& pages) {
    // True when every page is Normal, Empty or NoResults, and also when there are no pages.
    // Because Normal counts, pages with items mixed with short pages pass.
    return std::all_of(pages.begin(), pages.end(), [](const PageReport& p) {
        return p.outcome == PageOutcome::Normal || p.outcome == PageOutcome::Empty ||
               p.outcome == PageOutcome::NoResults;
    });
}

}  // namespace

// The plain finish line. It is also the first line when every page was normal, items were found
// and only sources were blocked.
const std::string& CompletionText() {
    static const Words text = Say("数据采集完毕!", "Collection finished!");
    return text();
}

const std::string& NoItemsText() {
    static const Words text =
        Say("没有采集到任何商品：搜索结果为空，可能是淘宝屏蔽了你的IP，换个IP再试。",
            "Nothing collected: the search results were empty; the marketplace may be blocking "
            "your IP address, try again from another IP address.");
    return text();
}

int WorkOutcomes::BlockedPages() const {
    // Only login, verification and refusal pages are summed here.
    return Pages(PageOutcome::Login) + Pages(PageOutcome::Verification) +
           Pages(PageOutcome::Refused);
}

bool WorkOutcomes::AnySourceBlocked() const {
    return std::any_of(blockedSources.begin(), blockedSources.end(), [](int n) { return n > 0; });
}

WorkOutcomes CountOutcomes(const std::vector<PageReport>& pages,
                           const std::vector<SourceBlock>& blocks) {
    WorkOutcomes counts;
    for (const PageReport& p : pages)
        ++counts.pages[static_cast<size_t>(p.outcome)];
    for (const SourceBlock& b : blocks) {
        // Blocks whose outcome IsBlocked go to blockedSources and the rest to silentSources. Both
        // arrays are indexed by source, and pages by outcome.
        auto& count = IsBlocked(b.outcome) ? counts.blockedSources : counts.silentSources;
        ++count[static_cast<size_t>(b.source)];
    }
    return counts;
}

const std::string& OutcomeTitle(PageOutcome outcome) {
    return TextsOf(outcome).title();
}

const std::string& OutcomeHint(PageOutcome outcome) {
    return TextsOf(outcome).hint();
}

std::string RuleSwitchLine(const std::string& ruleLabel) {
    return InMessageLanguage("页面结构已变化，已改用页面规则：",
                             "The search page's layout has changed; now using the page rule ") +
           ruleLabel;
}

const std::string& ChangedPageLatestHint() {
    static const Words text =
        Say("淘宝的搜索页面已经改版，本程序暂时还读不懂新的页面（当前已是最新版）。",
            "The marketplace has changed its search page; this program cannot read the new page "
            "yet (this is the newest version).");
    return text();
}

std::string CompletionMessage(const std::vector<PageReport>& pages,
                              const std::vector<SourceBlock>& blocks, bool itemsFound,
                              bool latestVersion) {
    // A std::set orders the kinds by enum value; the hints below walk them backwards.
    std::set<PageOutcome> kinds;
    for (const PageReport& p : pages)
        kinds.insert(p.outcome);
    // Also true for no pages at all. With no pages, no blocks and no items, the result is
    // NoItemsText.
    const bool allEmpty = std::all_of(pages.begin(), pages.end(), [](const PageReport& p) {
        return p.outcome == PageOutcome::Empty;
    });

    // The short answers apply only without blocks, so any blocked source forces the long form. For
    // example, pages Normal, Normal, Empty with items found return the plain completion text.
    if (blocks.empty()) {
        // Empty pages beside pages with items are no news (a short last page).
        if (itemsFound && OnlyEmptyOrNoResults(pages))
            return CompletionText();
        if (!itemsFound && allEmpty)
            return NoItemsText();
    }

    std::string text;
    auto line = [&text](const std::string& l) {
        if (!text.empty())
            text += '\n';
        text += l;
    };
    // A single kind other than Normal gives only its title: three Refused pages give one line, not
    // three.
    const bool oneKind = kinds.size() == 1 && *kinds.begin() != PageOutcome::Normal;
    if (oneKind) {
        line(OutcomeTitle(*kinds.begin()));
    } else if (kinds.size() > 1) {
        line(itemsFound ? InMessageLanguage("数据采集完毕，但有页面没有取到商品：",
                                            "Collection finished, but some pages gave no items:")
                        : InMessageLanguage("没有采集到任何商品：", "Nothing collected:"));
        // Sorted by press, then page. stable_sort keeps reports with the same press and page in
        // the order they arrived.
        std::vector<PageReport> ordered = pages;
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return a.press != b.press ? a.press < b.press : a.page < b.page;
        });
        // Reports from more than one press are prefixed with their keyword, since page numbers
        // repeat between presses.
        const bool manyPresses = ordered.front().press != ordered.back().press;
        // For 15 pages, 12 lines are listed and the rest become "... and 3 more pages".
        for (size_t i = 0; i < ordered.size() && i < kMaxPageLines; ++i) {
            const PageReport& p = ordered[i];
            const bool english = CurrentMessageLanguage() == MessageLanguage::English;
            std::string l;
            if (manyPresses)
                l = english ? "\"" + p.keyword + "\" " : "“" + p.keyword + "”";
            l += english ? "page " + std::to_string(p.page) + ": "
                         : "第" + std::to_string(p.page) + "页：";
            l += p.outcome == PageOutcome::Normal
                     ? InMessageLanguage("正常，", "normal, ") + std::to_string(p.items) +
                           InMessageLanguage(" 件商品", " items")
                     : OutcomeTitle(p.outcome);
            line(l);
        }
        if (ordered.size() > kMaxPageLines)
            line(InMessageLanguage("……另有 ", "... and ") +
                 std::to_string(ordered.size() - kMaxPageLines) +
                 InMessageLanguage(" 页", " more pages"));
    } else {
        // Every page normal: only the lookups have news.
        line(itemsFound ? CompletionText() : NoItemsText());
    }

    // hinted keeps each outcome's hint to one appearance, whether it comes from a page or from an
    // item-page block.
    std::set<PageOutcome> hinted;
    std::vector<std::string> hints;
    auto hint = [&](PageOutcome outcome) {
        // A changed layout while this is already the newest version gets the cannot-read-yet hint
        // instead of the update advice. The insert runs only when the first two tests hold;
        // otherwise the else branch records the outcome.
        if (outcome == PageOutcome::MarkupChanged && latestVersion && hinted.insert(outcome).second)
            hints.push_back(ChangedPageLatestHint());
        else if (outcome != PageOutcome::Normal && hinted.insert(outcome).second)
            hints.push_back(OutcomeHint(outcome));
    };
    // The most pressing first: a block before a change before an empty page.
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it)
        hint(*it);
    bool serviceBlocked = false;
    for (const SourceBlock& b : blocks) {
        // A spent time budget is named in place of the block's outcome.
        const std::string verb = b.budgetSpent ? InMessageLanguage("30 秒内没有给出一个下架时间",
                                                                   "gave no delisting time in 30 s")
                                               : BlockedVerb(b.outcome);
        line(SourceName(b.source) + InMessageLanguage("：", ": ") + verb +
             InMessageLanguage("，本次采集不再向它查询下架时间。",
                               "; this collection asks it for no more delisting times."));
        // Item-page blocks share the page hints. Blocks of the lookup services share one general
        // hint, added once after all the others.
        if (b.source == LookupSource::ItemPage)
            hint(b.outcome);
        else
            serviceBlocked = true;
    }
    if (serviceBlocked)
        hints.push_back(InMessageLanguage(
            "查询服务暂时不可用，请过一段时间再采集，下架时间未查到的商品会再查询。",
            "The lookup services are unavailable for now; collect again later: items without a "
            "delisting time are looked up again."));
    // Hints always come after every title, page and block line.
    for (const std::string& h : hints)
        line(h);
    return text;
}

}  // namespace dp
