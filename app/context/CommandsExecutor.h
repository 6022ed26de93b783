#pragma once
// The command registry: every command by its lower-cased names, the line grammar, the listing
// of the commands for an unknown word, state queries for menus and the toolbar, and the one
// change listener that refreshes menu, toolbar and window title after each line.
//
// A line is split into words at white space, without quoting: "Speed   Up 10" gives three
// words, a line ending in white space one more, empty, word ("Stop " gives "Stop" and ""). The
// first word is looked up without regard to ASCII case and the command gets all words, the
// first as typed. A line whose only word is empty (an empty or blank line) runs nothing, logs
// nothing and calls no listener: buttons without a command hand in such lines.
//
// Nothing a command or a state query throws leaves the registry: it is logged as one error line
// with the line and the error's text; a failed line calls no listener, and a failed query
// answers the default state (not enabled), logged once per distinct line.
//
// Thread safety: every operation may be called from any thread. One recursive mutex guards the
// command list, the map, the listener and the failed-query set, and is held while a command
// runs, while a state callback runs and while the listener runs, all on the calling thread. A
// command may therefore execute other lines (they nest on the same thread); a line from another
// thread waits until the running one and everything it executes has finished.

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/context/Command.h"

namespace marqo {

class CommandsExecutor {
  public:
    // Registers every name of the command; a later command with the same lower-cased name wins
    // the lookup, and both stay in the listing.
    void add(std::shared_ptr<Command> command);

    // Splits the line and executes its words.
    void execute(const std::string& line);
    // Executes the command the first word names, then calls the listener. An unknown word logs
    // "Error Invalid command: <word>" (which opens the console) and prints the listing.
    void executeTokens(const std::vector<std::string>& words);
    // Calls `callback` with the state the line's command reports; an unknown word calls nothing.
    void queryState(const std::string& line, const std::function<void(CommandState)>& callback);

    // The listener runs on the thread that executed the line or called notifyListener; the HUD
    // calls notifyListener on the rendering thread after every release of the left button, so
    // the listener may touch no window itself: it may only post its refresh to the UI thread.
    void setListener(std::function<void()> listener);
    // Calls the listener, when one is set.
    void notifyListener();

    // The words of a line, as described above; never empty.
    static std::vector<std::string> splitLine(const std::string& line);

  private:
    std::shared_ptr<Command> find(const std::string& word);
    void printListing();

    std::recursive_mutex mutex;
    // Every command once, sorted by primary name (byte order, stable).
    std::list<std::shared_ptr<Command>> commandList;
    // Every lower-cased name and alias.
    std::map<std::string, std::shared_ptr<Command>> commandMap;
    std::function<void()> listener;
    // Lines whose state query failed and was logged.
    std::set<std::string> failedQueries;
};

}  // namespace marqo
