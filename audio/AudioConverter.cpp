/*
 * Runs the user's configured ffmpeg over an input file and hands the resulting file to a callback.
 * convert reads the settings and picks the output path; start claims the single running slot,
 * clears away the old output, builds the argument list, spawns the process and posts a task that
 * reads its output to the end. That task judges the result, calls the callback on success and
 * frees the slot last. The progress text is the state shared between the task and its readers, so
 * it is touched only under the mutex.
 */
#include "audio/AudioConverter.h"

#include "app/context/ApplicationBase.h"
#include "audio/SpawnProcess.h"
#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "platform/system/LocalAppDataPath.h"

#include <system_error>
#include <utility>

namespace marqo {
namespace {

// One placeholder's location as word index and offset, with the text that replaces it. The value
// is borrowed from the caller's string, so it must not outlive the call that made it.
struct Placeholder {
    size_t word = 0;
    size_t at = std::wstring::npos;  // npos: not in the template
    size_t length = 0;
    const std::wstring* value = nullptr;
};

// Where the first `placeholder` stands in the template's words.
Placeholder findFirst(const std::vector<std::wstring>& words, const std::wstring& placeholder,
                      const std::wstring& value) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (const auto at = words[i].find(placeholder); at != std::wstring::npos)
            return {i, at, placeholder.size(), &value};
    }
    return {0, std::wstring::npos, placeholder.size(), &value};
}

}  // namespace

// Works in two passes, split then replace. The template -i "${input}" -y ${output} gives four
// words, and an input path of C:\My Songs\a.wav stays whole in the second one despite its space. A
// template without a placeholder simply never receives that path, and an empty template gives no
// words.
std::vector<std::wstring> buildConverterArguments(const std::wstring& argsTemplate, const std::wstring& input,
                                                  const std::wstring& output) {
    std::vector<std::wstring> words;
    std::wstring word;
    bool inWord = false;
    bool quoted = false;
    for (wchar_t c : argsTemplate) {
        if (c == L'"') {
            // A quote only toggles the mode and does not end the word, so a"b c"d becomes the one
            // word ab cd. After an unclosed quote the rest of the template, blanks included,
            // belongs to the last word.
            quoted = !quoted;
            inWord = true;  // "" is an empty argument
        } else if (!quoted && (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it, so it is added here.
    if (inWord) words.push_back(word);
    // Placeholders are replaced after the split, so nothing inside a path is ever split or unquoted.
    // Both are found before either is replaced: a path holding "${output}" or "${input}" is never
    // searched again. In one word the later one is replaced first, so the earlier keeps its place.
    static const std::wstring inputKey = L"${input}";
    static const std::wstring outputKey = L"${output}";
    Placeholder first = findFirst(words, inputKey, input);
    Placeholder second = findFirst(words, outputKey, output);
    // Example: in "${input}|${output}" the input stands at 0 and the output at 9. Replacing the
    // input first would shift the output and make 9 a stale offset, so the two are swapped. In
    // different words the order does not matter.
    if (first.word == second.word && first.at != std::wstring::npos && second.at != std::wstring::npos &&
        first.at < second.at)
        std::swap(first, second);
    for (const Placeholder& p : {first, second}) {
        if (p.at == std::wstring::npos) continue;
        words[p.word].replace(p.at, p.length, *p.value);
    }
    return words;
}

std::shared_ptr<AudioConverter> AudioConverter::instance() {
    // The converter has to be owned by a shared_ptr, because convert and start call
    // shared_from_this.
    static const std::shared_ptr<AudioConverter> converter = std::make_shared<WinAudioConverter>();
    return converter;
}

std::string AudioConverter::getProgressText() {
    std::lock_guard lock(mutex);
    return progressText;
}

void WinAudioConverter::appendProgress(const std::string& text) {
    std::lock_guard lock(mutex);
    progressText += text;
}

bool WinAudioConverter::convert(ApplicationBase* app, const std::filesystem::path& input, Done done) {
    AppContext& context = *app->context;
    const std::string program = context.config.getString("ffmpeg/path", "");
    // Nothing is shown here: the progress text stays as it was and the caller reacts to the false
    // result.
    if (program.empty()) return false;
    const std::wstring argsTemplate = context.config.getWString("ffmpeg/args", L"");
    const std::filesystem::path folder = nimbwin::getLocalAppDataPath("Strumvane");
    if (folder.empty()) {
        {
            // The lock ends with this block, before the dialog is asked for: the mutex is not
            // recursive, so a getProgressText call made from there on this thread would deadlock.
            std::lock_guard lock(mutex);
            progressText = "There is no per-user folder to write the converted file into.";
        }
        app->showFFmpegProgress(shared_from_this());
        return false;
    }
    auto self = shared_from_this();
    // start calls the last argument only before it returns and never hands it to the posted task,
    // so the raw app pointer captured here is not used later.
    return start(context, program, argsTemplate, input, folder / "converted.mp3", std::move(done),
                 [app, self] { app->showFFmpegProgress(self); });
}

// True means the process was spawned and its reader task posted, not that the conversion
// succeeded; that is known only when the task ends.
bool WinAudioConverter::start(AppContext& context, const std::string& program,
                              const std::wstring& argsTemplate, const std::filesystem::path& input,
                              const std::filesystem::path& output, Done done,
                              const std::function<void()>& showProgress) {
    bool expected = false;
    // Test and claim are one atomic step, so of two simultaneous calls only one gets past this
    // point. From here on the slot has to be given back, by the catch block below or by the task.
    if (!running.compare_exchange_strong(expected, true)) {
        // Both would write the same output file; the running one goes on undisturbed.
        logWarning("An audio conversion is already running; the new one was refused.");
        appendProgress("\nAnother conversion was asked for while this one runs; it was refused.\n");
        showProgress();
        return false;
    }
    try {
        // A result left by an earlier conversion must never pass for this one's.
        std::error_code ignored;
        // The error code is dropped because the check below decides: a missing file is fine, while
        // one that could not be deleted still exists and ends the attempt.
        std::filesystem::remove(output, ignored);
        if (std::filesystem::exists(output))
            throw std::runtime_error("Cannot remove the old " + output.string());

        const auto arguments = buildConverterArguments(argsTemplate, wideFromUtf8(input.string()),
                                                       wideFromUtf8(output.string()));
        auto process = SpawnProcess::spawn(wideFromUtf8(program), arguments);
        // ffmpeg never waits for an answer on its console: its input ends at once.
        process->closeInput();
        auto self = std::static_pointer_cast<WinAudioConverter>(shared_from_this());
        {
            std::lock_guard lock(mutex);
            // Cleared before the task is posted, otherwise the first output of the new process
            // could be wiped.
            progressText.clear();
        }
        context.scheduler.post(
            [self, process, done = std::move(done), output] {
                // An empty chunk marks the end of the output, so the exit status is asked for only
                // once everything has been read.
                for (std::string chunk = process->read(); !chunk.empty(); chunk = process->read())
                    self->appendProgress(chunk);
                const int status = process->wait();
                std::error_code error;
                const auto size = std::filesystem::file_size(output, error);
                // On an error file_size returns the largest possible value, which would pass the
                // size test alone; hence the separate check of the error code.
                const bool ok = status == 0 && !error && size > 0;
                if (!ok) {
                    self->appendProgress(status != 0 ? "\nConversion failed: ffmpeg ended with status " +
                                                           std::to_string(status) + ".\n"
                                                     : "\nConversion failed: ffmpeg wrote no output file.\n");
                }
                // The result is handed on before another conversion may start and remove it.
                struct Finished {
                    WinAudioConverter& converter;
                    // As a destructor this also runs when the callback throws, so the slot does
                    // not stay taken.
                    ~Finished() { converter.running = false; }
                } finished{*self};
                if (ok && done) done(output);
            },
            0);
        showProgress();
        return true;
    } catch (const std::exception& e) {
        running = false;
        {
            std::lock_guard lock(mutex);
            progressText = e.what();
        }
        showProgress();
        return false;
    }
}

}  // namespace marqo
