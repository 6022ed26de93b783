/*
 * Looks up translated texts by key and fills in their numbered placeholders. Loading merges the
 * JSON files listed under "i18n" into one tree, whose "strings" member maps a key to its texts by
 * language code and whose "default" member names the fallback language. The selected language and
 * its short form change together under languageMutex_, and a lookup copies both under that lock
 * before searching.
 */
#include "foundation/config/Texts.h"

#include <filesystem>
#include <utility>

#include "foundation/base/Log.h"
#include "foundation/base/TextConversion.h"
#include "foundation/json/Parser.h"

namespace marqo {
namespace {

using nimbjson::json;
using nimbjson::Type;

// Static, so get can return a reference to it that outlives the call.
const json& nullText() {
    static const json value;
    return value;
}

}  // namespace

Texts::Texts(std::shared_ptr<brisel::AssetManager> assets) : assets_(std::move(assets)) {
    load();
}

void Texts::load() {
    texts_ = json(Type::Object);
    for (const std::wstring& entry : assets_->list(L"i18n")) {
        std::string name = utf8FromWide(entry);
        if (std::filesystem::path(name).extension() != ".json") continue;
        logInfo("Loading i18n texts: " + quotePathForLog(name));
        try {
            std::string text = assets_->open(entry)->readAll();
            // Parsing finishes before the merge starts, so a file with a syntax error adds nothing
            // and the remaining files still load.
            texts_.merge(nimbjson::Parser(text).parse());
        } catch (const std::exception&) {
            logError("Error loading i18n texts: " + quotePathForLog(name));
        }
    }
    if (texts_.has("default") && texts_.at("default").type() == Type::String) {
        defaultLanguage_ = texts_.at("default").asString();
    } else {
        logError("Failed setting default locale.");
    }
}

// The result may refer into texts_, so it must not be kept across a load.
const json& Texts::get(const std::wstring& key) const {
    std::string utf8Key = utf8FromWide(key);
    if (!texts_.has("strings") || !texts_.at("strings").has(utf8Key)) {
        logWarning("Texts::get " + utf8Key + " not found.");
        return nullText();
    }
    const json& entry = texts_.at("strings").at(utf8Key);
    std::string language;
    std::string shortLanguage;
    {
        std::lock_guard lock(languageMutex_);
        language = language_;
        shortLanguage = shortLanguage_;
    }
    // With the language "de_AT" the order is "de_AT", "de", then the default. as_const gives the
    // three pointers one type, which the braced list needs.
    for (const std::string* code :
         {&std::as_const(language), &std::as_const(shortLanguage), &defaultLanguage_}) {
        if (entry.has(*code)) return entry.at(*code);
    }
    return nullText();
}

// A key without a usable text is returned itself. "%{0} of %{1}" with the arguments 3 and 7
// becomes "3 of 7"; placeholders without an argument stay.
std::wstring Texts::getText(const std::wstring& key, const std::vector<std::wstring>& args) const {
    if (key.empty()) return {};
    const json& value = get(key);
    if (value.type() == Type::Null) return key;
    std::wstring text = value.asWString();
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring placeholder = L"%{" + std::to_wstring(i) + L"}";
        // Searching on after each inserted argument, so text an argument brings in is never
        // taken for this placeholder.
        for (size_t pos = text.find(placeholder); pos != std::wstring::npos;
             pos = text.find(placeholder, pos + args[i].size())) {
            text.replace(pos, placeholder.size(), args[i]);
        }
    }
    return text;
}

std::string Texts::getLanguage() const {
    std::lock_guard lock(languageMutex_);
    return language_.empty() ? defaultLanguage_ : language_;
}

void Texts::setLanguage(const std::string& code) {
    std::lock_guard lock(languageMutex_);
    language_ = code;
    // "pt_BR" gives "pt"; without an underscore find returns npos and the whole code is kept.
    shortLanguage_ = code.substr(0, code.find('_'));
}

}  // namespace marqo
