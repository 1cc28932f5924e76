/*
 * Reads the window program's arguments into a CommandLine with QCommandLineParser and builds its
 * help in the seller's language. All options are registered first, then checked in a fixed order:
 * parse errors, --help, --version, stray positional arguments, host options, the demo answer, rule
 * keys and --data-dir. The first failure returns Outcome::Error with a message, most of them
 * ending with a hint to run --help. Host, demo-answer and key values are checked and stored by the
 * shared cli helpers, which write straight into the result. A QString wrapper for the core
 * NormalizeHostUrl also lives here.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <vector>

#include "cli/BatchWords.h"
#include "cli/HelpEntry.h"
#include "cli/HelpPlaces.h"
#include "cli/HostOptions.h"
#include "net/HostUrl.h"
#include "text/Version.h"

namespace dp::app {

std::optional<QString> NormalizeHostUrl(const QString& text) {
    // The text goes through toStdString, which encodes UTF-8, and a refused URL stays nullopt on
    // the way back.
    const std::optional<std::string> url = dp::NormalizeHostUrl(text.toStdString());
    if (!url)
        return std::nullopt;
    return QString::fromStdString(*url);
}

namespace {

// The window's help in the seller's language (the batch command's rule),
// wrapped as the batch help is, so Chinese lines keep within 80 columns.
QString HelpText() {
    // The language comes from the environment alone; `say` then picks one of the two texts for
    // every line below.
    const bool chinese = cli::EnvironmentLanguage() == cli::Language::Chinese;
    auto say = [chinese](const char* english, const char* chineseText) {
        return std::string(chinese ? chineseText : english);
    };
    std::string text = say("Usage: delist-planner [options]\n", "用法：delist-planner [选项]\n");
    // The title and version line is the same in both languages.
    text += "淘宝宝贝上下架时间优化分析 V" + std::string(kVersion) + "\n";
    text +=
        say("Finds the hours of the week in which competing items delist.\n"
            "Batch runs without a window: delist-planner batch --help\n"
            "The weekly watch (page 6) without a window: delist-planner watch --help\n",
            "找出竞争商品在一周里哪些钟点下架，给自己的宝贝排出上下架时间。\n"
            "不开窗口的批量运行：delist-planner batch --help\n"
            "每周关注（【6】页）不开窗口：delist-planner watch --help\n");
    text += say("\nOptions:\n", "\n选项：\n");
    text += cli::HelpEntry("-h, --help", say("Shows this help and exits.", "显示这份说明后退出。"));
    text +=
        cli::HelpEntry("-v, --version", say("Shows the version and exits.", "显示版本号后退出。"));
    // DataDirWhere is asked for the Chinese or English form so the default folder reads in the
    // help's language.
    text += cli::HelpEntry(
        "--data-dir DIR",
        say(("Folder of the collection history (default " + cli::DataDirWhere(false) + ").")
                .c_str(),
            ("采集历史所在的文件夹（默认 " + cli::DataDirWhere(true) + "）。").c_str()));
    // Host entries follow HostOptions order, each with its value name from HostOptionValueName.
    for (int i = 0; i < cli::kHostOptionCount; ++i) {
        const cli::HostOption& host = cli::HostOptions()[static_cast<size_t>(i)];
        text += cli::HelpEntry("--" + std::string(host.name) + " " + cli::HostOptionValueName(i),
                               say(host.description, host.chinese));
    }
    text += cli::HelpEntry("--demo", say(cli::DemoOptionDescription(),
                                         "在本机一个空闲端口上启动内置的演示市场，所有主机都指向它"
                                         "（明确给出的主机优先）。"));
    text += cli::HelpEntry(
        "--" + std::string(cli::kDemoAnswerOptionName) + " " + cli::kDemoAnswerValueName,
        say(cli::DemoAnswerOptionDescription(),
            "用演示市场（自动打开）时，每个搜索页都以 ANSWER 回答，看程序怎样说明它："
            "login（转到演示的登录页）、verify（滑块验证页）、403、429 或 503（拒绝访问）、"
            "changed（程序不认识的页面结构）、api（只有 JSON 搜索接口，搜索页上没有商品）、"
            "v2（只有更新的页面规则才认识的页面结构）、normal（默认）。"
            "带登录 Cookie dp_demo_login=1 的请求能通过登录和验证。"));
    text += cli::HelpEntry(
        "--" + std::string(cli::kTrustRulesKeyOptionName) + " " + cli::kTrustRulesKeyValueName,
        say(cli::TrustRulesKeyOptionDescription(), cli::TrustRulesKeyOptionDescriptionChinese()));
    return QString::fromStdString(text);
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QString::fromUtf8("淘宝宝贝上下架时间优化分析 V") + QString::fromUtf8(kVersion) +
        QString::fromUtf8("\nFinds the hours of the week in which competing items delist.\n"
                          "Batch runs without a window: delist-planner batch --help\n"
                          "The weekly watch without a window: delist-planner watch --help"));
    // Help and version are plain options, so seeing them only sets an outcome; the caller decides
    // what to print and how to exit.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    // The vector keeps HostOptions order, so index i below pairs each parsed option with
    // SetHostOption's option i.
    std::vector<QCommandLineOption> hosts;
    for (const cli::HostOption& host : cli::HostOptions()) {
        hosts.emplace_back(QString::fromUtf8(host.name), QString::fromUtf8(host.description),
                           QString::fromUtf8(cli::kHostValueName));
    }
    const QCommandLineOption demo(QString::fromUtf8(cli::kDemoOptionName),
                                  QString::fromUtf8(cli::DemoOptionDescription()));
    const QCommandLineOption demoAnswer(QString::fromUtf8(cli::kDemoAnswerOptionName),
                                        QString::fromUtf8(cli::DemoAnswerOptionDescription()),
                                        QString::fromUtf8(cli::kDemoAnswerValueName));
    const QCommandLineOption trustRulesKey(QString::fromUtf8(cli::kTrustRulesKeyOptionName),
                                           QString::fromUtf8(cli::TrustRulesKeyOptionDescription()),
                                           QString::fromUtf8(cli::kTrustRulesKeyValueName));
    const QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QString::fromStdString("Folder of the collection history (default " +
                               cli::DataDirWhere(false) + ")."),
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
    parser.addOption(trustRulesKey);

    CommandLine result;
    // parse, unlike process, never exits the program; an unknown option or a missing value comes
    // back as errorText.
    if (!parser.parse(arguments)) {
        result.outcome = CommandLine::Outcome::Error;
        result.message =
            parser.errorText() + QStringLiteral("\nTry 'delist-planner --help' for the options.");
        return result;
    }
    // Help is checked before everything else after parsing, so "--help --version" shows help, and
    // help wins even over stray arguments or bad host values, which are only checked later.
    if (parser.isSet(help)) {
        result.outcome = CommandLine::Outcome::ShowHelp;
        result.message = HelpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.outcome = CommandLine::Outcome::ShowVersion;
        result.message = QStringLiteral("delist-planner ") + QString::fromUtf8(kVersion) +
                         QStringLiteral("\n") + QString::fromStdString(cli::RuleInUseText());
        return result;
    }
    // Only the first stray argument is named in the message, however many there are.
    if (!parser.positionalArguments().isEmpty()) {
        result.outcome = CommandLine::Outcome::Error;
        result.message = QStringLiteral(
                             "Unexpected argument: %1\nTry 'delist-planner --help' "
                             "for the options.")
                             .arg(parser.positionalArguments().constFirst());
        return result;
    }

    // The first refused host value stops the parse; its message is passed on as the helper gave
    // it, without the --help hint.
    for (int i = 0; i < cli::kHostOptionCount; ++i) {
        const QCommandLineOption& host = hosts[static_cast<size_t>(i)];
        if (!parser.isSet(host))
            continue;
        if (const auto error = cli::SetHostOption(result, i, parser.value(host).toStdString())) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QString::fromStdString(*error);
            return result;
        }
    }
    // --demo takes no value; the flag alone turns the demo marketplace on.
    result.demo = parser.isSet(demo);
    if (parser.isSet(demoAnswer)) {
        if (const auto error = cli::SetDemoAnswer(result, parser.value(demoAnswer).toStdString())) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QString::fromStdString(*error) +
                             QStringLiteral("\nTry 'delist-planner --help' for the options.");
            return result;
        }
    }
    // values returns every occurrence, so the key option may be repeated; keys are added in the
    // order given and the first refused one ends the parse.
    for (const QString& key : parser.values(trustRulesKey)) {
        if (const auto error = cli::AddTrustRulesKey(result, key.toStdString())) {
            result.outcome = CommandLine::Outcome::Error;
            result.message = QString::fromStdString(*error) +
                             QStringLiteral("\nTry 'delist-planner --help' for the options.");
            return result;
        }
    }
    if (parser.isSet(dataDir)) {
        result.dataDir = parser.value(dataDir);
        // A value of only spaces is refused, while an accepted value is kept untrimmed; for
        // example "--data-dir ' '" is an error.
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
