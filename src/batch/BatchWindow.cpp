/*
 * Answers the core's window queries from choices set before each press, and records message boxes
 * for the runner to collect instead of showing them. One data mutex guards every field. Every
 * change a waiter cares about bumps a counter and signals a condition variable, so WaitFor can
 * sleep until a flag caption, a message, a handled feedback event or Wake arrives. A separate
 * recursive mutex stands in for the UI thread: OnUi, SetFlagCaption, RaiseFeedback and the handler
 * setter all hold it, so a press and the feedback handler never interleave.
 */
#include "batch/BatchWindow.h"

#include <utility>

#include "text/Cp936.h"

namespace dp::batch {

void BatchWindow::SetChoices(const std::string& keyword, int source, int sort, int pages) {
    std::lock_guard lock(m_mutex);
    m_keyword = keyword;
    m_wholeMarket = source == 1;
    m_popularity = sort == 1;
    // The pages choice is stored as the window's own caption text, converted to GBK like the
    // keyword. For example, pages 3 yields the caption with 3 in it, which the core reads back
    // through PagesChoiceText.
    m_pagesChoice = Gbk("前" + std::to_string(pages) + "页");
}

void BatchWindow::SetFeedbackHandler(std::function<void(int)> handler) {
    std::lock_guard ui(m_ui);
    m_feedback = std::move(handler);
}

std::vector<std::string> BatchWindow::TakeMessages() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_messages, {});
}

int BatchWindow::FeedbackCount() const {
    std::lock_guard lock(m_mutex);
    return m_feedbackCount;
}

bool BatchWindow::WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // pred() runs outside the lock (it may call back into the window); the
    // change count catches a change between its reading and the wait.
    uint64_t seen = 0;
    {
        std::lock_guard lock(m_mutex);
        seen = m_changes;
    }
    if (pred())
        return true;
    {
        std::unique_lock lock(m_mutex);
        // The predicate compares the counter with the value read before pred() ran. A change that
        // lands in between ends the wait at once, and spurious wakeups go back to sleep. pred() is
        // asked again after a timeout too, so the answer reflects the state at return.
        m_changed.wait_for(lock, timeout, [&] { return m_changes != seen; });
    }
    return pred();
}

void BatchWindow::Changed() {
    // This only bumps the counter. Each caller notifies after releasing m_mutex, so woken waiters
    // do not block on it straight away.
    ++m_changes;
}

void BatchWindow::Wake() {
    {
        std::lock_guard lock(m_mutex);
        Changed();
    }
    m_changed.notify_all();
}

std::string BatchWindow::KeywordText() {
    std::lock_guard lock(m_mutex);
    return m_keyword;
}

std::string BatchWindow::PagesChoiceText() {
    std::lock_guard lock(m_mutex);
    return m_pagesChoice;
}

bool BatchWindow::WholeMarketSelected() {
    std::lock_guard lock(m_mutex);
    return m_wholeMarket;
}

bool BatchWindow::PopularitySelected() {
    std::lock_guard lock(m_mutex);
    return m_popularity;
}

std::string BatchWindow::FlagCaption() {
    std::lock_guard lock(m_mutex);
    return m_flag;
}

void BatchWindow::SetFlagCaption(const std::string& caption) {
    // The lock order is m_ui first, then m_mutex, the same as RaiseFeedback. Because m_ui is
    // recursive, a handler running under OnUi can set the caption without deadlocking.
    std::lock_guard ui(m_ui);
    {
        std::lock_guard lock(m_mutex);
        m_flag = caption;
        Changed();
    }
    m_changed.notify_all();
}

void BatchWindow::RaiseFeedback(int argument) {
    std::lock_guard ui(m_ui);
    // The handler runs under m_ui only, not m_mutex, so it can call the window's getters, which
    // take m_mutex.
    if (m_feedback)
        m_feedback(argument);
    // Counted once the handler has run, so a count means the lookups are queued.
    {
        std::lock_guard lock(m_mutex);
        ++m_feedbackCount;
        Changed();
    }
    m_changed.notify_all();
}

// Title and buttons are ignored and the text is queued for TakeMessages. The answer is always the
// OK result, so any branch in the core that waits for a different button is never taken here.
int BatchWindow::ShowMessage(const std::string& text, const std::string&, int) {
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(text);
        Changed();
    }
    m_changed.notify_all();
    return kMessageResultOk;
}

std::string BatchWindow::StatusText(int part) {
    std::lock_guard lock(m_mutex);
    const auto it = m_status.find(part);
    return it == m_status.end() ? std::string() : it->second;
}

void BatchWindow::SetStatusText(int part, const std::string& text) {
    std::lock_guard lock(m_mutex);
    // Status text does not bump the change counter, so setting it never wakes WaitFor.
    m_status[part] = text;
}

void BatchWindow::OpenUrl(const std::string&) {}

}  // namespace dp::batch
