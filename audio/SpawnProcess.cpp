#include "audio/SpawnProcess.h"

#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "platform/system/ChildProcess.h"

#include <stdexcept>

namespace marqo {

std::string SpawnProcess::displayCommandLine(const std::wstring& program,
                                             const std::vector<std::wstring>& arguments) {
    const auto word = [](const std::wstring& w) {
        const std::string text = utf8FromWide(w);
        if (!text.empty() && text.find_first_of(" \t\"") == std::string::npos) return text;
        std::string quoted = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        return quoted + "\"";
    };
    std::string line = word(program);
    for (const auto& a : arguments) line += " " + word(a);
    return line;
}

std::shared_ptr<SpawnProcess::Process> SpawnProcess::spawn(const std::wstring& program,
                                                           const std::vector<std::wstring>& arguments) {
    const std::string commandLine = displayCommandLine(program, arguments);
    logInfo(commandLine);
    std::vector<std::string> args;
    args.reserve(arguments.size());
    for (const auto& a : arguments) args.push_back(utf8FromWide(a));
    try {
        return std::make_shared<WinProcessImpl>(
            platform::ChildProcess::spawn(std::filesystem::path(utf8FromWide(program)), args));
    } catch (const platform::ChildProcess::SpawnError&) {
        throw std::runtime_error("Command failed:\r\n" + commandLine);
    }
}

WinProcessImpl::WinProcessImpl(std::unique_ptr<platform::ChildProcess> child) : child_(std::move(child)) {}

WinProcessImpl::~WinProcessImpl() = default;

std::string WinProcessImpl::read() {
    // NUL bytes are dropped (the text is shown in a dialog). They are not taken as the end of
    // the output: a chunk that begins with one must not stop the reader while the child still
    // writes, or the child would block on a full pipe.
    for (;;) {
        std::string chunk = child_->read(4096);
        if (chunk.empty()) return chunk;
        std::erase(chunk, '\0');
        if (!chunk.empty()) return chunk;
    }
}

bool WinProcessImpl::write(const std::string& bytes) {
    return child_->write(bytes);
}

void WinProcessImpl::closeInput() {
    child_->closeInput();
}

int WinProcessImpl::wait() {
    return child_->wait();
}

}  // namespace marqo
