#pragma once
// One command of the text command language: its names (the primary name first, then aliases),
// its help text for the listing, what it does with a line of words and the state it reports for
// that line. Commands are stateless: everything they act on lives in the application, the
// documents and the configuration. Every command class Cmd<Name> has a static NAME.
//
// Thread safety: commands are immutable; `names` and `help` build function-local statics once.
// `execute` and `state` run on the thread that hands the line to the registry, under its mutex.

#include <string>
#include <vector>

#include "app/context/CommandState.h"

namespace marqo {

class Application;

class Command {
  public:
    // The primary name (the class's NAME), then the aliases.
    virtual const std::vector<std::string>& names() const = 0;
    virtual const std::string& help() const = 0;
    // `words[0]` is the command word as typed; `app` may be null (then nothing happens).
    virtual void execute(Application* app, const std::vector<std::string>& words) const = 0;
    virtual CommandState state(Application* app, const std::vector<std::string>& words) const = 0;

  protected:
    // Made with make_shared of the concrete class, which also destroys it.
    ~Command() = default;
};

}  // namespace marqo
