#pragma once
// The start-up check of the maker's version page.
#include <chrono>
#include <string>

#include "net/CancelToken.h"
#include "text/MessageBox.h"

namespace dp {

// However fast the page arrives, the outcome shows only after this wait.
constexpr std::chrono::milliseconds kUpdateCheckWait{2000};

// Status-bar parts the check reads and writes.
enum StatusPart : int { kStatusRunningVersion = 1, kStatusNewestVersion = 3 };

// The one control the core reads: the running version as status-bar part 1
// shows it, read at the moment of the comparison.
class RunningVersionView {
  public:
    virtual ~RunningVersionView() = default;
    virtual std::string RunningVersionText() = 0;
};

// Where the check shows its outcome. Once the window is closing
// the calls return at once and the question answers Cancel.
class UpdateView : public RunningVersionView {
  public:
    virtual void ShowNewestVersion(const std::string& text) = 0;  // status-bar part 3
    virtual int ShowMessage(const std::string& text, const std::string& title, int buttons) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    // The page rules' update has ended: the rule in use may be another now.
    virtual void ShowRuleInUse() {}
};

// Runs once per start on a thread of its own. Fetches versionHost +
// "/40.html", waits kUpdateCheckWait and shows the outcome in status-bar part
// 3: the newer version's text (and offers to open the page), "已是最新版", or
// "检查失败" when the page could not be fetched. Returns at once, touching
// nothing, once `closing` is cancelled, and without a version host (nothing
// to check).
void UpdateCheck(const std::string& versionHost, UpdateView& view, const CancelToken& closing);

}  // namespace dp
