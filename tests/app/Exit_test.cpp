// Closing the real program in the states a seller can close it in: it must end
// with code 0 within 2 s of the close, whatever is still running or open.
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "sim/SimSocket.h"

namespace dp::tests {
namespace {

constexpr qint64 kExitBudgetMs = 2000;

struct CloseResult {
    bool closed = false;    // the test hook closed the window
    bool finished = false;  // the process ended afterwards
    int exitCode = -1;
    qint64 closeToExitMs = -1;
    QString err;
};

// Starts the test build of the program with `args` (hook options first), waits
// for its hook to close the window, and times the exit from that moment.
CloseResult RunAndClose(const QStringList& args) {
    static const QByteArray kClosing = "test hook closes the window";
    QProcess process;
    // The collections and settings of these runs stay out of the user's folders.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(DP_APP_HOOKS_BINARY), args);
    CloseResult result;
    if (!process.waitForStarted(10000))
        return result;
    QByteArray err;
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (!err.contains(kClosing) && sinceStart.elapsed() < 60000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    result.closed = err.contains(kClosing);
    QElapsedTimer sinceClose;
    sinceClose.start();
    // waitForFinished() answers false for a process that has already ended.
    result.finished = process.state() == QProcess::NotRunning ||
                      process.waitForFinished(result.closed ? 10000 : 0);
    result.closeToExitMs = sinceClose.elapsed();
    err += process.readAllStandardError();
    result.err = QString::fromLocal8Bit(err);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// A loopback port that accepts connections (into the backlog) and never
// answers them.
class SilentServer {
  public:
    SilentServer() : m_socket(sim::ListenOnLoopback(0, m_port)) {}
    ~SilentServer() {
        if (m_socket != sim::kNoSocket)
            sim::CloseSocket(m_socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return m_socket == sim::kNoSocket ? 0 : m_port; }

  private:
    int m_port = 0;
    sim::Socket m_socket;
};

void ExpectPromptCleanExit(const CloseResult& r) {
    ASSERT_TRUE(r.closed) << "the window was never closed: " << r.err.toStdString();
    ASSERT_TRUE(r.finished) << "the program did not end: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_LT(r.closeToExitMs, kExitBudgetMs) << r.err.toStdString();
}

TEST(ExitTest, ClosingInEachStateEndsTheProgramPromptly) {
    // A version host that accepts the connection and never answers: the
    // update check is still waiting for its page when the window closes.
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const QString silentHost = QStringLiteral("http://127.0.0.1:%1").arg(silent.Port());
    const struct {
        const char* state;
        QStringList args;
    } cases[] = {
        // The demo collection runs to its end; the completion message is open.
        {"over the completion message",
         {QStringLiteral("--hook-collect=dress"), QStringLiteral("--hook-close-on-message-ms=200"),
          QStringLiteral("--demo")}},
        // The empty-keyword message is modal on the window's own thread.
        {"over the empty-keyword message",
         {QStringLiteral("--hook-collect="), QStringLiteral("--hook-close-on-message-ms=200"),
          QStringLiteral("--demo")}},
        {"while collecting, early",
         {QStringLiteral("--hook-collect=dress"), QStringLiteral("--hook-close-after-ms=100"),
          QStringLiteral("--demo")}},
        {"while collecting",
         {QStringLiteral("--hook-collect=dress"), QStringLiteral("--hook-close-after-ms=400"),
          QStringLiteral("--demo")}},
        {"while collecting, late",
         {QStringLiteral("--hook-collect=dress"), QStringLiteral("--hook-close-after-ms=900"),
          QStringLiteral("--demo")}},
        {"while the update check waits",
         {QStringLiteral("--hook-close-after-ms=300"), QStringLiteral("--search-host"), silentHost,
          QStringLiteral("--version-host"), silentHost}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        ExpectPromptCleanExit(RunAndClose(c.args));
    }
}

}  // namespace
}  // namespace dp::tests
