#pragma once
// The signals that stop a batch run: here SIGINT, SIGTERM and SIGHUP (Ctrl-C,
// kill, the terminal closing). The first calls `stop` on a thread of the
// watcher's own, so the run ends as a stopped run: its summary, the stopped
// keyword's collection saved. A second ends the process at once, after the
// temporaries being written are removed. SIGPIPE is ignored, so output into
// a closed pipe ends no run.
#include <functional>
#include <thread>

namespace dp::batch {

class StopSignals {
  public:
    explicit StopSignals(std::function<void()> stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The exit code of the signal that stopped the run, as a shell gives it
    // (130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP); 0 without one.
    int ExitCode() const;

  private:
    std::function<void()> m_stop;
    std::thread m_thread;
};

// The exit code of the first stop signal the process received while a
// StopSignals watched (as ExitCode), also after the watcher is gone: the
// watch runs each keyword under a watcher of its own.
int StopSignalExitCode();

// Ignores SIGPIPE for the whole process; called first thing.
void IgnoreBrokenPipes();

}  // namespace dp::batch
