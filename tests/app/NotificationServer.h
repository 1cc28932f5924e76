#pragma once
// A notification server on a private session bus (dbus-daemon --session) for
// the app's tests, Linux only: it answers each Notify and never clicks or
// closes, so a run that waited for a click would wait its whole limit.
#include <systemd/sd-bus.h>

#include <atomic>
#include <thread>

#include "support/PrivateSessionBus.h"

namespace dp::tests {

class NotificationServer {
  public:
    NotificationServer() {
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", OnNotify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_METHOD("Quit", "", "", OnQuit, SD_BUS_VTABLE_UNPRIVILEGED), SD_BUS_VTABLE_END};
        m_up = m_sessionBus.Up() && sd_bus_open_user(&m_bus) >= 0 &&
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

    PrivateSessionBus m_sessionBus;  // first made, last gone
    sd_bus* m_bus = nullptr;
    sd_bus_slot* m_slot = nullptr;
    bool m_up = false;
    bool m_quit = false;  // the serving thread's own
    std::atomic<int> m_notified{0};
    std::thread m_thread;
};

}  // namespace dp::tests
