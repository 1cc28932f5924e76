#include "lookup/DelistLookup.h"

#include "lookup/StampPattern.h"
#include "lookup/StampToDateText.h"
#include "model/LookupFailure.h"
#include "net/ReadUrl.h"
#include "net/TextBetween.h"
#include "net/WebRequest.h"
#include "regex/RegexObject.h"
#include "text/Cp936.h"
#include "text/Text.h"

namespace dp {

namespace {

constexpr int kAttemptsA = 2;
constexpr int kAttemptsB = 2;
constexpr int kAttemptsPage = 3;
constexpr int kServiceTimeoutSeconds = 10;

// Only the byte 0x20 is trimmed from service A's answer.
std::string TrimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

std::string Slashes(const std::string& text) {
    return Replace(text, "-", "/");
}

// A service without a host counts as failing: no request, an empty answer.
std::string AskService(const CancelToken& cancel, const std::string& host, const char* path,
                       const std::string& body) {
    if (host.empty())
        return {};
    WebRequestOptions options;
    options.method = 1;
    options.body = body;
    options.timeoutSeconds = kServiceTimeoutSeconds;
    options.cancel = &cancel;
    return Utf8ToGbk(WebRequest(host + path, options));
}

}  // namespace

std::string FormEncode(const std::string& gbkText) {
    static const char* const hex = "0123456789ABCDEF";
    const std::string utf8 = GbkToUtf8(gbkText);
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

std::string ServiceABody(const std::string& itemUrl) {
    static const std::string button = FormEncode(Gbk("查询"));
    return "button=" + button + "&url=" + FormEncode(itemUrl);
}

std::string ServiceBBody(const std::string& itemId) {
    return "item_id=" + FormEncode(itemId);
}

void DelistLookup(Session& session, RowId row, const LookupRun* run) {
    static const std::string markerA = Gbk("<span id=\"jg\">下架时间");
    static const std::string markerB =
        "<td width=\"150px\"  style=\" width:150px; overflow:hidden\" "
        "class=\"text_align_center\">";

    ItemTable& table = session.Table();
    const Endpoints& urls = session.Urls();
    const std::shared_ptr<CancelToken> token = run ? run->cancel : session.WorkToken();
    const CancelToken& cancel = *token;
    std::string itemUrl;
    std::string itemId;
    std::string found;

    for (int attempt = 0; attempt < kAttemptsA && found.empty(); ++attempt) {
        if (cancel.Cancelled() || table.PositionOf(row) < 0)
            return;
        itemId = table.CellById(row, kColItemId);
        itemUrl = table.CellById(row, kColAddress);
        const std::string page =
            AskService(cancel, urls.serviceAHost, kServiceAPath, ServiceABody(itemUrl));
        found = Slashes(TrimBlanks(TextBetween(page, markerA, "</span></td>")));
    }
    for (int attempt = 0; attempt < kAttemptsB && found.empty(); ++attempt) {
        if (cancel.Cancelled())
            return;
        const std::string page =
            AskService(cancel, urls.serviceBHost, kServiceBPath, ServiceBBody(itemId));
        found = Slashes(TextBetween(page, markerB, "</td>"));
    }
    if (found.empty()) {
        RegexObject matcher;
        std::string page;
        bool stampFound = false;
        for (int attempt = 0; attempt < kAttemptsPage; ++attempt) {
            if (cancel.Cancelled())
                return;
            ReadUrlOptions readOptions;
            readOptions.cancel = &cancel;
            // The item page may share the marketplace's login; the services never do.
            readOptions.cookie = session.LoginCookieFor(itemUrl);
            page = TextFromBytes(ReadUrl(itemUrl, readOptions));
            matcher.Search(kStampPattern, page);
            const std::string stamp = matcher.MatchCount() > 0 ? matcher.SubMatchText(1, 1) : "";
            // A stamp of zeros is the moment 0 ("1970-1-1 08:00:00"), which
            // no item delists at: it counts as no stamp, like a page without one.
            stampFound = stamp.find_first_not_of('0') != std::string::npos;
            found = stampFound ? StampToDateText(stamp) : std::string();
            if (stampFound && !found.empty())
                break;
        }
        if (found.empty()) {
            // A stopped lookup leaves the cell as it was: the empty page is
            // the stop's, not the source's.
            if (cancel.Cancelled())
                return;
            if (page.empty()) {
                table.SetCellById(row, kColDelist, ConnectionErrorText());
                session.Progress().LookupFailed();
            } else if (stampFound) {
                table.SetCellById(row, kColDelist, TimeErrorText());
                session.Progress().LookupFailed();
            }
            // A page without a stamp leaves the cell as it was.
            return;
        }
    }
    table.SetCellById(row, kColDelist, found);
    session.Progress().LookupFound();
}

}  // namespace dp
