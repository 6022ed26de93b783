#pragma once
// A command "Record" (or another name) that writes down every line it is given (its words joined
// by blanks), and a counter of the registry's change-listener calls.

#include <memory>
#include <string>
#include <vector>

#include "app/context/AppContext.h"
#include "app/context/Command.h"

namespace marqo::testing {

class RecordingCommand : public Command {
  public:
    explicit RecordingCommand(std::string name = "Record") : list{std::move(name)} {}
    const std::vector<std::string>& names() const override { return list; }
    const std::string& help() const override {
        static const std::string text = "- Records its line.";
        return text;
    }
    void execute(Application*, const std::vector<std::string>& words) const override {
        std::string line;
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
        lines->push_back(line);
    }
    CommandState state(Application*, const std::vector<std::string>&) const override { return {}; }

    // Registers a new recording command and a listener counter with the context's registry.
    static std::shared_ptr<RecordingCommand> install(AppContext& context,
                                                     std::shared_ptr<int> listenerCalls) {
        auto command = std::make_shared<RecordingCommand>();
        context.commands->add(command);
        context.commands->setListener([listenerCalls] { ++*listenerCalls; });
        return command;
    }

    // Registers a recording command of that name (a test stand-in for a real one).
    static std::shared_ptr<RecordingCommand> installAs(AppContext& context, const std::string& name) {
        auto command = std::make_shared<RecordingCommand>(name);
        context.commands->add(command);
        return command;
    }

    std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();

  private:
    std::vector<std::string> list;
};

}  // namespace marqo::testing
