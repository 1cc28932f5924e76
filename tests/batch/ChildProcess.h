#pragma once
// Runs the built program as a child process with a chosen environment,
// collecting its output, so a test can wait for a line and send a signal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace dp::tests {

// What the child's standard output and error are.
enum class ChildStreams {
    Collected,   // pipes the test reads
    Closed,      // closed, as `>&- 2>&-` leaves them
    ErrNotRead,  // standard error a pipe nobody reads; output collected
    ErrFull,     // the same pipe, full before the child starts
};

class ChildProcess {
  public:
    // `unset` names environment variables the child does not get; `set`
    // adds entries ("NAME=value").
    ChildProcess(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                 const std::vector<std::string>& set = {},
                 ChildStreams streams = ChildStreams::Collected) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
            return;
        if (streams == ChildStreams::ErrFull) {
            ::fcntl(err[1], F_SETFL, O_NONBLOCK);
            const std::string block(4096, 'x');
            while (::write(err[1], block.data(), block.size()) > 0) {
            }
            ::fcntl(err[1], F_SETFL, 0);
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (streams == ChildStreams::Closed) {
            posix_spawn_file_actions_addclose(&actions, 1);
            posix_spawn_file_actions_addclose(&actions, 2);
        } else {
            posix_spawn_file_actions_adddup2(&actions, out[1], 1);
            posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            bool keep = true;
            for (const std::string& name : unset)
                keep = keep && !entry.starts_with(name + "=");
            if (keep)
                env.push_back(entry);
        }
        env.insert(env.end(), set.begin(), set.end());
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        m_out = out[0];
        m_err = err[0];
        if (streams != ChildStreams::Collected) {
            ::close(m_out);
            m_out = -1;
        }
        if (streams == ChildStreams::ErrNotRead || streams == ChildStreams::ErrFull) {
            m_unread = m_err;  // kept open, so the child's writes fill it
            m_err = -1;
        } else if (streams == ChildStreams::Closed) {
            ::close(m_err);
            m_err = -1;
        }
        if (m_pid > 0)
            m_pidFd = static_cast<int>(::syscall(SYS_pidfd_open, m_pid, 0));
    }
    ~ChildProcess() {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_out, m_err, m_unread, m_pidFd}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    void Signal(int signal) { ::kill(m_pid, signal); }
    // Stops reading the child's standard error, as `2>&1 | head -1` does:
    // its writes there fail from now on.
    void CloseErr() {
        if (m_err >= 0)
            ::close(m_err);
        m_err = -1;
    }
    // The child ended by a signal it did not handle (its code is then 128 + n).
    bool KilledBySignal() const { return m_killed; }

    // Reads output until pred() holds or the child has ended and said all;
    // false on time-out.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!pred()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count())))
                return pred();
        }
        return true;
    }
    // Waits for the exit; -1 on time-out, 128 + n for a signal n.
    int Wait(std::chrono::milliseconds timeout) {
        WaitFor([] { return false; }, timeout);
        return m_exited ? m_code : -1;
    }
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

  private:
    // False once both pipes are closed and the child is reaped.
    bool ReadSome(int timeoutMs) {
        pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        if (m_out < 0 && m_err < 0) {
            // Nothing left to read: the child's end is awaited within the
            // time given, on its process descriptor.
            pollfd ended{m_pidFd, POLLIN, 0};
            if (!m_exited && m_pidFd >= 0 && ::poll(&ended, 1, std::min(timeoutMs, 100)) == 0)
                return true;
            if (!m_exited) {
                int status = 0;
                ::waitpid(m_pid, &status, 0);
                m_exited = true;
                m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                m_killed = WIFSIGNALED(status);
            }
            return false;
        }
        if (::poll(fds, 2, std::min(timeoutMs, 100)) <= 0)
            return true;
        std::string* texts[2] = {&m_outText, &m_errText};
        int* fdsOwned[2] = {&m_out, &m_err};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                ::close(*fdsOwned[i]);
                *fdsOwned[i] = -1;
            }
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    int m_unread = -1;
    int m_pidFd = -1;
    std::string m_outText;
    std::string m_errText;
    bool m_exited = false;
    bool m_killed = false;
    int m_code = -1;
};

}  // namespace dp::tests
