#include "press/WorkOutcome.h"

#include <algorithm>
#include <set>

#include "text/Cp936.h"

namespace dp {

namespace {

// A run of many presses could list hundreds of pages; the rest is counted.
constexpr size_t kMaxPageLines = 12;

struct OutcomeTexts {
    std::string title;
    std::string hint;
};

const OutcomeTexts& TextsOf(PageOutcome outcome) {
    static const std::array<OutcomeTexts, kPageOutcomeCount> texts = {{
        {"", ""},
        {Gbk("没有找到相关商品"), Gbk("淘宝没有找到与关键词相关的商品，请换个关键词再试。")},
        {Gbk("页面为空或没有取到"),
         Gbk("可能是网络不通，或淘宝屏蔽了你的IP，请稍后或换个IP再试。")},
        {Gbk("页面结构已变化"),
         Gbk("淘宝的搜索页面已经改版，本程序认不出其中的商品，请更新到最新版。")},
        {Gbk("淘宝要求登录"),
         Gbk("请在浏览器中登录淘宝，复制请求里的 Cookie，点“登录 Cookie”粘贴后再采集。")},
        {Gbk("淘宝要求验证"),
         Gbk("请等一段时间再采集；或在浏览器中打开淘宝完成验证，再复制 Cookie，"
             "点“登录 Cookie”粘贴后采集。")},
        {Gbk("淘宝拒绝访问"), Gbk("请等一段时间（例如半小时）再采集，接连重试只会延长封锁。")},
    }};
    return texts[static_cast<size_t>(outcome)];
}

const std::string& SourceName(LookupSource source) {
    static const std::array<std::string, kLookupSourceCount> names = {
        Gbk("查询服务A"), Gbk("查询服务B"), Gbk("商品页面")};
    return names[static_cast<size_t>(source)];
}

const std::string& BlockedVerb(PageOutcome outcome) {
    static const std::string login = Gbk("要求登录");
    static const std::string verification = Gbk("要求验证");
    static const std::string refused = Gbk("拒绝访问");
    if (outcome == PageOutcome::Login)
        return login;
    if (outcome == PageOutcome::Verification)
        return verification;
    return refused;
}

bool OnlyEmptyOrNoResults(const std::vector<PageReport>& pages) {
    return std::all_of(pages.begin(), pages.end(), [](const PageReport& p) {
        return p.outcome == PageOutcome::Normal || p.outcome == PageOutcome::Empty ||
               p.outcome == PageOutcome::NoResults;
    });
}

}  // namespace

const std::string& CompletionText() {
    static const std::string text = Gbk("数据采集完毕!");
    return text;
}

const std::string& NoItemsText() {
    static const std::string text =
        Gbk("没有采集到任何商品：搜索结果为空，可能是淘宝屏蔽了你的IP，换个IP再试。");
    return text;
}

int WorkOutcomes::BlockedPages() const {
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
    for (const SourceBlock& b : blocks)
        ++counts.blockedSources[static_cast<size_t>(b.source)];
    return counts;
}

const std::string& OutcomeTitle(PageOutcome outcome) {
    return TextsOf(outcome).title;
}

const std::string& OutcomeHint(PageOutcome outcome) {
    return TextsOf(outcome).hint;
}

const std::string& ChangedPageLatestHint() {
    static const std::string text =
        Gbk("淘宝的搜索页面已经改版，本程序暂时还读不懂新的页面（当前已是最新版）。");
    return text;
}

std::string CompletionMessage(const std::vector<PageReport>& pages,
                              const std::vector<SourceBlock>& blocks, bool itemsFound,
                              bool latestVersion) {
    std::set<PageOutcome> kinds;
    for (const PageReport& p : pages)
        kinds.insert(p.outcome);
    const bool allEmpty = std::all_of(pages.begin(), pages.end(), [](const PageReport& p) {
        return p.outcome == PageOutcome::Empty;
    });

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
    const bool oneKind = kinds.size() == 1 && *kinds.begin() != PageOutcome::Normal;
    if (oneKind) {
        line(OutcomeTitle(*kinds.begin()));
    } else if (kinds.size() > 1) {
        line(itemsFound ? Gbk("数据采集完毕，但有页面没有取到商品：")
                        : Gbk("没有采集到任何商品："));
        std::vector<PageReport> ordered = pages;
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
            return a.press != b.press ? a.press < b.press : a.page < b.page;
        });
        const bool manyPresses = ordered.front().press != ordered.back().press;
        for (size_t i = 0; i < ordered.size() && i < kMaxPageLines; ++i) {
            const PageReport& p = ordered[i];
            std::string l = manyPresses ? Gbk("“") + p.keyword + Gbk("”") : std::string();
            l += Gbk("第") + std::to_string(p.page) + Gbk("页：");
            l += p.outcome == PageOutcome::Normal
                     ? Gbk("正常，") + std::to_string(p.items) + Gbk(" 件商品")
                     : OutcomeTitle(p.outcome);
            line(l);
        }
        if (ordered.size() > kMaxPageLines)
            line(Gbk("……另有 ") + std::to_string(ordered.size() - kMaxPageLines) + Gbk(" 页"));
    } else {
        // Every page normal: only the lookups have news.
        line(itemsFound ? CompletionText() : NoItemsText());
    }

    std::set<PageOutcome> hinted;
    std::vector<std::string> hints;
    auto hint = [&](PageOutcome outcome) {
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
        line(SourceName(b.source) + Gbk("：") + BlockedVerb(b.outcome) +
             Gbk("，本次采集不再向它查询下架时间。"));
        if (b.source == LookupSource::ItemPage)
            hint(b.outcome);
        else
            serviceBlocked = true;
    }
    if (serviceBlocked)
        hints.push_back(
            Gbk("查询服务暂时不可用，请过一段时间再采集，下架时间未查到的商品会再查询。"));
    for (const std::string& h : hints)
        line(h);
    return text;
}

}  // namespace dp
