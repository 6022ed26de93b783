#pragma once
// The two bases of the command classes: ApplicationCommand for commands that work without an
// open document (always enabled), DocumentCommand for commands that need one (enabled while a
// document is open). The registry runs a command whatever its state, so a document command
// checks for the document itself and does nothing without one.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/context/Command.h"

// The members every command class declares alike, first in its body: its primary name, the
// names and help text of the listing, and what it does.
#define MARQO_COMMAND_MEMBERS                               \
  public:                                                   \
    static const std::string NAME;                          \
    const std::vector<std::string>& names() const override; \
    const std::string& help() const override;               \
    void execute(Application* app, const std::vector<std::string>& words) const override;

// Defines `names` (NAME, then the aliases given after the help text) and `help` of a command
// class, each a function-local constant made on first use.
#define MARQO_COMMAND_TEXTS(Class, helpText, ...)                                    \
    const std::vector<std::string>& Class::names() const {                           \
        static const std::vector<std::string> list{NAME __VA_OPT__(, ) __VA_ARGS__}; \
        return list;                                                                 \
    }                                                                                \
    const std::string& Class::help() const {                                         \
        static const std::string text = helpText;                                    \
        return text;                                                                 \
    }

namespace marqo {

class DocumentWrapper;

class ApplicationCommand : public Command {
  public:
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

class DocumentCommand : public Command {
  public:
    CommandState state(Application* app, const std::vector<std::string>& words) const override;
};

// Executes `line` through the application's registry; nothing without an application.
void runCommandLine(Application* app, const std::string& line);

// The current document, or empty without an application or an open document.
std::shared_ptr<DocumentWrapper> currentDocumentOrNull(Application* app);

// The folder of a chosen file as the file dialogs remember it: the path without its last
// component and without trailing separators, UTF-8.
std::string folderText(const std::filesystem::path& file);

}  // namespace marqo
