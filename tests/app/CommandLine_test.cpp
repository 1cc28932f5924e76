// The command line, in process and through the built program.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <vector>

#include "app/CommandLine.h"
#include "text/Version.h"

namespace dp::tests {
namespace {

// Builds the argument list ParseCommandLine receives, with the program name first as in argv, then
// each argument decoded from UTF-8; Args({"--demo"}) gives ["delist-planner", "--demo"].
QStringList Args(std::initializer_list<const char*> args) {
    QStringList list{QStringLiteral("delist-planner")};
    for (const char* a : args)
        list << QString::fromUtf8(a);
    return list;
}

// A host is accepted only as scheme, host and optional port: the scheme and host are lowercased
// and one trailing slash is dropped, while any path, query, user part, port 0 or 70000, space,
// non-http scheme or missing scheme leaves the optional empty.
TEST(CommandLineTest, HostsAreSchemeHostAndPortOnly) {
    const struct {
        const char* input;
        const char* normalized;  // nullptr: rejected
    } cases[] = {
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
        {"HTTPS://Example.com", "https://example.com"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        {"ftp://example.com", nullptr},
        {"example.com", nullptr},
        {"http://", nullptr},
        {"http://example.com/search", nullptr},
        {"http://example.com/?q=1", nullptr},
        {"http://user@example.com", nullptr},
        {"http://example.com:70000", nullptr},
        {"http://example.com:0", nullptr},
        {"http://exa mple.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const auto result = app::NormalizeHostUrl(QString::fromUtf8(c.input));
        if (c.normalized) {
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, QString::fromUtf8(c.normalized));
        } else {
            // The streamed text is built only when the expectation fails, that is when a value
            // came back, so the dereference runs only with a value present and shows what was
            // wrongly accepted.
            EXPECT_FALSE(result.has_value()) << result->toStdString();
        }
    }
}

TEST(CommandLineTest, OptionsSetTheEndpoints) {
    // With no options the search host has a built-in default, the other hosts stay empty and demo
    // mode is off.
    const app::CommandLine none = app::ParseCommandLine(Args({}));
    EXPECT_EQ(none.outcome, app::CommandLine::Outcome::Run);
    EXPECT_EQ(none.endpoints.searchHost, "http://s.taobao.com");
    EXPECT_EQ(none.endpoints.serviceAHost, "");
    EXPECT_EQ(none.endpoints.versionHost, "");
    EXPECT_FALSE(none.demo);

    const app::CommandLine all = app::ParseCommandLine(
        Args({"--search-host", "http://127.0.0.1:1", "--service-a-host=http://127.0.0.1:2",
              "--service-b-host", "https://127.0.0.1:3/", "--version-host", "http://localhost",
              "--demo"}));
    ASSERT_EQ(all.outcome, app::CommandLine::Outcome::Run) << all.message.toStdString();
    EXPECT_EQ(all.endpoints.searchHost, "http://127.0.0.1:1");
    EXPECT_EQ(all.endpoints.serviceAHost, "http://127.0.0.1:2");
    EXPECT_EQ(all.endpoints.serviceBHost, "https://127.0.0.1:3");
    EXPECT_EQ(all.endpoints.versionHost, "http://localhost");
    EXPECT_TRUE(all.demo);
    EXPECT_EQ(all.demoAnswer, sim::Answer::Normal);

    // --demo-answer on its own also switches demo mode on, and the word "login" selects the
    // LoginRedirect answer.
    const app::CommandLine blocked = app::ParseCommandLine(Args({"--demo-answer=login"}));
    ASSERT_EQ(blocked.outcome, app::CommandLine::Outcome::Run) << blocked.message.toStdString();
    EXPECT_TRUE(blocked.demo);
    EXPECT_EQ(blocked.demoAnswer, sim::Answer::LoginRedirect);
}

TEST(CommandLineTest, DataDirNamesTheHistoryFolder) {
    EXPECT_TRUE(app::ParseCommandLine(Args({})).dataDir.isEmpty());
    const app::CommandLine set = app::ParseCommandLine(Args({"--data-dir", "/tmp/dp data"}));
    ASSERT_EQ(set.outcome, app::CommandLine::Outcome::Run);
    EXPECT_EQ(set.dataDir, QStringLiteral("/tmp/dp data"));
    // An empty value after '=' is a usage error that names the option, rather than an empty folder
    // path.
    const app::CommandLine empty = app::ParseCommandLine(Args({"--data-dir="}));
    EXPECT_EQ(empty.outcome, app::CommandLine::Outcome::Error);
    EXPECT_TRUE(empty.message.contains(QStringLiteral("--data-dir")));
}

// Each case's `mentions` is text the error message must contain, so the user sees which option or
// word was wrong; for an unknown --demo-answer value the message quotes the value itself.
TEST(CommandLineTest, MistakesAreUsageErrorsWithAClearMessage) {
    const struct {
        std::initializer_list<const char*> args;
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "bogus"},
        {{"--search-host"}, "search-host"},
        {{"--search-host", "ftp://x"}, "search-host"},
        {{"--version-host", "http://x/40.html"}, "version-host"},
        {{"stray"}, "stray"},
        {{"--demo-answer", "captcha"}, "--demo-answer: 'captcha'"},
    };
    for (const auto& c : cases) {
        const app::CommandLine result = app::ParseCommandLine(Args(c.args));
        SCOPED_TRACE(c.mentions);
        EXPECT_EQ(result.outcome, app::CommandLine::Outcome::Error);
        EXPECT_TRUE(result.message.contains(QString::fromUtf8(c.mentions)))
            << result.message.toStdString();
    }
    // The help text must name every option the parser knows, so a new option left out of the help
    // fails here.
    const app::CommandLine help = app::ParseCommandLine(Args({"--help"}));
    EXPECT_EQ(help.outcome, app::CommandLine::Outcome::ShowHelp);
    for (const char* option :
         {"--search-host", "--service-a-host", "--service-b-host", "--version-host", "--demo",
          "--demo-answer", "--help", "--version"}) {
        EXPECT_TRUE(help.message.contains(QString::fromUtf8(option))) << option;
    }
    const app::CommandLine version = app::ParseCommandLine(Args({"--version"}));
    EXPECT_EQ(version.outcome, app::CommandLine::Outcome::ShowVersion);
    // The version, then the page rule in use.
    EXPECT_EQ(version.message, QStringLiteral("delist-planner ") + QString::fromUtf8(kVersion) +
                                   QString::fromUtf8("\n页面规则：classic 2026-12-14"));
}

// The window's help follows the locale as the batch command's does, and its
// lines keep within 80 columns in either language.
TEST(CommandLineTest, HelpFollowsTheLocaleAndWrapsByDisplayWidth) {
    // LC_ALL is saved before the loop and restored after it, unset again if it was unset before,
    // so later tests in the same process see the original locale.
    const QByteArray before = qgetenv("LC_ALL");
    const struct {
        const char* locale;
        const char* start;
        const char* says;
    } cases[] = {
        {"zh_CN.UTF-8", "用法：delist-planner [选项]", "显示这份说明后退出。"},
        {"en_US.UTF-8", "Usage: delist-planner [options]", "Shows this help and exits."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        qputenv("LC_ALL", c.locale);
        const app::CommandLine help = app::ParseCommandLine(Args({"--help"}));
        ASSERT_EQ(help.outcome, app::CommandLine::Outcome::ShowHelp);
        EXPECT_TRUE(help.message.startsWith(QString::fromUtf8(c.start)))
            << help.message.toStdString();
        EXPECT_TRUE(help.message.contains(QString::fromUtf8(c.says)));
        // Width is counted per QChar: ASCII takes one column and anything else two, as CJK
        // characters do in a terminal; "用法：delist-planner" counts 3 × 2 + 14 = 20 columns.
        for (const QString& line : help.message.split(QLatin1Char('\n'))) {
            int columns = 0;
            for (const QChar ch : line)
                columns += ch.unicode() < 0x80 ? 1 : 2;
            EXPECT_LE(columns, 80) << line.toStdString();
            // A closing mark stays with the character before it.
            const QString text = line.trimmed();
            for (const char* mark : {"，", "。", "；", "：", "、", "）"})
                EXPECT_FALSE(text.startsWith(QString::fromUtf8(mark))) << line.toStdString();
        }
    }
    if (before.isNull())
        qunsetenv("LC_ALL");
    else
        qputenv("LC_ALL", before);
}

// exitCode stays -1 when the program did not start, ran past the timeout or crashed, and finished
// stays false in the first two cases, so a test can tell a hang from a wrong code.
struct RunResult {
    int exitCode = -1;
    bool finished = false;
    qint64 elapsedMs = 0;
    QString out;
    QString err;
};

// Runs the built program with the given environment and times it from just before the start; on a
// timeout the process is killed and reaped within 5 s so none outlives the test, and output is
// read only after a finished run.
RunResult RunProgram(const QStringList& args, const QProcessEnvironment& env, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(QString::fromUtf8(DP_APP_BINARY), args);
    RunResult result;
    if (!process.waitForStarted(10000))
        return result;
    result.finished = process.waitForFinished(timeoutMs);
    result.elapsedMs = timer.elapsed();
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    // A crash is not a normal exit and reports -1, so it can never match an expected code of 0, 1
    // or 2.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Windows' console ends a line with CR LF.
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput().replace("\r\n", "\n"));
    result.err = QString::fromLocal8Bit(process.readAllStandardError().replace("\r\n", "\n"));
    return result;
}

// The environment of a seller's session without a graphical display; with
// `display`, a display that cannot be opened; with `platform`, a Qt platform
// plugin of that name.
QProcessEnvironment WithoutADisplay(const char* display = nullptr, const char* platform = nullptr) {
    // Starts from the whole system environment and removes each variable through which Qt could
    // find a display or a platform plugin, then puts back only the ones asked for.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (display)
        env.insert(QStringLiteral("DISPLAY"), QString::fromUtf8(display));
    if (platform)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromUtf8(platform));
    return env;
}

// Run without a display, a usage error must still be reported with code 2, apart from the code 1
// used when the window cannot open.
TEST(ProgramTest, UsageErrorsExitWithCodeTwo) {
    const QStringList cases[] = {
        {QStringLiteral("--no-such-option")},
        {QStringLiteral("--search-host"), QStringLiteral("not a url")},
        {QStringLiteral("--service-a-host"), QStringLiteral("gopher://127.0.0.1")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const RunResult r = RunProgram(args, WithoutADisplay(), 20000);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("delist-planner: "))) << r.err.toStdString();
    }
}

// Help and version are printed to standard output and exit with 0 even though no window could be
// opened.
TEST(ProgramTest, HelpAndVersionNeedNoDisplay) {
    const struct {
        const char* option;
        QString shows;
    } cases[] = {
        {"--help", QStringLiteral("--demo")},
        {"--version", QStringLiteral("delist-planner ") + QString::fromUtf8(kVersion) + u'\n'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const RunResult r = RunProgram({QString::fromUtf8(c.option)}, WithoutADisplay(), 20000);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.out.contains(c.shows)) << r.out.toStdString();
    }
}

// When the window cannot open, one line says so, with Qt's own reason when Qt
// gave up: a display that does not answer, or a platform plugin that is not
// there.
TEST(ProgramTest, WithoutAUsableDisplayItSaysWhyInOneLine) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so on Windows none of the cases below run.
    GTEST_SKIP() << "POSIX only: a Windows session always has its desktop, and no DISPLAY to lose";
#endif
    const struct {
        const char* display;
        const char* platform;
        std::vector<const char*> mentions;
    } cases[] = {
        {nullptr, nullptr, {"display"}},
        {":987", nullptr, {":987", "could not connect to display"}},
        {nullptr,
         "no-such-platform",
         {"\"no-such-platform\"", "no Qt platform plugin could be initialized"}},
    };
    // Each failure must exit with 1 and write exactly one newline-terminated line to standard
    // error, starting with the program name and containing every expected phrase, such as the
    // display name ":987" quoted back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions.front());
        const RunResult r = RunProgram({}, WithoutADisplay(c.display, c.platform), 20000);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("delist-planner: "))) << r.err.toStdString();
        for (const char* mention : c.mentions)
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(mention))) << r.err.toStdString();
    }
}

}  // namespace
}  // namespace dp::tests
