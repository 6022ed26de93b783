/*
 * Reads a plain-text material file in one pass and fills a material from it. The text is cut into
 * lines, section lines switch the reading on or off, and each line that applies goes to a loader
 * that picks a handler by its first word. Textures, uniforms and the version are written straight
 * into the material, while the shader and font atlas stay in the loader and are handed over after
 * the last line. A bad line is logged and reading goes on; a missing section ends in an exception.
 */
#include "engine/scene/Material.h"

#include <iomanip>
#include <sstream>
#include <unordered_map>

#include "engine/assets/AssetManager.h"
#include "engine/assets/Exceptions.h"
#include "engine/core/Cache.h"
#include "engine/core/EngineLog.h"
#include "engine/core/ShaderFromFile.h"
#include "engine/resources/Atlas.h"
#include "engine/resources/Texture.h"
#include "foundation/base/TextConversion.h"

namespace brisel {
namespace {

bool isBlank(char c) {
    // A carriage return counts as blank, so lines ending in "\r\n" read like those ending in "\n".
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n';
}

// The words of one line, read one after the other; past the end every word is empty.
class Words {
  public:
    // Holds a view, so the line's text must outlive this object.
    explicit Words(std::string_view line) : line_(line) {}

    std::string next() {
        while (pos_ < line_.size() && isBlank(line_[pos_])) ++pos_;
        const size_t start = pos_;
        while (pos_ < line_.size() && !isBlank(line_[pos_])) ++pos_;
        return std::string(line_.substr(start, pos_ - start));
    }

  private:
    std::string_view line_;
    size_t pos_ = 0;
};

// Numbers are read as a text stream reads them from the word: leading digits count, a word that
// is no number gives 0.
int32_t readInt(const std::string& word) {
    std::istringstream in(word);
    int32_t value = 0;
    in >> value;
    return value;
}

float readFloat(const std::string& word) {
    std::istringstream in(word);
    float value = 0;
    in >> value;
    return value;
}

// One loader serves one loadText call, so a define lasts from its line to the end of that text.
class Loader {
  public:
    Loader(Material& material, const std::shared_ptr<AssetManager>& assets)
        : material_(material), assets_(assets) {}

    // Applies one line; false when it is bad.
    bool apply(std::string_view line) {
        Words words(line);
        const std::string keyword = words.next();
        if (keyword.empty() || keyword[0] == '#') return true;
        if (keyword == "shader") return applyShader(words);
        if (keyword == "texture") return applyTexture(words);
        if (keyword == "uniform") return applyUniform(words);
        if (keyword == "version") {
            material_.version = readInt(words.next());
            return material_.version <= 2;
        }
        if (keyword == "font") return applyFont(words);
        if (keyword == "define") {
            const std::string name = words.next();
            // The value may itself name a define: after "define a x", "define b %a" stores x under
            // b.
            const std::string value = substituted(words);
            defines_[name] = value;
            return !name.empty() && !value.empty();
        }
        return false;
    }

    std::shared_ptr<Shader> shader;
    std::shared_ptr<Atlas> fontAtlas;

  private:
    // The next word, replaced whole by a define's value when it begins with "%".
    std::string substituted(Words& words) {
        // Only a leading "%" counts, and no part of a word is replaced: "dir/%a" stays as written.
        // Values were resolved when they were defined, so one lookup is enough.
        std::string word = words.next();
        if (word.empty() || word[0] != '%') return word;
        return defines_[word.substr(1)];  // an unknown name enters with the empty value
    }

    bool applyShader(Words& words) {
        // The words go into locals first because C++ does not fix the order in which call
        // arguments are evaluated, and the vertex file must be read before the fragment file.
        const std::string vertex = substituted(words);
        const std::string fragment = substituted(words);
        shader = ShaderFromFile::get(assets_, vertex, fragment, material_.contextId);
        return shader != nullptr;
    }

    bool applyTexture(Words& words) {
        // With two slots in the list, 0 to 2 pass the check below and 3 is refused.
        const int32_t slot = readInt(words.next());
        const std::string kind = words.next();
        // A slot outside the list (negative, or past its end) would be stored outside it.
        if (slot < 0 || static_cast<size_t>(slot) > material_.textures.size()) return false;
        std::shared_ptr<Atlas> atlas;
        std::shared_ptr<Texture> texture;
        if (kind == "atlas") {
            const std::string base = substituted(words);
            const std::string sprite = substituted(words);
            atlas = Atlas::load(assets_, base + ".png", base + ".meta", material_.contextId);
            if (atlas) texture = atlas->getTexture(sprite);
        } else if (kind == "single") {
            const std::string base = substituted(words);
            atlas = Atlas::loadSingle(assets_, base + ".png", material_.contextId);
            if (atlas) texture = atlas->getWholeTexture();
        } else {
            return false;
        }
        material_.textures.resize(static_cast<size_t>(slot) + 1);
        // Stored even when the texture is null: if slot 0 gets none, the list still grows to one
        // entry, and a later line for slot 1 passes the range check.
        material_.textures[static_cast<size_t>(slot)] = texture;
        return atlas && texture;
    }

    bool applyUniform(Words& words) {
        Uniform uniform;
        uniform.name = words.next();
        const std::string type = words.next();
        if (type == "float") {
            uniform.type = Uniform::kFloat;
            uniform.values[0] = readFloat(substituted(words));
        } else if (type == "int") {
            uniform.type = Uniform::kInt;
            uniform.intValue = readInt(substituted(words));
        } else if (type == "vec3" || type == "vec4") {
            const int count = type == "vec3" ? 3 : 4;
            uniform.type = type == "vec3" ? Uniform::kVec3 : Uniform::kVec4;
            // Words missing at the end read as 0, so "vec3 1" gives 1, 0, 0.
            for (int i = 0; i < count; ++i) uniform.values[i] = readFloat(words.next());
        } else if (type == "RGB" || type == "RGBA") {
            uniform.type = Uniform::kVec4;
            // Each colour integer keeps its low eight bits before scaling: 51 gives 0.2, 255 gives
            // 1, and 256 wraps to 0. The alpha of RGBA is read as a plain number and is not
            // divided.
            for (int i = 0; i < 3; ++i)
                uniform.values[i] = static_cast<float>(readInt(substituted(words)) & 0xFF) / 255.0f;
            uniform.values[3] = type == "RGB" ? 1.0f : readFloat(substituted(words));
        } else {
            return false;
        }
        material_.uniforms.push_back(std::move(uniform));
        return true;
    }

    bool applyFont(Words& words) {
        if (words.next() != "atlas") return false;
        const std::string base = substituted(words);
        fontAtlas = Atlas::load(assets_, base + ".png", base + ".meta", material_.contextId);
        return fontAtlas != nullptr;
    }

    Material& material_;
    const std::shared_ptr<AssetManager>& assets_;
    std::unordered_map<std::string, std::string> defines_;
};

}  // namespace

std::shared_ptr<Material> Material::get(const std::shared_ptr<AssetManager>& assets,
                                        const std::filesystem::path& file, const std::string& name,
                                        std::uint64_t contextId) {
    // The context and asset manager are part of the key because the shader and atlases are loaded
    // for them; the same file under another context gets its own material.
    const std::string key =
        std::to_string(contextId) + "|" + std::to_string(assets->id()) + "|f:" + file.string() + "|m:" + name;
    const std::shared_ptr<Cache>& cache = Cache::instance();
    if (auto cached = cache->getMaterial(key)) return cached;
    auto material = std::make_shared<Material>(contextId);
    material->load(assets, file, name);
    // Added only once fully loaded, so no other thread can get a half-filled material from the
    // cache.
    cache->addMaterial(key, material);
    return material;
}

Material::Material(std::uint64_t contextId_) : contextId(contextId_) {
    // The accessor captures this object's address, so in a copied material it would still read the
    // old one's members; the deleted copy operations prevent that.
    shader.bind([this]() -> const std::shared_ptr<Shader>& { return shader_; });
    fontAtlas.bind([this]() -> const std::shared_ptr<Atlas>& { return fontAtlas_; });
}

void Material::load(const std::shared_ptr<AssetManager>& assets, const std::filesystem::path& file,
                    const std::string& sectionName) {
    const std::string text = assets->open(marqo::wideFromUtf8(file.string()))->readAll();
    loadText(assets, text, file, sectionName);
}

void Material::loadText(const std::shared_ptr<AssetManager>& assets, std::string_view text,
                        const std::filesystem::path& file, const std::string& sectionName) {
    name = sectionName;
    Loader loader(*this, assets);
    // Starting from the present values lets a second load without a shader or font line keep them.
    loader.shader = shader_;
    loader.fontAtlas = fontAtlas_;
    std::string section;
    bool found = false;
    int64_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        if (!line.empty() && line[0] == '@') {
            const std::string word = Words(line.substr(1)).next();
            if (!word.empty()) section = word;
            if (section == sectionName && !word.empty()) found = true;
            continue;
        }
        // For material "b" the lines before the first "@" and those under "@b" are applied; lines
        // under "@a" are passed over, so bad ones there are not logged.
        if (!section.empty() && section != sectionName) continue;
        if (!loader.apply(line)) {
            std::ostringstream message;
            message << " E: Error loading material: " << std::quoted(file.string())
                    << " line: " << lineNumber;
            logEngineLine(message.str());
        }
    }
    shader_ = loader.shader;
    fontAtlas_ = loader.fontAtlas;
    if (!found) {
        logEngineLine(" E: Material " + sectionName + " not found in " + file.string());
        throw MaterialNotFound(sectionName);
    }
}

// Searches in line order; the returned reference points into the list and holds while that element
// stays in it.
const Uniform& Material::getUniform(const std::string& uniformName) const {
    for (const Uniform& uniform : uniforms)
        if (uniform.name == uniformName) return uniform;
    throw NotFoundException();
}

}  // namespace brisel
