#include "update/UpdateCheck.h"

#include <string>

#include "net/TextBetween.h"
#include "net/WebRequest.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp {

void UpdateCheck(const std::shared_ptr<Session>& session) {
    if (!session)
        return;
    Session::ThreadScope scope(*session);

    const std::string& host = session->Urls().versionHost;
    const std::string pageUrl = host.empty() ? std::string() : host + "/40.html";
    WebRequestOptions options;
    options.cancel = &session->CloseToken();
    const std::string body = pageUrl.empty() ? std::string() : WebRequest(pageUrl, options);
    const std::string text = Utf8ToGbk(body);

    if (!session->SleepFor(kUpdateCheckWait))
        return;

    const std::string latestText = TextBetween(text, Gbk("<p>版本："), "</p>");
    WindowPort& window = session->Window();
    const double latest = TextToNumber(latestText);
    const double current = TextToNumber(window.StatusText(kStatusRunningVersion));

    if (latest - current > kNumberTolerance) {
        window.SetStatusText(kStatusNewestVersion, latestText);
        const int answer = window.ShowMessage(Gbk("最新版已发布，是否更新"), Gbk("更新提示"),
                                              kMessageOkCancelQuestion);
        if (answer == kMessageResultOk && !session->Closing())
            window.OpenUrl(pageUrl);
        return;
    }
    // An empty body means the page could not be fetched; saying the program
    // is up to date would report that failure as success.
    window.SetStatusText(kStatusNewestVersion, body.empty() ? Gbk("检查失败") : Gbk("已是最新版"));
}

}  // namespace dp
