#pragma once
// A notification server on a private session bus (dbus-daemon --session) for
// the app's tests, Linux only: it answers each Notify and never clicks or
// closes, so a run that waited for a click would wait its whole limit. The
// same fixture as tests/watch/Notification_test.cpp's, which clicks.
#include <signal.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace dp::tests {

class NotificationServer {
  public:
    NotificationServer() {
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
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Quit", "", "", OnQuit, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};
        m_up = m_pid > 0 && !m_address.empty() && sd_bus_open_user(&m_bus) >= 0 &&
               sd_bus_add_object_vtable(m_bus, &m_slot, "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", vtable, this) >= 0 &&
               sd_bus_request_name(m_bus, "org.freedesktop.Notifications", 0) >= 0;
        if (m_up)
            m_thread = std::thread([this] { Serve(); });
    }
    ~NotificationServer() {
        if (m_thread.joinable()) {
            // Told over the bus, so the serving thread wakes from its wait.
            sd_bus* client = nullptr;
            if (sd_bus_open_user(&client) >= 0)
                sd_bus_call_method(client, "org.freedesktop.Notifications",
                                   "/org/freedesktop/Notifications",
                                   "org.freedesktop.Notifications", "Quit", nullptr, nullptr, "");
            sd_bus_flush_close_unref(client);
            m_thread.join();
        }
        sd_bus_slot_unref(m_slot);
        sd_bus_flush_close_unref(m_bus);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", m_saved.c_str(), 1);
        if (m_pid > 0)
            ::kill(m_pid, SIGTERM);
        if (m_pipe)
            ::pclose(m_pipe);
    }
    NotificationServer(const NotificationServer&) = delete;
    NotificationServer& operator=(const NotificationServer&) = delete;

    bool Up() const { return m_up; }
    int Notified() const { return m_notified.load(); }

  private:
    static int OnNotify(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<NotificationServer*>(data);
        self->m_notified.fetch_add(1);
        return sd_bus_reply_method_return(m, "u", 7u);
    }
    static int OnQuit(sd_bus_message* m, void* data, sd_bus_error*) {
        static_cast<NotificationServer*>(data)->m_quit = true;
        return sd_bus_reply_method_return(m, "");
    }
    void Serve() {
        while (!m_quit) {
            const int r = sd_bus_process(m_bus, nullptr);
            if (r < 0 || (r == 0 && sd_bus_wait(m_bus, UINT64_MAX) < 0))
                break;
        }
        sd_bus_flush(m_bus);
    }

    FILE* m_pipe = nullptr;
    std::string m_address;
    std::string m_saved;
    pid_t m_pid = 0;
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    bool m_up = false;
    bool m_quit = false;  // the serving thread's own
    std::atomic<int> m_notified{0};
    std::thread m_thread;
};

}  // namespace dp::tests
