// Closing the real program in the states a seller can close it in: it must end
// with code 0 within 2 s of the close, whatever is still running or open.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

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

// Starts the program, waits for its test hook to close the window, and times
// the exit from that moment.
CloseResult RunAndClose(const QStringList& args, const QProcessEnvironment& env) {
    static const QByteArray kClosing = "test hook closes the window";
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QString::fromUtf8(DP_APP_BINARY), args);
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
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(m_fd, 16) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    int Port() const { return m_port; }

  private:
    int m_fd = -1;
    int m_port = 0;
};

QProcessEnvironment Offscreen() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("DP_CLOSE_AFTER_MS"));
    env.remove(QStringLiteral("DP_CLOSE_ON_MESSAGE_MS"));
    env.remove(QStringLiteral("DP_AUTOCOLLECT_KEYWORD"));
    return env;
}

void ExpectPromptCleanExit(const CloseResult& r) {
    ASSERT_TRUE(r.closed) << "the window was never closed: " << r.err.toStdString();
    ASSERT_TRUE(r.finished) << "the program did not end: " << r.err.toStdString();
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_LT(r.closeToExitMs, kExitBudgetMs) << r.err.toStdString();
}

TEST(ExitTest, ClosingOverTheCompletionMessageEndsTheProgram) {
    // The demo collection runs to its end; the window is closed while the
    // completion message is still open.
    QProcessEnvironment env = Offscreen();
    env.insert(QStringLiteral("DP_AUTOCOLLECT_KEYWORD"), QStringLiteral("dress"));
    env.insert(QStringLiteral("DP_CLOSE_ON_MESSAGE_MS"), QStringLiteral("200"));
    ExpectPromptCleanExit(RunAndClose({QStringLiteral("--demo")}, env));
}

TEST(ExitTest, ClosingOverTheEmptyKeywordMessageEndsTheProgram) {
    // The empty-keyword message is modal on the window's own thread.
    QProcessEnvironment env = Offscreen();
    env.insert(QStringLiteral("DP_AUTOCOLLECT_KEYWORD"), QString());
    env.insert(QStringLiteral("DP_CLOSE_ON_MESSAGE_MS"), QStringLiteral("200"));
    ExpectPromptCleanExit(RunAndClose({QStringLiteral("--demo")}, env));
}

TEST(ExitTest, ClosingWhileCollectingEndsPromptly) {
    for (const char* closeAfter : {"100", "400", "900"}) {
        SCOPED_TRACE(closeAfter);
        QProcessEnvironment env = Offscreen();
        env.insert(QStringLiteral("DP_AUTOCOLLECT_KEYWORD"), QStringLiteral("dress"));
        env.insert(QStringLiteral("DP_CLOSE_AFTER_MS"), QString::fromUtf8(closeAfter));
        ExpectPromptCleanExit(RunAndClose({QStringLiteral("--demo")}, env));
    }
}

TEST(ExitTest, ClosingWhileTheUpdateCheckWaitsEndsPromptly) {
    // A version host that accepts the connection and never answers: the
    // check is still waiting for its page when the window closes.
    SilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const QString host = QStringLiteral("http://127.0.0.1:%1").arg(silent.Port());
    QProcessEnvironment env = Offscreen();
    env.insert(QStringLiteral("DP_CLOSE_AFTER_MS"), QStringLiteral("300"));
    ExpectPromptCleanExit(RunAndClose(
        {QStringLiteral("--search-host"), host, QStringLiteral("--version-host"), host}, env));
}

}  // namespace
}  // namespace dp::tests
