#include "app/AppMain.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QPointer>
#include <QTimer>
#include <QTranslator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "app/AppIcon.h"
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/LoginCookieButton.h"
#include "app/MainWindow.h"
#include "app/UiFont.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"
#include "text/Version.h"

namespace dp::app {

namespace {

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void PrintLine(FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

// While the application object is made, Qt's messages are held back: if the
// window cannot be opened (no display, no usable platform plugin), Qt ends the
// program with a fatal message, and the user gets one line with Qt's reason
// instead of Qt's lines and an abort.
QtMessageHandler g_previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString, QString>> g_heldMessages;

// One message as one line, led by its category when it has one.
QString OneLine(const QString& category, const QString& message) {
    QString line = message.simplified();
    if (!category.isEmpty() && category != QLatin1String("default"))
        line = category + QStringLiteral(": ") + line;
    return line;
}

// Qt's own reason for giving up: the warnings it gave while starting, then
// the fatal message.
QString QtReason(const QMessageLogContext& context, const QString& fatal) {
    QStringList parts;
    for (const auto& [type, category, message] : g_heldMessages) {
        if (type == QtWarningMsg || type == QtCriticalMsg)
            parts << OneLine(category, message);
    }
    parts << OneLine(QString::fromUtf8(context.category), fatal);
    return parts.join(QStringLiteral("; "));
}

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        PrintLine(stderr, QStringLiteral("delist-planner: the window could not be opened%1; it "
                                         "needs a graphical session, or "
                                         "QT_QPA_PLATFORM=offscreen. Qt: %2")
                              .arg(display && *display ? QStringLiteral(" on the display ") +
                                                             QString::fromLocal8Bit(display)
                                                       : QString(),
                                   QtReason(context, message)));
        std::_Exit(kExitNoDisplay);
    }
    g_heldMessages.append({type, QString::fromUtf8(context.category), message});
}

// Test hook: wraps the real dialogs and closes the window a while after any
// message box has opened, as a user closing the window over the box would.
class CloseOnMessageDialogs final : public Dialogs {
  public:
    CloseOnMessageDialogs(std::shared_ptr<Dialogs> inner, int delayMs)
        : m_inner(std::move(inner)), m_delayMs(delayMs) {}
    void SetWindow(QWidget* window) { m_window = window; }

    int Message(const MessageRequest& request) override {
        ScheduleClose();
        return m_inner->Message(request);
    }
    void OpenMessage(const MessageRequest& request, std::function<void(int)> answer) override {
        m_inner->OpenMessage(request, std::move(answer));
        ScheduleClose();
    }
    std::optional<QString> SaveFileName(QWidget* parent, const SaveFileRequest& request) override {
        return m_inner->SaveFileName(parent, request);
    }
    std::optional<QString> OpenFileName(QWidget* parent, const OpenFileRequest& request) override {
        return m_inner->OpenFileName(parent, request);
    }
    void OpenUrl(const QUrl& url) override { m_inner->OpenUrl(url); }
    void CloseAll() override { m_inner->CloseAll(); }

  private:
    void ScheduleClose();

    std::shared_ptr<Dialogs> m_inner;
    int m_delayMs;
    QPointer<QWidget> m_window;
};

// Closes the window for a test hook, saying so first on stderr so the test
// can time the exit from this moment.
void CloseForTest(QWidget* window) {
    if (!window)
        return;
    PrintLine(stderr, QStringLiteral("delist-planner: test hook closes the window"));
    window->close();
}

void CloseOnMessageDialogs::ScheduleClose() {
    if (!m_window)
        return;
    QTimer::singleShot(m_delayMs, m_window.data(), [w = m_window] { CloseForTest(w.data()); });
}

void ReleaseStartupMessages() {
    qInstallMessageHandler(g_previousHandler);
    for (const auto& [type, category, message] : g_heldMessages) {
        const QByteArray categoryName = category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, categoryName.constData());
        if (g_previousHandler) {
            g_previousHandler(type, context, message);
        } else {
            qt_message_output(type, context, message);
        }
    }
    g_heldMessages.clear();
}

}  // namespace

bool DisplayAvailable() {
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("QT_QPA_PLATFORM");
}

int RunApp(int argc, char** argv, const TestHooks& hooks) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine options = ParseCommandLine(arguments);
    switch (options.outcome) {
        case CommandLine::Outcome::ShowHelp:
        case CommandLine::Outcome::ShowVersion:
            PrintLine(stdout, options.message);
            return kExitOk;
        case CommandLine::Outcome::Error:
            PrintLine(stderr, QStringLiteral("delist-planner: ") + options.message);
            return kExitUsage;
        case CommandLine::Outcome::Run:
            break;
    }
    if (!DisplayAvailable()) {
        PrintLine(stderr, QStringLiteral("delist-planner: no display found (neither DISPLAY nor "
                                         "WAYLAND_DISPLAY is set); it needs a graphical session, "
                                         "or QT_QPA_PLATFORM=offscreen."));
        return kExitNoDisplay;
    }

    batch::HostChoice hosts = options;
    std::unique_ptr<sim::SimMarketplace> marketplace;
    if (hosts.demo) {
        marketplace = batch::StartDemo(hosts);
        if (!marketplace) {
            PrintLine(stderr,
                      QStringLiteral("delist-planner: the demo marketplace could not start."));
            return kExitNoDisplay;
        }
    }
    const Endpoints endpoints = hosts.endpoints;

    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    QApplication::setApplicationName(QStringLiteral("delist-planner"));
    QApplication::setApplicationVersion(QString::fromUtf8(kVersion));
    SetAppIdentity();
    QApplication::setFont(UiFont(12));
    // Qt's own dialogs and buttons (the save dialog, OK and Cancel) in Chinese,
    // like every text of the window.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslator);
    }
    QApplication::setQuitOnLastWindowClosed(false);

    std::shared_ptr<Dialogs> dialogs = std::make_shared<QtDialogs>();
    std::shared_ptr<CloseOnMessageDialogs> closeOnMessage;
    if (hooks.closeOnMessageMs >= 0) {
        closeOnMessage = std::make_shared<CloseOnMessageDialogs>(dialogs, hooks.closeOnMessageMs);
        dialogs = closeOnMessage;
    }
    auto window = std::make_unique<MainWindow>(endpoints, dialogs);
    if (closeOnMessage)
        closeOnMessage->SetWindow(window.get());
    window->OpenHistory(
        options.dataDir.isEmpty()
            ? DefaultDataDir()
            : std::filesystem::path(QFile::encodeName(options.dataDir).toStdString()));
    window->LoginCookie()->LoadKept();
    QObject::connect(window.get(), &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->show();
    // The update check starts once the window is up and is never waited for.
    QTimer::singleShot(0, window.get(), [w = window.get()] { w->StartUpdateCheck(); });

    if (hooks.closeAfterMs >= 0) {
        QTimer::singleShot(hooks.closeAfterMs, window.get(),
                           [w = window.get()] { CloseForTest(w); });
    }
    if (hooks.collectKeyword) {
        QTimer::singleShot(0, window.get(), [w = window.get(), text = *hooks.collectKeyword] {
            w->PressCollect(text);
        });
    }

    const int code = app.exec();
    const std::shared_ptr<Session> session = window->GetSession();
    window.reset();
    if (session->LiveThreads() > 0) {
        // Threads that did not end within the close's wait are left behind
        // without running exit handlers, so none of them can reach global
        // state that is being torn down.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

}  // namespace dp::app
