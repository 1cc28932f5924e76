#include "app/AppMain.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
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
#include "app/QtPath.h"
#include "app/UiFont.h"
#include "sim/SimMarketplace.h"
#include "store/CollectionStore.h"
#include "text/ConsoleText.h"
#include "text/Version.h"

namespace dp::app {

namespace {

void PrintLine(FILE* stream, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    WriteText(stream, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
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
        // Qt does not come back from a fatal message (it aborts); end here
        // with the exit code, before any thread of the program has started
        // and without the clean-up of a half-made application object.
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

int RunApp(int argc, char** argv, const AppExtras& extras) {
    // The arguments are UTF-8 on every platform (text/Utf8Arguments).
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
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

    const std::filesystem::path dataDir =
        options.dataDir.isEmpty() ? DefaultDataDir() : ToPath(options.dataDir);
    if (dataDir.empty() || DefaultConfigDir().empty()) {
        // Never the current folder: the history and the kept login would be
        // lost from sight there.
        PrintLine(stderr, QStringLiteral("delist-planner: there is no home folder (HOME is not "
                                         "set and the password database has no entry for this "
                                         "user); set HOME."));
        return kExitUsage;
    }

    cli::HostChoice hosts = options;
    std::unique_ptr<sim::SimMarketplace> marketplace;
    if (hosts.demo) {
        marketplace = cli::StartDemo(hosts);
        if (!marketplace) {
            PrintLine(stderr,
                      QStringLiteral("delist-planner: the demo marketplace could not start."));
            return kExitNoDisplay;
        }
    }
    const Endpoints endpoints = hosts.endpoints;
    if (const std::optional<std::string> error = cli::ApplyRuleChoice(endpoints, dataDir)) {
        PrintLine(stderr, QStringLiteral("delist-planner: ") + QString::fromStdString(*error));
        return kExitUsage;
    }
    RulesTrust rulesTrust;
    if (const std::optional<std::string> error = cli::RulesTrustOf(hosts, rulesTrust)) {
        PrintLine(stderr, QStringLiteral("delist-planner: ") + QString::fromStdString(*error));
        return kExitUsage;
    }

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
    if (extras.dialogs)
        dialogs = extras.dialogs(dialogs);
    auto window = std::make_unique<MainWindow>(endpoints, dialogs);
    if (extras.created)
        extras.created(*window);
    window->UseRuleUpdates(std::move(rulesTrust), dataDir);
    window->OpenHistory(dataDir);
    window->LoginCookie()->LoadKept();
    window->RestoreLayout();
    QObject::connect(window.get(), &MainWindow::closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window->show();
    // The update check starts once the window is up; only the close waits for it.
    QTimer::singleShot(0, window.get(), [w = window.get()] { w->StartUpdateCheck(); });

    if (extras.shown)
        extras.shown(*window);

    const int code = app.exec();
    // The window's close has joined every thread of the work and the update
    // check; nothing of the program runs on once it is gone.
    window.reset();
    return code;
}

}  // namespace dp::app
