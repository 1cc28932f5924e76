#include "app/AppMain.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <tuple>

#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/MainWindow.h"
#include "app/UiFont.h"
#include "sim/SimMarketplace.h"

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
// display cannot be opened, Qt ends the program with a fatal message, and the
// user gets one clear line instead of Qt's lines and an abort.
QtMessageHandler g_previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString, QString>> g_heldMessages;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        PrintLine(stderr,
                  QStringLiteral("delist-planner: the display %1could not be opened; it "
                                 "needs a graphical session, or QT_QPA_PLATFORM=offscreen.")
                      .arg(display && *display ? QString::fromLocal8Bit(display) + QLatin1Char(' ')
                                               : QString()));
        std::_Exit(kExitNoDisplay);
    }
    g_heldMessages.append({type, QString::fromUtf8(context.category), message});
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

int RunApp(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine options = ParseCommandLine(arguments);
    switch (options.outcome) {
        case CommandLine::Outcome::ShowHelp:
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

    Endpoints endpoints = options.endpoints;
    std::unique_ptr<sim::SimMarketplace> marketplace;
    if (options.demo) {
        marketplace = std::make_unique<sim::SimMarketplace>();
        if (!marketplace->Start(0)) {
            PrintLine(stderr,
                      QStringLiteral("delist-planner: the demo marketplace could not start."));
            return kExitNoDisplay;
        }
        const std::string base = marketplace->BaseUrl();
        if (!options.searchHostSet)
            endpoints.searchHost = base;
        if (!options.serviceAHostSet)
            endpoints.serviceAHost = base;
        if (!options.serviceBHostSet)
            endpoints.serviceBHost = base;
        if (!options.versionHostSet)
            endpoints.versionHost = base;
    }

    g_previousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication app(argc, argv);
    ReleaseStartupMessages();
    QApplication::setApplicationName(QStringLiteral("delist-planner"));
    QApplication::setApplicationVersion(QStringLiteral("3.31"));
    QApplication::setFont(UiFont(12));
    QApplication::setQuitOnLastWindowClosed(false);

    auto window = std::make_unique<MainWindow>(endpoints, std::make_shared<QtDialogs>());
    QObject::connect(window.get(), &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->show();
    // The update check starts once the window is up and is never waited for.
    QTimer::singleShot(0, window.get(), [w = window.get()] { w->StartUpdateCheck(); });

    // Test hook: close the window after a delay, as a user would.
    if (const char* closeAfter = std::getenv("DP_CLOSE_AFTER_MS")) {
        QTimer::singleShot(std::atoi(closeAfter), window.get(), &QWidget::close);
    }
    // Test hook: type a keyword and press the collect button once shown.
    if (const char* keyword = std::getenv("DP_AUTOCOLLECT_KEYWORD")) {
        const QString text = QString::fromLocal8Bit(keyword);
        QTimer::singleShot(0, window.get(), [w = window.get(), text] { w->PressCollect(text); });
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
