#pragma once
// The window of a batch run: the keyword and the choices come from the
// options, the feedback event runs the lookup dispatch at once, and a message
// box is recorded for the runner instead of shown. A mutex plays the UI
// thread: the runner's presses and the feedback handler never overlap.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "model/WindowPort.h"

namespace dp::batch {

class BatchWindow final : public WindowPort {
  public:
    // The choices of one press (GBK keyword).
    void SetChoices(const std::string& keyword, int source, int sort, int pages);
    void SetFeedbackHandler(std::function<void(int)> handler);

    // Runs fn as the UI thread would run a handler.
    template <typename F>
    auto OnUi(F&& fn) {
        std::lock_guard ui(m_ui);
        return fn();
    }

    // Messages shown since the last call, oldest first (GBK).
    std::vector<std::string> TakeMessages();
    // How often the feedback event was raised and handled (the hand-over to
    // the lookups).
    int FeedbackCount() const;

    // Waits up to `timeout` for a change of the flag, a message or Wake();
    // returns pred() as it then stands.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);
    void Wake();

    // WindowPort
    std::string KeywordText() override;
    std::string PagesChoiceText() override;
    bool WholeMarketSelected() override;
    bool PopularitySelected() override;
    std::string FlagCaption() override;
    void SetFlagCaption(const std::string& caption) override;
    void RaiseFeedback(int argument) override;
    int ShowMessage(const std::string& text, const std::string& title, int buttons) override;
    std::string StatusText(int part) override;
    void SetStatusText(int part, const std::string& text) override;
    void OpenUrl(const std::string& url) override;

  private:
    void Changed();  // under m_mutex

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::recursive_mutex m_ui;
    std::function<void(int)> m_feedback;
    std::string m_keyword;
    std::string m_pagesChoice;
    bool m_wholeMarket = true;
    bool m_popularity = true;
    std::string m_flag;
    std::vector<std::string> m_messages;
    int m_feedbackCount = 0;
    std::map<int, std::string> m_status;
    uint64_t m_changes = 0;
};

}  // namespace dp::batch
