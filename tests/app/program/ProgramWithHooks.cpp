// The program as the seller runs it, plus the hooks a test of the whole
// program needs; built for the tests only (delist-planner-hooks). Hook
// options come first and are taken off before the program reads the rest:
//   --hook-collect=KEYWORD         type KEYWORD and press collect once shown
//   --hook-close-after-ms=N        close the window N ms after it shows
//   --hook-close-on-message-ms=N   close it N ms after any message box opens
#include <QPointer>
#include <QString>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "PressCollect.h"
#include "app/AppMain.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/QtTsanSuppressions.h"

namespace {

using dp::app::Dialogs;

// The value of `arg` when it is `--name=value`.
bool Value(std::string_view arg, std::string_view name, std::string_view& value) {
    if (arg.substr(0, name.size()) != name || arg.size() <= name.size() || arg[name.size()] != '=')
        return false;
    value = arg.substr(name.size() + 1);
    return true;
}

// Closes the window for a hook, saying so first on stderr so the test can
// time the exit from this moment.
void CloseForTest(QWidget* window) {
    if (!window)
        return;
    std::fputs("delist-planner: test hook closes the window\n", stderr);
    std::fflush(stderr);
    window->close();
}

// Wraps the real dialogs and closes the window a while after any message box
// has opened, as a user closing the window over the box would.
class CloseOnMessageDialogs final : public Dialogs {
  public:
    CloseOnMessageDialogs(std::shared_ptr<Dialogs> inner, int delayMs)
        : m_inner(std::move(inner)), m_delayMs(delayMs) {}
    void SetWindow(QWidget* window) { m_window = window; }

    int Message(const dp::app::MessageRequest& request) override {
        ScheduleClose();
        return m_inner->Message(request);
    }
    void OpenMessage(const dp::app::MessageRequest& request,
                     std::function<void(int)> answer) override {
        m_inner->OpenMessage(request, std::move(answer));
        ScheduleClose();
    }
    std::optional<QString> SaveFileName(QWidget* parent,
                                        const dp::app::SaveFileRequest& request) override {
        return m_inner->SaveFileName(parent, request);
    }
    std::optional<QString> OpenFileName(QWidget* parent,
                                        const dp::app::OpenFileRequest& request) override {
        return m_inner->OpenFileName(parent, request);
    }
    void OpenUrl(const QUrl& url) override { m_inner->OpenUrl(url); }
    void CloseAll() override { m_inner->CloseAll(); }

  private:
    void ScheduleClose() {
        if (!m_window)
            return;
        QTimer::singleShot(m_delayMs, m_window.data(), [w = m_window] { CloseForTest(w.data()); });
    }

    std::shared_ptr<Dialogs> m_inner;
    int m_delayMs;
    QPointer<QWidget> m_window;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<QString> collectKeyword;
    int closeAfterMs = -1;
    int closeOnMessageMs = -1;
    std::vector<char*> rest = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string_view value;
        if (Value(argv[i], "--hook-collect", value)) {
            collectKeyword = QString::fromLocal8Bit(value.data(), std::ssize(value));
        } else if (Value(argv[i], "--hook-close-after-ms", value)) {
            closeAfterMs = std::atoi(value.data());
        } else if (Value(argv[i], "--hook-close-on-message-ms", value)) {
            closeOnMessageMs = std::atoi(value.data());
        } else {
            rest.push_back(argv[i]);
        }
    }
    rest.push_back(nullptr);

    dp::app::AppExtras extras;
    std::shared_ptr<CloseOnMessageDialogs> closeOnMessage;
    if (closeOnMessageMs >= 0) {
        extras.dialogs = [&](std::shared_ptr<Dialogs> desktop) {
            closeOnMessage = std::make_shared<CloseOnMessageDialogs>(desktop, closeOnMessageMs);
            return std::shared_ptr<Dialogs>(closeOnMessage);
        };
        extras.created = [&](dp::app::MainWindow& window) { closeOnMessage->SetWindow(&window); };
    }
    extras.shown = [&](dp::app::MainWindow& window) {
        if (closeAfterMs >= 0)
            QTimer::singleShot(closeAfterMs, &window, [w = &window] { CloseForTest(w); });
        if (collectKeyword) {
            QTimer::singleShot(0, &window, [w = &window, text = *collectKeyword] {
                dp::app::PressCollect(*w, text);
            });
        }
    };
    return dp::app::RunApp(static_cast<int>(rest.size()) - 1, rest.data(), extras);
}
