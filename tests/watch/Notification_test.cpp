// The run's desktop notification, sent to a notification server that the
// test starts on a private session bus (dbus-daemon --session): its summary,
// body and click action, and the report opened by the click.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "support/PrivateSessionBus.h"
#include "watch/Notification.h"

namespace dp::tests {
namespace {

// A notification server that takes one Notify call, answers it with id 7
// and then, when told to, clicks it.
struct Server {
    // The connection to the bus, owned here and released in the destructor.
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    // Chooses the signal sent after the reply: a click on the default action, or a close.
    bool click = true;
    // Set by Notify. It ends Serve's loop, which is why the server takes only one call.
    bool handled = false;
    std::string summary, body;
    std::vector<std::string> actions;

    // Reads the arguments in Notify's order, "susss" then the actions array; the hints and timeout
    // stay unread. It replies with id 7 and then sends the signal for that same id, so the client
    // has its id before the signal arrives.
    static int Notify(sd_bus_message* m, void* data, sd_bus_error*) {
        auto* self = static_cast<Server*>(data);
        const char *app, *icon, *summary, *body;
        uint32_t replaces;
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        self->summary = summary;
        self->body = body;
        sd_bus_message_enter_container(m, 'a', "s");
        const char* action;
        while (sd_bus_message_read(m, "s", &action) > 0)
            self->actions.push_back(action);
        sd_bus_message_exit_container(m);
        sd_bus_reply_method_return(m, "u", 7u);
        if (self->click)
            sd_bus_emit_signal(self->bus, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "ActionInvoked", "us", 7u,
                               "default");
        else
            sd_bus_emit_signal(self->bus, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "NotificationClosed", "uu", 7u, 2u);
        self->handled = true;
        return 1;
    }

    // The static vtable outlives the call. The object is registered at the standard path before
    // the well-known name is claimed. Any failing step makes Start return false.
    bool Start() {
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", Notify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END};
        return sd_bus_open_user(&bus) >= 0 &&
               sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications",
                                        "org.freedesktop.Notifications", vtable, this) >= 0 &&
               sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) >= 0;
    }
    // Serves until the one call is handled (at most 30 s of no traffic).
    void Serve() {
        while (!handled) {
            const int r = sd_bus_process(bus, nullptr);
            // A positive result means a message was handled, so the loop runs again at once. At 0
            // it waits up to 30,000,000 µs (30 s), and a timeout or error there ends serving.
            if (r < 0 || (r == 0 && sd_bus_wait(bus, 30'000'000) <= 0))
                break;
        }
        // Sends the queued reply and signal before the serving thread ends.
        sd_bus_flush(bus);
    }
    ~Server() {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }
};

class NotificationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs through the shell; a missing dbus-daemon skips the test instead of failing it.
        if (std::system("command -v dbus-daemon > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "dbus-daemon is not installed";
        // The private bus comes up before server.Start, which claims the name.
        bus = std::make_unique<PrivateSessionBus>();
        ASSERT_TRUE(bus->Up());
        ASSERT_TRUE(server.Start());
    }
    std::unique_ptr<PrivateSessionBus> bus;
    Server server;
};

TEST_F(NotificationTest, AClickOpensTheReport) {
    // The server runs on its own thread so the blocking NotifyRun gets its answer.
    std::thread serving([this] { server.Serve(); });
    std::vector<std::string> opened;
    const NotificationOutcome outcome =
        NotifyRun({"每周关注", "本周提醒：2件宝贝该换时段", "/r/report.html"},
                  std::chrono::seconds(30), [&](const std::string& p) { opened.push_back(p); });
    serving.join();
    EXPECT_TRUE(outcome.shown) << outcome.error;
    EXPECT_TRUE(outcome.clicked);
    EXPECT_EQ(server.summary, "每周关注");
    EXPECT_EQ(server.body, "本周提醒：2件宝贝该换时段");
    // Actions come as key/label pairs: the "default" key, then its label.
    EXPECT_EQ(server.actions, (std::vector<std::string>{"default", "打开报告"}));
    EXPECT_EQ(opened, std::vector<std::string>{"/r/report.html"});
}

TEST_F(NotificationTest, ANotificationClosedUnreadOpensNothing) {
    server.click = false;
    std::thread serving([this] { server.Serve(); });
    int opened = 0;
    const NotificationOutcome outcome = NotifyRun(
        {"每周关注", "x", "/r/report.html"}, std::chrono::seconds(30), [&](auto&) { ++opened; });
    serving.join();
    EXPECT_TRUE(outcome.shown) << outcome.error;
    EXPECT_FALSE(outcome.clicked);
    EXPECT_EQ(opened, 0);
}

TEST(NotificationWithoutBus, SaysWhyItWasNotShown) {
    // Keeps the old address so it can be restored after pointing the variable at a socket path
    // that does not exist.
    const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::string saved = old ? old : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    const NotificationOutcome outcome =
        NotifyRun({"s", "b", "/r"}, std::chrono::milliseconds(0), [](auto&) {});
    ::setenv("DBUS_SESSION_BUS_ADDRESS", saved.c_str(), 1);
    EXPECT_FALSE(outcome.shown);
    EXPECT_FALSE(outcome.error.empty());
}

}  // namespace
}  // namespace dp::tests
