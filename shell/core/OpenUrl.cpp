/*
 * Lets an address through only when its scheme is http or https, then spawns xdg-open with it and
 * leaves the child process to GLib, so the caller has the process id without waiting.
 */
#include "shell/core/OpenUrl.h"

#include <glib.h>
#include <spawn.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/base/Log.h"

extern char** environ;

namespace marqo {

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b)));
           });
}

}  // namespace

bool isWebAddress(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

int openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        logWarning("Not opening " + quotePathForLog(url) + ": only http and https addresses are opened");
        return 0;
    }
    std::string program = "xdg-open";
    std::string argument = url;
    // The vector points into the two strings above, which must outlive the spawn call; the null
    // pointer ends it.
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, so strerror gets rc, not errno.
    if (rc != 0) {
        logWarning("Cannot start xdg-open: " + std::string(std::strerror(rc)));
        return 0;
    }
    // GLib collects the exit status when the opener ends (a pidfd, or its SIGCHLD handler for
    // the watched process alone) and then releases the watch.
    g_child_watch_add(
        pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return pid;
}

}  // namespace marqo
