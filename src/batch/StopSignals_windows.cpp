#include <windows.h>

#include <atomic>

#include "batch/StopSignals.h"
#include "file/SafeFile.h"

namespace dp::batch {

namespace {

// Windows tells a console program of Ctrl+C, Ctrl+Break and the console's
// closing through a handler the system calls on a thread of its own. The
// handler sets an event; the watcher thread stops the run, as the signal pipe
// does on Linux. The exit codes are the shell's there: 130 for an
// interruption, 129 (a hang-up) for the console closing.
constexpr int kInterrupted = 2;  // SIGINT's number
constexpr int kHungUp = 1;       // SIGHUP's number
// Windows ends the process some 5 s after a close handler was called; the
// run gets most of them to write its summary and save the stopped keyword.
constexpr DWORD kCloseGraceMs = 4000;

HANDLE g_wake = nullptr;      // set on a stop and on the watcher's end
HANDLE g_finished = nullptr;  // set when the watcher is gone (the run ended)
std::atomic<int> g_first{0};
std::atomic<bool> g_quit{false};
std::atomic<int> g_inHandler{0};  // handler calls under way

class InHandler {
  public:
    InHandler() { g_inHandler.fetch_add(1); }
    ~InHandler() { g_inHandler.fetch_sub(1); }
    InHandler(const InHandler&) = delete;
    InHandler& operator=(const InHandler&) = delete;
};

void CloseEvents() {
    for (HANDLE* event : {&g_wake, &g_finished}) {
        if (*event != nullptr)
            CloseHandle(*event);
        *event = nullptr;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const InHandler inHandler;
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    const int signal = closing ? kHungUp : kInterrupted;
    int none = 0;
    if (!g_first.compare_exchange_strong(none, signal)) {
        RemoveLiveTemporaries();
        ExitProcess(static_cast<UINT>(128 + g_first.load()));
    }
    SetEvent(g_wake);
    if (closing) {
        // Returning lets Windows end the process at once: wait for the run.
        if (WaitForSingleObject(g_finished, kCloseGraceMs) != WAIT_OBJECT_0)
            RemoveLiveTemporaries();
    }
    return TRUE;
}

}  // namespace

void IgnoreBrokenPipes() {
    // Windows raises no signal for a closed pipe: the write fails instead.
}

StopSignals::StopSignals(std::function<void()> stop) : m_stop(std::move(stop)) {
    g_wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_wake == nullptr || g_finished == nullptr) {
        CloseEvents();
        return;
    }
    g_quit.store(false);
    m_thread = std::thread([this] {
        for (;;) {
            WaitForSingleObject(g_wake, INFINITE);
            if (g_quit.load())
                return;
            m_stop();
        }
    });
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    if (!m_thread.joinable())
        return;
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_quit.store(true);
    SetEvent(g_wake);
    m_thread.join();
    SetEvent(g_finished);
    // A close handler still waiting on the events keeps them: Windows ends
    // the process when it returns.
    if (g_inHandler.load() == 0)
        CloseEvents();
}

int StopSignals::ExitCode() const {
    const int signal = g_first.load();
    return signal != 0 ? 128 + signal : 0;
}

int StopSignalExitCode() {
    return g_first != 0 ? 128 + g_first : 0;
}

}  // namespace dp::batch
