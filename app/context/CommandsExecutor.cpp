/*
 * Turns a line of text into words, looks the first one up by its lower-cased form and runs the
 * command found, or answers a state query for it. Execution and queries take the same recursive
 * mutex, which lets a running command execute further lines and lets notifyListener lock again on
 * the same thread. Commands receive whatever globalApplication returns at that moment, which may
 * be null. The private helpers take no lock and rely on their callers holding it.
 */
#include "app/context/CommandsExecutor.h"

#include "app/context/GlobalApplication.h"
#include "foundation/base/Log.h"

namespace marqo {
namespace {

// Compares plain characters, so the result depends on no locale and bytes of UTF-8 sequences,
// negative where char is signed, are simply no white space.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Changes only the bytes A to Z; multi-byte UTF-8 characters pass through unaltered.
std::string lowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Rebuilds a line for the log with single spaces: the words of "Speed   Up 10" come out as "Speed
// Up 10".
std::string joinWords(const std::vector<std::string>& words) {
    std::string line;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) line += ' ';
        line += words[i];
    }
    return line;
}

bool isEmptyLine(const std::vector<std::string>& words) {
    return words.empty() || (words.size() == 1 && words[0].empty());
}

}  // namespace

std::vector<std::string> CommandsExecutor::splitLine(const std::string& line) {
    // As formatted stream input reads words until the stream ends: a failed read at the end
    // (only white space left) still adds its empty word.
    std::vector<std::string> words;
    size_t pos = 0;
    const size_t end = line.size();
    while (true) {
        while (pos < end && isSpace(line[pos])) ++pos;
        // Reached for an empty line or after trailing white space: "Stop " leaves pos at 5, the
        // end, and adds "".
        if (pos == end) {
            words.emplace_back();
            break;
        }
        const size_t begin = pos;
        while (pos < end && !isSpace(line[pos])) ++pos;
        words.emplace_back(line, begin, pos - begin);
        // Leaves before the next round, which would otherwise add an empty word: "Stop" gives one
        // word only.
        if (pos == end) break;
    }
    return words;
}

void CommandsExecutor::add(std::shared_ptr<Command> command) {
    std::lock_guard lock(mutex);
    // Each name is stored in lower case to match find, and assignment replaces an earlier owner of
    // the name. The pointer is moved into the list only after this loop has used it.
    for (const std::string& name : command->names()) commandMap[lowerAscii(name)] = command;
    commandList.push_back(std::move(command));
    if (commandList.size() > 1) {
        // std::list::sort is stable.
        commandList.sort([](const std::shared_ptr<Command>& a, const std::shared_ptr<Command>& b) {
            // Needs at least one name per command, as front() of an empty vector is undefined.
            return a->names().front() < b->names().front();
        });
    }
}

std::shared_ptr<Command> CommandsExecutor::find(const std::string& word) {
    auto it = commandMap.find(lowerAscii(word));
    return it == commandMap.end() ? nullptr : it->second;
}

void CommandsExecutor::execute(const std::string& line) {
    executeTokens(splitLine(line));
}

void CommandsExecutor::executeTokens(const std::vector<std::string>& words) {
    if (isEmptyLine(words)) return;
    std::lock_guard lock(mutex);
    if (auto command = find(words[0])) {
        try {
            command->execute(globalApplication(), words);
        } catch (...) {
            // The return skips the listener. An unknown word does not take this path, so it still
            // notifies after the listing.
            logCaughtException("Command \"" + joinWords(words) + "\"");
            return;
        }
    } else {
        logError("Error Invalid command: " + words[0]);
        printListing();
    }
    notifyListener();
}

void CommandsExecutor::printListing() {
    logRawLine("Available commands:");
    for (const auto& command : commandList) {
        for (const std::string& name : command->names()) logRawLine(name + " " + command->help());
    }
}

void CommandsExecutor::queryState(const std::string& line,
                                  const std::function<void(CommandState)>& callback) {
    const std::vector<std::string> words = splitLine(line);
    std::lock_guard lock(mutex);
    // Indexing is valid because splitLine always returns at least one word; a blank line looks up
    // "" here.
    auto command = find(words[0]);
    if (!command) return;
    CommandState state;
    try {
        state = command->state(globalApplication(), words);
    } catch (...) {
        // insert reports true only for a line not yet in the set, so a menu that keeps polling a
        // failing line logs it once.
        if (failedQueries.insert(line).second) {
            logCaughtException("State of \"" + line + "\"");
        }
        state = CommandState{};
    }
    // Called outside the try block, so an exception thrown by the callback itself passes to the
    // caller.
    callback(state);
}

void CommandsExecutor::setListener(std::function<void()> newListener) {
    std::lock_guard lock(mutex);
    listener = std::move(newListener);
}

void CommandsExecutor::notifyListener() {
    std::lock_guard lock(mutex);
    if (!listener) return;
    try {
        listener();
    } catch (...) {
        logCaughtException("Command listener");
    }
}

}  // namespace marqo
