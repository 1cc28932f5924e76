#pragma once
// What the core needs of the window. The Qt window implements it; every call
// may come from any thread and is carried out on the UI thread while the
// caller waits. Once the window is closing, calls return at once with empty
// values and message boxes answer Cancel.
#include <string>

#include "text/Cp936.h"

namespace dp {

// Button codes of ShowMessage, as the platform's message box takes them.
enum MessageButtons : int {
    kMessageOk = 0,                 // OK only
    kMessageOkCancelQuestion = 33,  // OK and Cancel, question icon
};
enum MessageResult : int { kMessageResultOk = 0, kMessageResultCancel = 1 };

// Names of the status bar parts that the core reads or writes.
enum StatusPart : int { kStatusRunningVersion = 1, kStatusNewestVersion = 3 };

class WindowPort {
  public:
    virtual ~WindowPort() = default;

    // All texts are GBK.
    virtual std::string KeywordText() = 0;      // 编辑框1
    virtual std::string PagesChoiceText() = 0;  // selected item of 组合框2
    virtual bool WholeMarketSelected() = 0;     // 单选框全网
    virtual bool PopularitySelected() = 0;      // 单选框人气

    virtual std::string FlagCaption() = 0;  // 标签1
    virtual void SetFlagCaption(const std::string& caption) = 0;
    // Runs the feedback handler of 标签1 on the UI thread and returns after it.
    virtual void RaiseFeedback(int argument) = 0;

    // A message box that blocks only the calling thread; the window stays usable.
    virtual int ShowMessage(const std::string& text, const std::string& title = Gbk("信息："),
                            int buttons = kMessageOk) = 0;

    virtual std::string StatusText(int part) = 0;
    virtual void SetStatusText(int part, const std::string& text) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace dp
