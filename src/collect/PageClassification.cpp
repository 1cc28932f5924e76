#include "collect/PageClassification.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "collect/ItemPatterns.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp {

namespace {

using O = PageOutcome;
using P = MarkerPlace;

std::vector<PageMarker> MakeMarkers() {
    std::vector<PageMarker> markers = {
        // Login: the marketplace's login hosts and form, and the form fields
        // of its login page. Not "请登录": every page of a visitor who is not
        // logged in says it in its header, search pages included.
        {O::Login, P::Address, "login.taobao.com"},
        {O::Login, P::Address, "login.tmall.com"},
        {O::Login, P::Address, "/member/login.jhtml"},
        {O::Login, P::Page, R"(name="fm-login-id")"},
        {O::Login, P::Page, R"(name="TPL_username")"},
        // Verification: the anti-robot address, the slider, a captcha, an
        // "unusual traffic" page. Whole phrases, since item titles may hold
        // single words such as 滑块 (a machine part).
        {O::Verification, P::Address, "/_____tmd_____/"},
        {O::Verification, P::Page, R"(id="nc_1_n1z")"},
        {O::Verification, P::Page, "请按住滑块，拖动到最右边"},
        {O::Verification, P::Page, "请输入验证码"},
        {O::Verification, P::Page, "unusual traffic"},
        // Refusal.
        {O::Refused, P::Status, "403"},
        {O::Refused, P::Status, "429"},
        {O::Refused, P::Status, "503"},
        // A search page that found nothing.
        {O::NoResults, P::Page, "没有找到与"},
        // Signs of a search page, for a page without the item list.
        {O::MarkupChanged, P::Page, "淘宝搜索</title>"},
        {O::MarkupChanged, P::Page, "mainsrp-"},
        {O::MarkupChanged, P::Page, "g_page_config"},
    };
    // The item list: the pieces the item patterns themselves need.
    for (const std::string& piece : ItemListMarkup())
        markers.push_back({O::Normal, P::Page, piece});
    return markers;
}

// A byte search that ignores the case of ASCII letters. Plain bytes, since a
// page may be UTF-8 as well as GBK.
bool Contains(std::string_view text, std::string_view needle) {
    if (needle.empty())
        return false;
    const auto it = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
    return it != text.end();
}

// A marker as the page or address may spell it: UTF-8, and GBK.
struct Spelled {
    const PageMarker* marker;
    std::string utf8;
    std::string gbk;
};

const std::vector<Spelled>& SpelledMarkers() {
    static const std::vector<Spelled> spelled = [] {
        std::vector<Spelled> out;
        for (const PageMarker& m : PageMarkers())
            out.push_back({&m, m.text, Gbk(m.text)});
        return out;
    }();
    return spelled;
}

const PageMarker* Find(const PageAnswer& answer, MarkerPlace place, PageOutcome outcome) {
    for (const Spelled& s : SpelledMarkers()) {
        const PageMarker& m = *s.marker;
        if (m.place != place || m.outcome != outcome)
            continue;
        bool found = false;
        if (place == MarkerPlace::Status) {
            found = std::to_string(answer.status) == m.text;
        } else {
            const std::string_view where =
                place == MarkerPlace::Address ? answer.finalUrl : answer.page;
            found = Contains(where, s.utf8) || (s.gbk != s.utf8 && Contains(where, s.gbk));
        }
        if (found)
            return &m;
    }
    return nullptr;
}

// The steps both kinds of answer share, up to the refusal; nullopt: go on.
std::optional<PageVerdict> Blocked(const PageAnswer& answer, bool searchPage) {
    for (O outcome : {O::Login, O::Verification}) {
        if (const PageMarker* m = Find(answer, P::Address, outcome))
            return PageVerdict{outcome, m};
    }
    if (searchPage) {
        if (const PageMarker* m = Find(answer, P::Page, O::Normal))
            return PageVerdict{O::Normal, m};
    }
    for (O outcome : {O::Login, O::Verification}) {
        if (const PageMarker* m = Find(answer, P::Page, outcome))
            return PageVerdict{outcome, m};
    }
    if (const PageMarker* m = Find(answer, P::Status, O::Refused))
        return PageVerdict{O::Refused, m};
    return std::nullopt;
}

}  // namespace

const std::vector<PageMarker>& PageMarkers() {
    static const std::vector<PageMarker> markers = MakeMarkers();
    return markers;
}

PageOutcome OutcomeOfFailure(RequestFailure failure) {
    switch (failure) {
        case RequestFailure::ConnectionFailed:
            return O::ConnectionFailed;
        case RequestFailure::TimedOut:
            return O::TimedOut;
        case RequestFailure::Oversized:
            return O::Oversized;
        case RequestFailure::Malformed:
            return O::Malformed;
        case RequestFailure::None:
        case RequestFailure::Cancelled:
            break;
    }
    return O::Empty;
}

PageVerdict ClassifySearchAnswer(const PageAnswer& answer) {
    if (auto verdict = Blocked(answer, true))
        return *verdict;
    if (answer.failure != RequestFailure::None)
        return {OutcomeOfFailure(answer.failure)};
    if (answer.status >= 400)
        return {O::Malformed};
    if (answer.page.empty())
        return {};
    if (const PageMarker* m = Find(answer, P::Page, O::NoResults))
        return {O::NoResults, m};
    if (const PageMarker* m = Find(answer, P::Page, O::MarkupChanged))
        return {O::MarkupChanged, m};
    return {O::Malformed};
}

PageVerdict ClassifyLookupAnswer(const PageAnswer& answer) {
    if (auto verdict = Blocked(answer, false))
        return *verdict;
    return {OutcomeOfFailure(answer.failure)};
}

}  // namespace dp
