#pragma once
// Dialogs answered in advance, so no test waits on a modal box.
#include <QList>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "app/Dialogs.h"
#include "text/MessageBox.h"

namespace dp::tests {

class ScriptedDialogs final : public app::Dialogs {
  public:
    void SetNextAnswer(int answer) { m_answers.push_back(answer); }
    // An empty path answers the save dialog with Cancel.
    void SetNextFileName(const QString& path) { m_fileNames.push_back(path); }
    // Boxes opened for other threads stay open until CloseAll() or Release().
    void HoldMessages(bool hold) { m_hold = hold; }
    int HeldMessages() const { return static_cast<int>(m_held.size()); }
    void ReleaseHeld(int answer) {
        auto held = std::move(m_held);
        m_held.clear();
        for (auto& answerFn : held)
            answerFn(answer);
    }

    // Runs while the next box is open, as the events a modal box lets
    // through would: a store's answer, a press that ends.
    void WhileNextMessageOpen(std::function<void()> during) { m_during = std::move(during); }

    QList<app::MessageRequest> messages;
    QList<app::SaveFileRequest> saveRequests;
    QList<QUrl> openedUrls;

    int Message(const app::MessageRequest& request) override {
        messages << request;
        if (auto during = std::exchange(m_during, nullptr))
            during();
        return NextAnswer();
    }

    void OpenMessage(const app::MessageRequest& request, std::function<void(int)> answer) override {
        messages << request;
        if (m_hold) {
            m_held.push_back(std::move(answer));
            return;
        }
        // Answered a moment later, as a user would.
        const int result = NextAnswer();
        QTimer::singleShot(0, [answer = std::move(answer), result] { answer(result); });
    }

    std::optional<QString> SaveFileName(QWidget*, const app::SaveFileRequest& request) override {
        saveRequests << request;
        if (m_fileNames.empty())
            return std::nullopt;
        const QString path = m_fileNames.front();
        m_fileNames.pop_front();
        if (path.isEmpty())
            return std::nullopt;
        return std::optional<QString>(path);
    }

    // An empty path answers the open dialog with Cancel.
    void SetNextOpenFileName(const QString& path) { m_openNames.push_back(path); }
    QList<app::OpenFileRequest> openRequests;
    std::optional<QString> OpenFileName(QWidget*, const app::OpenFileRequest& request) override {
        openRequests << request;
        if (m_openNames.empty())
            return std::nullopt;
        const QString path = m_openNames.front();
        m_openNames.pop_front();
        if (path.isEmpty())
            return std::nullopt;
        return std::optional<QString>(path);
    }

    void OpenUrl(const QUrl& url) override { openedUrls << url; }

    void CloseAll() override { ReleaseHeld(kMessageResultCancel); }

  private:
    int NextAnswer() {
        if (m_answers.empty())
            return kMessageResultOk;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }

    std::deque<int> m_answers;
    std::deque<QString> m_fileNames;
    std::deque<QString> m_openNames;
    bool m_hold = false;
    std::deque<std::function<void(int)>> m_held;
    std::function<void()> m_during;
};

}  // namespace dp::tests
