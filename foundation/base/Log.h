#pragma once
// The one logging helper. Every line is one event: a prefix ("Strumvane I: ", "Strumvane W: ",
// "Strumvane E: "), the text and an end of line, written to standard output under one mutex so
// lines from different threads never interleave. An error line first calls the console hook,
// so that the console window (when one is registered) is open before the line appears.
//
// Thread safety: every function here may be called from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace marqo {

enum class LogLevel { Info, Warning, Error };

// Writes one line: "Strumvane " + 'I'/'W'/'E' + ": " + text.
void logMessage(LogLevel level, std::string_view text);

inline void logInfo(std::string_view text) {
    logMessage(LogLevel::Info, text);
}
inline void logWarning(std::string_view text) {
    logMessage(LogLevel::Warning, text);
}
inline void logError(std::string_view text) {
    logMessage(LogLevel::Error, text);
}

// Writes a line exactly as given (plus end of line) under the same mutex: for lines whose
// prefix is not the program's own, such as the engine's "Brisel ... E: " lines.
void logRawLine(std::string_view line);

// The hook an error line calls first (the debug console's open). Empty by default.
void setErrorConsoleHook(std::function<void()> hook);

// Redirects every line to `sink` instead of standard output (tests capture lines with it);
// an empty function restores standard output.
void setLogSink(std::function<void(std::string_view line)> sink);

// Logs the exception being handled as one error line: `where`, the exception's type
// (demangled) and its what() text, "where: gpdoc::FileNotFound: Unknown exception". Many of the
// program's exceptions answer what() with the same default text, so the type is what tells a
// missing file from a damaged one. Call it only inside a catch block; a thrown value that is
// not a std::exception logs its type alone, and one without type information logs
// "unknown exception".
void logCaughtException(std::string_view where);
// The text logCaughtException would log (without the prefix), for callers that log a repeated
// failure once. Call it only inside a catch block.
std::string describeCaughtException(std::string_view where);

// Quotes a path for a log line: enclosed in double quotes, with a backslash put before every
// double quote and every backslash inside it.
std::string quotePathForLog(std::string_view utf8Path);

}  // namespace marqo
