/*
 * Shows a desktop notification through the freedesktop Notifications service on the session bus
 * and, when asked to wait, watches for its click. NotifyRun makes the signal matches first, sends
 * Notify, reads the notification's id from the reply, then pumps the bus until the shared Watch
 * says clicked or closed or the time runs out.
 */
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <cstring>

#include "watch/Notification.h"
#include "watch/Scheduler.h"

namespace dp {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

struct BusDeleter {
    // Flushes queued messages before closing; the bus is the first object NotifyRun declares, so
    // it goes last, after the slots and messages that belong to it.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotDeleter {
    void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};

// What the signals said about our notification.
struct Watch {
    // 0 until the Notify reply is read; the callbacks compare each signal's id with it, so signals
    // about other notifications are ignored.
    uint32_t id = 0;
    bool clicked = false;
    bool closed = false;
};

// ActionInvoked carries the notification id and the action key; only "default", the key sent with
// the report action, counts as a click.
int OnActionInvoked(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* watch = static_cast<Watch*>(data);
    uint32_t id = 0;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "us", &id, &key) >= 0 && id == watch->id && key &&
        std::strcmp(key, "default") == 0)
        watch->clicked = true;
    return 0;
}

int OnClosed(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* watch = static_cast<Watch*>(data);
    uint32_t id = 0;
    uint32_t reason = 0;
    if (sd_bus_message_read(m, "uu", &id, &reason) >= 0 && id == watch->id)
        watch->closed = true;
    return 0;
}

// sd-bus calls return a negative errno, so it is negated for strerror.
std::string ErrorText(int error) {
    return std::strerror(-error);
}

}  // namespace

OpenFile DesktopOpener() {
    return [](const std::string& path) { SystemTools()({"xdg-open", path}); };
}

NotificationOutcome NotifyRun(const RunNotification& notification,
                              std::chrono::milliseconds waitForClick, const OpenFile& open) {
    NotificationOutcome outcome;
    sd_bus* raw = nullptr;
    if (const int r = sd_bus_open_user(&raw); r < 0) {
        outcome.error = "no session bus: " + ErrorText(r);
        return outcome;
    }
    std::unique_ptr<sd_bus, BusDeleter> bus(raw);
    Watch watch;
    sd_bus_slot* slot = nullptr;
    std::unique_ptr<sd_bus_slot, SlotDeleter> actionSlot;
    std::unique_ptr<sd_bus_slot, SlotDeleter> closedSlot;
    // With no wait, no match is made and no action offered, so the loop below never runs. A failed
    // match leaves its slot empty and that signal unseen, so the wait can run to its deadline.
    const bool waits = waitForClick.count() > 0;
    if (waits) {
        // Matched before the call, so a click that comes at once is not missed.
        if (sd_bus_match_signal(bus.get(), &slot, kService, kPath, kInterface, "ActionInvoked",
                                OnActionInvoked, &watch) >= 0)
            actionSlot.reset(slot);
        if (sd_bus_match_signal(bus.get(), &slot, kService, kPath, kInterface, "NotificationClosed",
                                OnClosed, &watch) >= 0)
            closedSlot.reset(slot);
    }

    sd_bus_message* rawCall = nullptr;
    if (const int r = sd_bus_message_new_method_call(bus.get(), &rawCall, kService, kPath,
                                                     kInterface, "Notify");
        r < 0) {
        outcome.error = ErrorText(r);
        return outcome;
    }
    std::unique_ptr<sd_bus_message, MessageDeleter> call(rawCall);
    // Notify's arguments in order: application name, replaces id 0 for a new notification, icon,
    // summary and body; actions, hints and the expiry follow.
    int r = sd_bus_message_append(call.get(), "susss", "Delist Planner", 0u,
                                  "io.github.delistplanner.DelistPlanner",
                                  notification.summary.c_str(), notification.body.c_str());
    if (r >= 0) {
        // Actions come as key and label pairs, so 2 strings make one action; "default" is the key
        // for a click on the notification itself.
        r = waits ? sd_bus_message_append(call.get(), "as", 2, "default", "打开报告")
                  : sd_bus_message_append(call.get(), "as", 0);
    }
    // The desktop entry names the program; the notification stays until seen.
    if (r >= 0)
        r = sd_bus_message_append(call.get(), "a{sv}i", 1, "desktop-entry", "s",
                                  "io.github.delistplanner.DelistPlanner", 0);
    if (r < 0) {
        outcome.error = ErrorText(r);
        return outcome;
    }
    sd_bus_error error{};  // SD_BUS_ERROR_NULL, without its C compound literal
    sd_bus_message* rawReply = nullptr;
    // The timeout is in microseconds: ten seconds for the service to answer.
    r = sd_bus_call(bus.get(), call.get(), 10'000'000, &error, &rawReply);
    std::unique_ptr<sd_bus_message, MessageDeleter> reply(rawReply);
    if (r < 0) {
        outcome.error = error.message ? error.message : ErrorText(r);
        sd_bus_error_free(&error);
        return outcome;
    }
    sd_bus_message_read(reply.get(), "u", &watch.id);
    outcome.shown = true;

    const auto deadline = std::chrono::steady_clock::now() + waitForClick;
    // A positive sd_bus_process result loops again at once; only when nothing is queued does it
    // wait for the time left, in microseconds: 18 s into a 30 s wait gives 12,000,000.
    while (waits && !watch.clicked && !watch.closed) {
        const int processed = sd_bus_process(bus.get(), nullptr);
        if (processed < 0)
            break;
        if (processed > 0)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || sd_bus_wait(bus.get(), static_cast<uint64_t>(left.count())) < 0)
            break;
    }
    if (watch.clicked) {
        outcome.clicked = true;
        open(notification.reportPath);
    }
    return outcome;
}

}  // namespace dp
