#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <vector>

#include "net/HostUrl.h"
#include "text/Version.h"

namespace dp::app {

std::optional<QString> NormalizeHostUrl(const QString& text) {
    const std::optional<std::string> url = dp::NormalizeHostUrl(text.toStdString());
    if (!url)
        return std::nullopt;
    return QString::fromStdString(*url);
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8("淘宝宝贝上下架时间优化分析 V") + QString::fromUtf8(kVersion) +
        QString::fromUtf8("\nFinds the hours of the week in which competing items delist.\n"
                          "Batch runs without a window: delist-planner batch --help"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    std::vector<QCommandLineOption> hosts;
    for (const batch::HostOption& host : batch::HostOptions()) {
        hosts.emplace_back(QString::fromUtf8(host.name), QString::fromUtf8(host.description),
                           QString::fromUtf8(batch::kHostValueName));
    }
    const QCommandLineOption demo(QString::fromUtf8(batch::kDemoOptionName),
                                  QString::fromUtf8(batch::DemoOptionDescription()));
    const QCommandLineOption demoAnswer(QString::fromUtf8(batch::kDemoAnswerOptionName),
                                        QString::fromUtf8(batch::DemoAnswerOptionDescription()),
                                        QString::fromUtf8(batch::kDemoAnswerValueName));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Folder of the collection history (default $XDG_DATA_HOME/delist-planner, "
                       "else ~/.local/share/delist-planner)."),
        QStringLiteral("DIR"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(dataDir);
    for (const QCommandLineOption& host : hosts)
        parser.addOption(host);
    parser.addOption(demo);
    parser.addOption(demoAnswer);

    CommandLine result;
    if (!parser.parse(arguments)) {
        result.outcome = CommandLine::Outcome::Error;
        result.message =
            parser.errorText() + QStringLiteral("\nTry 'delist-planner --help' for the options.");
        return result;
    }
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::ShowHelp;
        // Without an application object the parser cannot know the program's name.
        result.message = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                   QStringLiteral("delist-planner"));
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::ShowVersion;
        result.message = QStringLiteral("delist-planner ") + QString::fromUtf8(kVersion);
        return result;
    }
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::Error;
        result.message = QStringLiteral(
                             "Unexpected argument: %1\nTry 'delist-planner --help' "
                             "for the options.")
                             .arg(parser.positionalArguments().constFirst());
        return result;
    }

    for (int i = 0; i < batch::kHostOptionCount; ++i) {
        const QCommandLineOption& host = hosts[static_cast<size_t>(i)];
        if (!parser.isSet(host))
            continue;
        if (const auto error = batch::SetHostOption(result, i, parser.value(host).toStdString())) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QString::fromStdString(*error);
            return result;
        }
    }
    result.demo = parser.isSet(demo);
    if (parser.isSet(demoAnswer)) {
        if (const auto error =
                batch::SetDemoAnswer(result, parser.value(demoAnswer).toStdString())) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QString::fromStdString(*error) +
                             QStringLiteral("\nTry 'delist-planner --help' for the options.");
            return result;
        }
    }
    if (parser.isSet(dataDir)) {
        result.dataDir = parser.value(dataDir);
        if (result.dataDir.trimmed().isEmpty()) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QStringLiteral(
                "--data-dir needs a folder\nTry 'delist-planner --help' for the options.");
            return result;
        }
    }
    return result;
}

}  // namespace dp::app
