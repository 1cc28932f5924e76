#include "update/UpdateCheck.h"

#include "net/TextBetween.h"
#include "net/WebRequest.h"
#include "text/Number.h"
#include "text/Text.h"
#include "text/Utf8.h"

namespace dp {

void UpdateCheck(const std::string& versionHost, UpdateView& view, const CancelToken& closing) {
    // A build without a version page has nothing to check: saying the check
    // failed at every start would alarm the seller for nothing.
    if (versionHost.empty())
        return;
    const std::string pageUrl = versionHost + "/40.html";
    WebRequestOptions options;
    options.cancel = &closing;
    const std::string body = WebRequest(pageUrl, options);
    const std::string text = WellFormedUtf8(TextFromBytes(body));

    if (!closing.SleepFor(kUpdateCheckWait))
        return;

    const std::string latestText = TextBetween(text, "<p>版本：", "</p>");
    const double latest = TextToNumber(latestText);
    const double current = TextToNumber(view.RunningVersionText());

    if (latest - current > kNumberTolerance) {
        view.ShowNewestVersion(latestText);
        const int answer =
            view.ShowMessage("最新版已发布，是否更新", "更新提示", kMessageOkCancelQuestion);
        if (answer == kMessageResultOk && !closing.Cancelled())
            view.OpenUrl(pageUrl);
        return;
    }
    // An empty body means the page could not be fetched; saying the program
    // is up to date would report that failure as success.
    view.ShowNewestVersion(body.empty() ? "检查失败" : "已是最新版");
}

}  // namespace dp
