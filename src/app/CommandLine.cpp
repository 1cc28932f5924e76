#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QUrl>

namespace dp::app {

std::optional<QString> NormalizeHostUrl(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    if (!url.path().isEmpty() && url.path() != QStringLiteral("/"))
        return std::nullopt;
    if (url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return std::nullopt;
    QString result = scheme + QStringLiteral("://");
    result += host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]").arg(host) : host;
    if (url.port() != -1) {
        if (url.port() < 1)
            return std::nullopt;
        result += QStringLiteral(":%1").arg(url.port());
    }
    return result;
}

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8("淘宝宝贝上下架时间优化分析 V3.31\n"
                          "Finds the hours of the week in which competing items delist."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption searchHost(
        QStringLiteral("search-host"),
        QStringLiteral("Marketplace search host (default http://s.taobao.com)."),
        QStringLiteral("URL"));
    const QCommandLineOption serviceAHost(
        QStringLiteral("service-a-host"),
        QStringLiteral("Host of delisting-time lookup service A (none by default)."),
        QStringLiteral("URL"));
    const QCommandLineOption serviceBHost(
        QStringLiteral("service-b-host"),
        QStringLiteral("Host of delisting-time lookup service B (none by default)."),
        QStringLiteral("URL"));
    const QCommandLineOption versionHost(
        QStringLiteral("version-host"),
        QStringLiteral("Host of the version page /40.html (none by default)."),
        QStringLiteral("URL"));
    const QCommandLineOption demo(
        QStringLiteral("demo"),
        QStringLiteral("Starts the built-in demo marketplace on a free loopback port and "
                       "points every host at it (explicit hosts still win)."));
    parser.addOption(help);
    parser.addOption(searchHost);
    parser.addOption(serviceAHost);
    parser.addOption(serviceBHost);
    parser.addOption(versionHost);
    parser.addOption(demo);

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
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::Error;
        result.message = QStringLiteral(
                             "Unexpected argument: %1\nTry 'delist-planner --help' "
                             "for the options.")
                             .arg(parser.positionalArguments().constFirst());
        return result;
    }

    struct HostOption {
        const QCommandLineOption* option;
        std::string* target;
        bool* set;
    };
    const HostOption hosts[] = {
        {&searchHost, &result.endpoints.searchHost, &result.searchHostSet},
        {&serviceAHost, &result.endpoints.serviceAHost, &result.serviceAHostSet},
        {&serviceBHost, &result.endpoints.serviceBHost, &result.serviceBHostSet},
        {&versionHost, &result.endpoints.versionHost, &result.versionHostSet},
    };
    for (const HostOption& host : hosts) {
        if (!parser.isSet(*host.option))
            continue;
        const QString value = parser.value(*host.option);
        const std::optional<QString> url = NormalizeHostUrl(value);
        if (!url) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QStringLiteral(
                                 "Malformed URL for --%1: '%2' (expected http:// or https://, a "
                                 "host and an optional port, e.g. http://127.0.0.1:8080)")
                                 .arg(host.option->names().constFirst(), value);
            return result;
        }
        *host.target = url->toStdString();
        *host.set = true;
    }
    result.demo = parser.isSet(demo);
    return result;
}

}  // namespace dp::app
