/*
 * Composes log lines and passes each to one writer, which picks between the sink and standard
 * output. The entry points share a single state object, whose hook and sink are read and replaced
 * only under its mutex. Exception texts are built before that mutex is taken and then travel the
 * same path as any error line.
 */
#include "foundation/base/Log.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

namespace marqo {
namespace {

struct LogState {
    std::mutex mutex;
    std::function<void()> consoleHook;
    std::function<void(std::string_view)> sink;
};

LogState& state() {
    // Built on the first call, so code that logs during static initialisation finds it ready.
    static LogState s;
    return s;
}

// The caller must hold s.mutex. The sink runs under it too, and the mutex is not recursive, so a
// sink must not log or replace the hook or sink.
void writeLocked(LogState& s, std::string_view line) {
    if (s.sink) {
        s.sink(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The demangled name of the exception being handled, or empty when the runtime does not know it.
std::string currentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return {};
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

}  // namespace

void logMessage(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::function<void()> hook;
    {
        std::lock_guard lock(s.mutex);
        // Copied under the lock, so another thread may replace the hook while this copy runs.
        if (level == LogLevel::Error) hook = s.consoleHook;
    }
    // The hook runs outside the log mutex: opening the console may itself log.
    if (hook) hook();

    std::string line = "Strumvane ";
    line += level == LogLevel::Info ? 'I' : level == LogLevel::Warning ? 'W' : 'E';
    line += ": ";
    line += text;
    std::lock_guard lock(s.mutex);
    writeLocked(s, line);
}

void logRawLine(std::string_view line) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    writeLocked(s, line);
}

void setErrorConsoleHook(std::function<void()> hook) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.consoleHook = std::move(hook);
}

void setLogSink(std::function<void(std::string_view line)> sink) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.sink = std::move(sink);
}

std::string describeCaughtException(std::string_view where) {
    std::string text(where);
    text += ": ";
    const std::string type = currentExceptionTypeName();
    const std::exception_ptr current = std::current_exception();
    if (!current || type.empty()) return text + "unknown exception";
    text += type;
    try {
        // An exception_ptr gives no access to its object, so it is thrown again here just to reach
        // what(). Both handlers end inside this function and the text comes back either way.
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (...) {
        // Not a std::exception: its type is all there is to say.
    }
    return text;
}

void logCaughtException(std::string_view where) {
    logError(describeCaughtException(where));
}

std::string quotePathForLog(std::string_view utf8Path) {
    std::string out = "\"";
    for (char c : utf8Path) {
        // Going byte by byte cannot split a character: in UTF-8 every byte of a multi-byte
        // sequence is 0x80 or above, so none equals a quote or a backslash.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace marqo
