#pragma once
// The screen saver and logind of a test's own bus: "org.freedesktop.ScreenSaver" (Inhibit hands
// out cookies, UnInhibit takes them back) and "org.freedesktop.login1" (Inhibit hands out the
// write end of a pipe as the lock; the lock is let go when every copy of it is closed). It counts
// what it was asked. The keep-awake test runs it in-process, the end-to-end test as the program
// fake_screensaver.
//
// Thread safety: the service answers on a thread of its own with its own main context; the
// counters are read from any thread under `mutex_`.

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace marqo::testing {

class FakeScreenSaver {
  public:
    // Connects to the bus at `address` and owns both names; `ready()` tells whether it did.
    explicit FakeScreenSaver(std::string address) : address_(std::move(address)) {
        thread_ = std::thread([this] { run(); });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_; });
    }
    ~FakeScreenSaver() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            if (context_ != nullptr) g_main_context_wakeup(context_);
        }
        thread_.join();
        for (int fd : lockReadEnds_) ::close(fd);
    }
    FakeScreenSaver(const FakeScreenSaver&) = delete;
    FakeScreenSaver& operator=(const FakeScreenSaver&) = delete;

    bool ready() const {
        std::lock_guard lock(mutex_);
        return ready_;
    }
    int inhibits() const {
        std::lock_guard lock(mutex_);
        return inhibits_;
    }
    int uninhibits() const {
        std::lock_guard lock(mutex_);
        return uninhibits_;
    }
    // Screen-saver cookies handed out and not taken back.
    int activeInhibits() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(cookies_.size());
    }
    int sleepLocksTaken() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(lockReadEnds_.size());
    }
    // Sleep locks some process still holds open.
    int sleepLocksHeld() const {
        std::lock_guard lock(mutex_);
        int held = 0;
        for (int fd : lockReadEnds_) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 0) == 0) ++held;  // neither data nor hang-up: a writer is open
        }
        return held;
    }
    // Waits (the timeout only bounds a failure) until `condition` holds.
    bool waitFor(const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(20));
        }
        return true;
    }

  private:
    static constexpr const char* kScreenSaverXml =
        "<node><interface name='org.freedesktop.ScreenSaver'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='u' direction='out'/></method>"
        "<method name='UnInhibit'><arg type='u' direction='in'/></method>"
        "</interface></node>";
    static constexpr const char* kLoginXml =
        "<node><interface name='org.freedesktop.login1.Manager'>"
        "<method name='Inhibit'><arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='h' direction='out'/></method>"
        "</interface></node>";

    static void onCall(GDBusConnection*, const gchar*, const gchar*, const gchar* interface,
                       const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                       gpointer self) {
        static_cast<FakeScreenSaver*>(self)->answer(interface, method, parameters, invocation);
    }

    void answer(const std::string& interface, const std::string& method, GVariant* parameters,
                GDBusMethodInvocation* invocation) {
        std::lock_guard lock(mutex_);
        if (interface == "org.freedesktop.ScreenSaver" && method == "Inhibit") {
            ++inhibits_;
            const guint32 cookie = ++nextCookie_;
            cookies_.insert(cookie);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
        } else if (interface == "org.freedesktop.ScreenSaver" && method == "UnInhibit") {
            ++uninhibits_;
            guint32 cookie = 0;
            g_variant_get(parameters, "(u)", &cookie);
            cookies_.erase(cookie);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            int ends[2];
            if (::pipe(ends) != 0) {
                g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                           "pipe");
                return;
            }
            GUnixFDList* list = g_unix_fd_list_new();
            const gint index = g_unix_fd_list_append(list, ends[1], nullptr);  // a copy
            ::close(ends[1]);
            lockReadEnds_.push_back(ends[0]);
            g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index),
                                                                    list);
            g_object_unref(list);
        }
        changed_.notify_all();
    }

    bool ownName(GDBusConnection* connection, const char* name) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", name, 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply == nullptr) return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1;  // the primary owner
    }

    bool registerObject(GDBusConnection* connection, const char* xml, const char* path) {
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
        if (node == nullptr) return false;
        static const GDBusInterfaceVTable vtable = {onCall, nullptr, nullptr, {}};
        const guint id = g_dbus_connection_register_object(connection, path, node->interfaces[0], &vtable,
                                                           this, nullptr, nullptr);
        g_dbus_node_info_unref(node);
        return id != 0;
    }

    void run() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        const bool ok = connection != nullptr &&
                        registerObject(connection, kScreenSaverXml, "/org/freedesktop/ScreenSaver") &&
                        registerObject(connection, kLoginXml, "/org/freedesktop/login1") &&
                        ownName(connection, "org.freedesktop.ScreenSaver") &&
                        ownName(connection, "org.freedesktop.login1");
        {
            std::lock_guard lock(mutex_);
            ready_ = ok;
            started_ = true;
            context_ = context;
            changed_.notify_all();
        }
        while (ok) {
            {
                std::lock_guard lock(mutex_);
                if (stopping_) break;
            }
            g_main_context_iteration(context, TRUE);
        }
        {
            std::lock_guard lock(mutex_);
            context_ = nullptr;
        }
        if (connection != nullptr) {
            g_dbus_connection_close_sync(connection, nullptr, nullptr);
            g_object_unref(connection);
        }
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::string address_;
    std::thread thread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool started_ = false;             // guarded by mutex_
    bool ready_ = false;               // guarded by mutex_
    bool stopping_ = false;            // guarded by mutex_
    GMainContext* context_ = nullptr;  // guarded by mutex_
    int inhibits_ = 0;                 // guarded by mutex_
    int uninhibits_ = 0;               // guarded by mutex_
    guint32 nextCookie_ = 0;           // guarded by mutex_
    std::set<guint32> cookies_;        // guarded by mutex_
    std::vector<int> lockReadEnds_;    // guarded by mutex_
};

}  // namespace marqo::testing
