#pragma once
// A window for core tests: scripted control values, recorded messages, and a
// feedback handler run synchronously as the UI thread would run it. One
// recursive "UI lock" serialises the handlers the test runs as the UI thread
// (OnUi) with the calls that the window carries out for other threads.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "model/WindowPort.h"
#include "text/Cp936.h"

namespace dp::tests {

class FakeWindow : public WindowPort {
    // Defined first: the members below deduce their results from them.
    template <typename F>
    void Locked(F&& fn) {
        {
            std::lock_guard lock(m_mutex);
            fn();
        }
        m_changed.notify_all();
    }
    template <typename F>
    auto Read(F&& fn) const {
        std::lock_guard lock(m_mutex);
        return fn();
    }

  public:
    struct Message {
        std::string text;
        std::string title;
        int buttons = 0;
    };

    // Control values (GBK).
    void SetKeyword(const std::string& keyword) {
        Locked([&] { m_keyword = keyword; });
    }
    void SetPagesChoice(const std::string& text) {
        Locked([&] { m_pages = text; });
    }
    void SetPages(int pages) { SetPagesChoice(Gbk("前" + std::to_string(pages) + "页")); }
    void SetWholeMarket(bool whole) {
        Locked([&] { m_wholeMarket = whole; });
    }
    void SetPopularity(bool popularity) {
        Locked([&] { m_popularity = popularity; });
    }
    void SetChoices(int source, int sort, int pages) {
        SetWholeMarket(source == 1);
        SetPopularity(sort == 1);
        SetPages(pages);
    }

    // The feedback handler of 标签1 (the app connects DispatchLookups).
    void SetFeedbackHandler(std::function<void(int)> handler) {
        std::lock_guard ui(m_ui);
        m_feedback = std::move(handler);
    }
    // Runs fn as a handler on the UI thread.
    template <typename F>
    auto OnUi(F&& fn) {
        std::lock_guard ui(m_ui);
        return fn();
    }
    // While held, ShowMessage blocks its caller until ReleaseMessages().
    void HoldMessages() {
        Locked([&] { m_hold = true; });
    }
    void ReleaseMessages() {
        Locked([&] { m_hold = false; });
    }
    // Window closing: calls return at once, messages answer Cancel.
    void SetClosing() {
        Locked([&] {
            m_closing = true;
            m_hold = false;
        });
    }

    std::vector<Message> Messages() const {
        return Read([&] { return m_messages; });
    }
    int MessageCount(const std::string& text) const {
        return Read([&] {
            int n = 0;
            for (const Message& m : m_messages)
                n += m.text == text ? 1 : 0;
            return n;
        });
    }
    std::vector<int> FeedbackCalls() const {
        return Read([&] { return m_feedbackCalls; });
    }
    std::vector<std::string> FlagHistory() const {
        return Read([&] { return m_flagHistory; });
    }

    // Polls pred() until it holds; false on time-out.
    bool WaitFor(const std::function<bool()>& pred,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (pred())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    bool WaitForMessages(const std::string& text, int count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return WaitFor([&] { return MessageCount(text) >= count; }, timeout);
    }
    bool WaitForFlag(const std::string& caption,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        return WaitFor([&] { return FlagCaption() == caption; }, timeout);
    }

    // WindowPort
    std::string KeywordText() override {
        return Read([&] { return m_keyword; });
    }
    std::string PagesChoiceText() override {
        return Read([&] { return m_pages; });
    }
    bool WholeMarketSelected() override {
        return Read([&] { return m_wholeMarket; });
    }
    bool PopularitySelected() override {
        return Read([&] { return m_popularity; });
    }
    std::string FlagCaption() override {
        return Read([&] { return m_flag; });
    }
    void SetFlagCaption(const std::string& caption) override {
        if (Closing())
            return;
        std::lock_guard ui(m_ui);
        Locked([&] {
            m_flag = caption;
            m_flagHistory.push_back(caption);
        });
    }
    void RaiseFeedback(int argument) override {
        if (Closing())
            return;
        std::lock_guard ui(m_ui);
        Locked([&] { m_feedbackCalls.push_back(argument); });
        if (m_feedback)
            m_feedback(argument);
    }
    int ShowMessage(const std::string& text, const std::string& title, int buttons) override {
        std::unique_lock lock(m_mutex);
        if (m_closing)
            return kMessageResultCancel;
        m_messages.push_back({text, title, buttons});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold || m_closing; });
        return m_closing ? kMessageResultCancel : kMessageResultOk;
    }
    std::string StatusText(int part) override {
        return Read([&] { return m_status.count(part) ? m_status.at(part) : std::string(); });
    }
    void SetStatusText(int part, const std::string& text) override {
        Locked([&] { m_status[part] = text; });
    }
    void OpenUrl(const std::string& url) override {
        Locked([&] { m_opened.push_back(url); });
    }

  private:
    bool Closing() const {
        return Read([&] { return m_closing; });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::recursive_mutex m_ui;
    std::function<void(int)> m_feedback;
    std::string m_keyword;
    std::string m_pages = Gbk("前3页");
    bool m_wholeMarket = true;
    bool m_popularity = true;
    std::string m_flag = Gbk("未结束");
    std::vector<std::string> m_flagHistory;
    std::vector<int> m_feedbackCalls;
    std::vector<Message> m_messages;
    std::map<int, std::string> m_status;
    std::vector<std::string> m_opened;
    bool m_hold = false;
    bool m_closing = false;
};

}  // namespace dp::tests
