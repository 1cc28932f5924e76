/*
 * Turns SIGINT, SIGTERM and SIGHUP into a call of the run's stop function on a watcher thread,
 * through a pipe the handler writes one byte into. The constructor makes the pipe, starts the
 * thread and installs the handler with all three signals blocked while it runs. The destructor
 * restores the previous handlers, wakes the thread with 'Q', joins it and closes the pipe. The
 * first signal's number stays in g_first after the watcher is gone.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "batch/StopSignals.h"
#include "file/SafeFile.h"

namespace dp::batch {

namespace {

// The handler only writes a byte into a pipe (all it may safely do); the
// watcher thread reads it and stops the run.
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_first = 0;
struct sigaction g_previous[3] = {};

void OnStopSignal(int signal) {
    // A second signal ends the process with 128 plus its own number, for example 143 for a SIGTERM
    // after a SIGINT.
    if (g_first != 0) {
        RemoveLiveTemporaries();
        ::_exit(128 + signal);
    }
    g_first = signal;
    const char byte = 'S';
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
}

}  // namespace

void IgnoreBrokenPipes() {
    ::signal(SIGPIPE, SIG_IGN);
}

StopSignals::StopSignals(std::function<void()> stop) : m_stop(std::move(stop)) {
    // If the pipe cannot be made, no thread starts and no handler is installed, so the destructor
    // does nothing.
    if (::pipe2(g_pipe, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] {
        char byte = 0;
        for (;;) {
            const ssize_t n = ::read(g_pipe[0], &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            // A 'Q' from the destructor, end of file or a read error ends the thread; any other
            // byte means stop.
            if (n <= 0 || byte == 'Q')
                return;
            m_stop();
        }
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
}

StopSignals::~StopSignals() {
    if (!m_thread.joinable())
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const char byte = 'Q';
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    m_thread.join();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int StopSignals::ExitCode() const {
    return g_first != 0 ? 128 + g_first : 0;
}

int StopSignalExitCode() {
    return g_first != 0 ? 128 + g_first : 0;
}

}  // namespace dp::batch
