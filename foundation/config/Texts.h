#pragma once
// The localised texts of the interface: every asset file "i18n/*.json" merged into one tree of
//   {"default": "<language>", "strings": {"<text_key>": {"<language>": "<text>", ...}, ...}}
// A text is looked up in the selected language ("pl_pl"), then its short form ("pl"), then the
// default language. "%{0}", "%{1}", ... in a text are replaced by the arguments of getText.
//
// Thread safety: loading happens in the constructor, before other threads see the object; the
// tree is only read afterwards, so `get` and `getText` may be called from any thread. The
// selected language is guarded by its own mutex, since the UI thread changes it while the
// rendering thread reads texts.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/assets/AssetManager.h"
#include "foundation/json/Json.h"

namespace marqo {

class Texts {
  public:
    // Loads every "i18n/*.json"; a folder that cannot be listed leaves with the asset
    // manager's exception, a file that cannot be read or parsed is logged and skipped.
    explicit Texts(std::shared_ptr<brisel::AssetManager> assets);

    // The entry of `key` in the current language; a null value when there is none (a key
    // missing from "strings" also logs a warning).
    const nimbjson::json& get(const std::wstring& key) const;
    // The text of `key` with its placeholders filled; the key itself when there is no text.
    // Throws nimbjson::InvalidType when the entry is not a string.
    std::wstring getText(const std::wstring& key, const std::vector<std::wstring>& args = {}) const;

    // The selected language, else the default one.
    std::string getLanguage() const;
    // Selects `code` ("pl_pl"); its short form is the part before the first '_'. Unknown codes
    // are accepted: lookups simply fall back.
    void setLanguage(const std::string& code);

  private:
    void load();

    nimbjson::json texts_;
    std::shared_ptr<brisel::AssetManager> assets_;
    std::string defaultLanguage_;
    mutable std::mutex languageMutex_;
    std::string language_;
    std::string shortLanguage_;
};

}  // namespace marqo
