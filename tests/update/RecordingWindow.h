/*
 * Stands in for the update check's window: each message box, newest-version write, opened address
 * and read of the running version is recorded, and every message box is answered with the button
 * given at construction. All records sit behind one mutex, and the getters hand back copies, so
 * calls made on one thread and reads made on another do not race.
 */
#pragma once
// A window that records what the update check does to it and answers the
// question box with a preset button.
#include <mutex>
#include <string>
#include <vector>

#include "update/UpdateCheck.h"

namespace dp::tests {

class RecordingWindow : public UpdateView {
  public:
    struct StatusWrite {
        // Always kStatusNewestVersion here, since ShowNewestVersion is the only method that
        // records a write.
        int part;
        std::string text;
    };
    struct Message {
        std::string text;
        std::string title;
        int buttons;
    };

    RecordingWindow(std::string runningVersion, int answer)
        : m_runningVersion(std::move(runningVersion)), m_answer(answer) {}

    int ShowMessage(const std::string& text, const std::string& title, int buttons) override {
        std::lock_guard lock(m_mutex);
        m_messages.push_back({text, title, buttons});
        // The same preset answer is returned for every box, whatever buttons it offers.
        return m_answer;
    }
    std::string RunningVersionText() override {
        std::lock_guard lock(m_mutex);
        // Counted so a test can tell how many times the update check asked for the running
        // version.
        ++m_statusReads;
        return m_runningVersion;
    }
    void ShowNewestVersion(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_statusWrites.push_back({kStatusNewestVersion, text});
    }
    void OpenUrl(const std::string& url) override {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(url);
    }

    std::vector<StatusWrite> StatusWrites() const {
        std::lock_guard lock(m_mutex);
        // Returned by value, so the caller keeps a snapshot taken under the lock while the window
        // goes on recording.
        return m_statusWrites;
    }
    std::vector<Message> Messages() const {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    std::vector<std::string> Opened() const {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    int StatusReads() const {
        std::lock_guard lock(m_mutex);
        return m_statusReads;
    }

  private:
    const std::string m_runningVersion;
    const int m_answer;
    mutable std::mutex m_mutex;
    std::vector<StatusWrite> m_statusWrites;
    std::vector<Message> m_messages;
    std::vector<std::string> m_opened;
    int m_statusReads = 0;
};

}  // namespace dp::tests
