#include "platform/system/KeepAwake.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "foundation/base/Log.h"

namespace platform {
namespace {

// Every bus call gives up after this long: a service that does not answer leaves the screen
// unguarded, never playback waiting.
constexpr int kBusTimeoutMs = 2000;
// How long the way out waits for the release to reach the services.
constexpr auto kShutdownWait = std::chrono::seconds(5);

constexpr const char* kApplication = "Strumvane";
constexpr const char* kReason = "Playing a song";

// The bus addresses, from the environment or the usual places. GLib's own lookup of the session
// bus may start a bus of its own (autolaunch); a missing bus here is simply one that does not
// answer.
std::optional<std::string> sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0')
        return std::string(address);
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        const std::filesystem::path socket = std::filesystem::path(runtime) / "bus";
        std::error_code error;
        if (std::filesystem::exists(socket, error)) return "unix:path=" + socket.string();
    }
    return std::nullopt;
}

std::string systemBusAddress() {
    if (const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); address != nullptr && *address != '\0')
        return address;
    return "unix:path=/var/run/dbus/system_bus_socket";
}

std::string takeMessage(GError*& error) {
    std::string message = error != nullptr ? error->message : "no answer";
    g_clear_error(&error);
    return message;
}

// A private connection to the bus at `address` (never GLib's shared one, whose end would end the
// process); empty with `problem` set when it cannot be made.
GDBusConnection* connectTo(const std::string& address, std::string& problem) {
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (connection == nullptr) problem = takeMessage(error);
    return connection;
}

void closeConnection(GDBusConnection*& connection) {
    if (connection == nullptr) return;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    connection = nullptr;
}

// What the system holds for us. Worker thread only.
class Inhibitor {
  public:
    // Inhibits the screen saver and idle sleep; the text of what failed, empty when both answered.
    std::string hold() {
        std::string problems;
        if (const std::string problem = inhibitScreenSaver(); !problem.empty())
            problems += "screen saver: " + problem;
        if (const std::string problem = inhibitSleep(); !problem.empty())
            problems += (problems.empty() ? "" : "; ") + std::string("idle sleep: ") + problem;
        return problems;
    }

    void letGo() {
        if (session_ != nullptr && cookie_) {
            GVariant* reply = g_dbus_connection_call_sync(
                session_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                "org.freedesktop.ScreenSaver", "UnInhibit", g_variant_new("(u)", *cookie_), nullptr,
                G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, nullptr, nullptr);
            if (reply != nullptr) g_variant_unref(reply);
        }
        cookie_.reset();
        // The screen saver also forgets an inhibition when its connection ends.
        closeConnection(session_);
        if (sleepLock_ >= 0) {
            ::close(sleepLock_);
            sleepLock_ = -1;
        }
    }

  private:
    std::string inhibitScreenSaver() {
        const std::optional<std::string> address = sessionBusAddress();
        if (!address) return "no session bus";
        std::string problem;
        session_ = connectTo(*address, problem);
        if (session_ == nullptr) return problem;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            session_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
            "org.freedesktop.ScreenSaver", "Inhibit", g_variant_new("(ss)", kApplication, kReason),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, nullptr, &error);
        if (reply == nullptr) {
            closeConnection(session_);
            return takeMessage(error);
        }
        guint32 cookie = 0;
        g_variant_get(reply, "(u)", &cookie);
        g_variant_unref(reply);
        cookie_ = cookie;
        return {};
    }

    std::string inhibitSleep() {
        std::string problem;
        GDBusConnection* system = connectTo(systemBusAddress(), problem);
        if (system == nullptr) return problem;
        GError* error = nullptr;
        GUnixFDList* descriptors = nullptr;
        GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
            system, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
            "Inhibit", g_variant_new("(ssss)", "idle:sleep", kApplication, kReason, "block"),
            G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs, nullptr, &descriptors,
            nullptr, &error);
        closeConnection(system);
        if (reply == nullptr) return takeMessage(error);
        gint32 index = -1;
        g_variant_get(reply, "(h)", &index);
        g_variant_unref(reply);
        // The lock lasts as long as the descriptor stays open; the list's own copies close with it.
        if (descriptors != nullptr && index >= 0 && index < g_unix_fd_list_get_length(descriptors))
            sleepLock_ = g_unix_fd_list_get(descriptors, index, &error);
        if (descriptors != nullptr) g_object_unref(descriptors);
        if (sleepLock_ < 0) return error != nullptr ? takeMessage(error) : "no lock in the answer";
        return {};
    }

    GDBusConnection* session_ = nullptr;
    std::optional<guint32> cookie_;
    int sleepLock_ = -1;
};

// The requests and what the worker last told the system. Never destroyed: the worker may still
// be finishing a call while the process exits.
struct State {
    std::mutex mutex;
    std::condition_variable changed;  // a new wish for the worker
    std::condition_variable settled;  // the worker told the system
    int requests = 0;                 // guarded by mutex
    bool held = false;                // guarded by mutex: what the system was last told
    bool busy = false;                // guarded by mutex: a call is under way
    bool workerStarted = false;       // guarded by mutex
};

State& state() {
    static State* const instance = new State;
    return *instance;
}

void runWorker() {
    State& s = state();
    Inhibitor inhibitor;
    std::string lastProblem;
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.changed.wait(lock, [&] { return (s.requests > 0) != s.held; });
        const bool want = s.requests > 0;
        s.busy = true;
        lock.unlock();
        if (want) {
            const std::string problem = inhibitor.hold();
            // One line while the same thing keeps failing, again once it changed or recovered.
            if (!problem.empty() && problem != lastProblem)
                marqo::logInfo("Keep awake: the system could not be asked to stay awake during playback (" +
                               problem + "); playback goes on");
            lastProblem = problem;
        } else {
            inhibitor.letGo();
        }
        lock.lock();
        s.held = want;
        s.busy = false;
        s.settled.notify_all();
    }
}

bool settledLocked(const State& s) {
    return !s.busy && (s.requests > 0) == s.held;
}

}  // namespace

void KeepAwake::acquire() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.requests;
    if (!s.workerStarted) {
        try {
            std::thread(runWorker).detach();
            s.workerStarted = true;
        } catch (const std::system_error&) {
            // Without a worker the request only counts; the next acquire tries again.
        }
    }
    s.changed.notify_one();
}

void KeepAwake::release() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.requests > 0) --s.requests;
    s.changed.notify_one();
}

int KeepAwake::activeRequests() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.requests;
}

bool KeepAwake::waitSettled(std::chrono::milliseconds timeout) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    if (!s.workerStarted) return true;
    return s.settled.wait_for(lock, timeout, [&] { return settledLocked(s); });
}

void KeepAwake::shutdown() {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        s.requests = 0;
        s.changed.notify_one();
    }
    waitSettled(std::chrono::duration_cast<std::chrono::milliseconds>(kShutdownWait));
}

}  // namespace platform
