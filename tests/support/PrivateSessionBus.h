#pragma once
// A private session bus (dbus-daemon --session) for a test's lifetime, Linux
// only: DBUS_SESSION_BUS_ADDRESS points at it until it goes, so nothing the
// test sends reaches the user's own desktop.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace dp::tests {

class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        m_pipe = ::popen(
            "dbus-daemon --session --nofork --print-address=1 --print-pid=1 "
            "--address=unix:tmpdir=/tmp 2>/dev/null",
            "r");
        char line[512];
        if (m_pipe && std::fgets(line, sizeof line, m_pipe)) {
            m_address = line;
            m_address.erase(m_address.find_last_not_of('\n') + 1);
        }
        if (m_pipe && std::fgets(line, sizeof line, m_pipe))
            m_pid = std::atoi(line);
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        m_saved = old ? old : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_address.c_str(), 1);
    }
    ~PrivateSessionBus() {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_saved.c_str(), 1);
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        if (m_pipe)
            ::pclose(m_pipe);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool Up() const { return m_pid > 0 && !m_address.empty(); }

  private:
    FILE* m_pipe = nullptr;
    std::string m_address;
    std::string m_saved;
    pid_t m_pid = 0;
};

}  // namespace dp::tests
