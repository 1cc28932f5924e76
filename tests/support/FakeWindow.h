#pragma once
// A window for core tests: the seller's choices, from which a press is taken
// as the real window takes it, and a listener of the press runner that
// records what the window would show (messages, 标签1, the hand-overs) and
// every event in order. One recursive "UI lock" serialises the handlers the
// test runs as the UI thread (OnUi) with the views it updates.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "collect/CollectJob.h"
#include "press/PressListener.h"
#include "text/Cp936.h"
#include "text/MessageBox.h"

namespace dp::tests {

class FakeWindow : public PressListener {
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
    void SetPages(int pages) { SetPagesChoice("前" + std::to_string(pages) + "页"); }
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
    // The press the controls stand for now, as the window takes it.
    CollectRequest Request() const {
        return Read([&] {
            CollectRequest request;
            request.keyword = m_keyword;
            request.source = m_wholeMarket ? 1 : 2;
            request.sort = m_popularity ? 1 : 2;
            request.pages = PagesOfChoice(m_pages);
            return request;
        });
    }

    // Runs at every hand-over to the lookups (as the old feedback handler).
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
    // While held, messages block their caller until ReleaseMessages().
    void HoldMessages() {
        Locked([&] { m_hold = true; });
    }
    void ReleaseMessages() {
        Locked([&] { m_hold = false; });
    }
    // Window closing: messages answer Cancel, nothing is recorded any more.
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
    // One 1 per hand-over to the lookups.
    std::vector<int> FeedbackCalls() const {
        return Read([&] { return m_feedbackCalls; });
    }
    std::vector<std::string> FlagHistory() const {
        return Read([&] { return m_flagHistory; });
    }
    std::string FlagCaption() const {
        return Read([&] { return m_flag; });
    }
    // Sets the caption as another writer would (a view only).
    void SetFlagCaption(const std::string& caption) {
        Locked([&] { m_flag = caption; });
    }
    // Every event, in the order it came: "started", "page 1 normal 48",
    // "blocked 1", "lookups 3", "row found", "completed <message>",
    // "stopped", "未结束", "已结束" (GBK texts).
    std::vector<std::string> Events() const {
        return Read([&] { return m_events; });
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

    // A message box that blocks only the calling thread.
    int ShowMessage(const std::string& text, const std::string& title = "信息：",
                    int buttons = kMessageOk) {
        std::unique_lock lock(m_mutex);
        if (m_closing)
            return kMessageResultCancel;
        m_messages.push_back({text, title, buttons});
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_hold || m_closing; });
        return m_closing ? kMessageResultCancel : kMessageResultOk;
    }

    // PressListener
    void PressStarted(uint64_t serial, const CollectRequest&,
                      const std::vector<RowId>& rows) override {
        Note("started " + std::to_string(serial) + " " + std::to_string(rows.size()));
    }
    void PageWritten(const PageReport& report) override {
        Note("page " + std::to_string(report.page) + " " +
             std::to_string(static_cast<int>(report.outcome)) + " " + std::to_string(report.items));
    }
    void PageBlocked(const PageReport& report) override {
        Note("blocked " + std::to_string(report.page));
    }
    void LookupsStarted(int rows) override {
        Note("lookups " + std::to_string(rows));
        std::function<void(int)> feedback;
        {
            std::lock_guard lock(m_mutex);
            if (m_closing)
                return;
            m_feedbackCalls.push_back(1);
            feedback = m_feedback;
        }
        m_changed.notify_all();
        if (feedback) {
            std::lock_guard ui(m_ui);
            feedback(1);
        }
    }
    void Completed(const PressOutcome& outcome) override {
        Note("completed " + outcome.message);
        ShowMessage(outcome.message, "信息：", kMessageOk);
    }
    void Stopped(const PressOutcome&) override { Note("stopped"); }
    void StateChanged(PressState state) override {
        const std::string caption = state == PressState::Finished ? "已结束" : "未结束";
        Note(caption);
        Locked([&] {
            if (m_closing)
                return;
            m_flag = caption;
            m_flagHistory.push_back(caption);
        });
    }

  private:
    void Note(const std::string& event) {
        Locked([&] { m_events.push_back(event); });
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::recursive_mutex m_ui;
    std::function<void(int)> m_feedback;
    std::string m_keyword;
    std::string m_pages = "前3页";
    bool m_wholeMarket = true;
    bool m_popularity = true;
    std::string m_flag = "未结束";
    std::vector<std::string> m_flagHistory;
    std::vector<int> m_feedbackCalls;
    std::vector<Message> m_messages;
    std::vector<std::string> m_events;
    bool m_hold = false;
    bool m_closing = false;
};

}  // namespace dp::tests
