#pragma once
// nimbjson::json: the one in-memory JSON value of the program (configuration trees, texts,
// document files, chord tables, layouts).
//
// A value has a kind (Type) and holds every part side by side: the members of an object (ordered
// by byte-wise key comparison, so they are always visited and written in sorted key order), the
// text of a string, the elements of an array and one 64-bit scalar shared by the integer, the
// double and the bool. Only the part the kind selects is ever read. Copying copies the whole
// tree; there are no back links, so a subtree can be copied out, changed and stored back.
//
// Thread safety: a value is not synchronised; its owner guards it.

#include "foundation/json/JsonErrors.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace nimbjson {

class Parser;
class Writer;

// The kind of a value. The numbers are fixed.
enum class Type : std::int32_t {
    Object = 0,
    String = 1,
    Integer = 2,
    Double = 3,
    Array = 4,
    Bool = 5,
    Null = 6,
};

class json {
  public:
    using Members = std::map<std::string, json>;
    using Elements = std::vector<json>;

    // ---- Construction: each makes a value of one kind ----
    json() = default;  // null
    // An empty object, an empty array or null; zero, false or an empty string for the others.
    json(Type type);
    // Integers are kept as signed 64 bits; long and long long are both 64-bit here.
    json(int value);
    json(long value);
    json(long long value);
    json(double value);
    json(bool value);
    json(const char* text);
    json(const std::string& text);

    json(const json&) = default;
    json(json&&) noexcept = default;
    // Assignment goes through a temporary, so a value may be given one of its own children
    // (`v = v.at("k")`) without reading what the assignment frees.
    json& operator=(const json& other);
    json& operator=(json&& other) noexcept;
    ~json() = default;

    // ---- Assignment: clears members, text and elements, then sets kind and content ----
    json& operator=(int value);
    json& operator=(long value);
    json& operator=(long long value);
    json& operator=(double value);
    json& operator=(bool value);
    json& operator=(const char* text);           // the text up to its first NUL byte
    json& operator=(const std::string& text);    // the text up to its first NUL byte
    void assignString(const std::string& text);  // all bytes of the text

    // The kind: which of the parts counts.
    Type type() const noexcept { return type_; }

    // ---- Members and elements ----
    // The member named `key`, inserted as null when missing. A value of any other kind first
    // becomes an empty object.
    json& operator[](const std::string& key);

    // An existing member; std::out_of_range when missing or when this is not an object.
    json& at(const std::string& key);
    const json& at(const std::string& key) const;
    json& at(const char* key);
    const json& at(const char* key) const;
    // The key is converted from wide text to UTF-8 first.
    json& at(const std::wstring& key);
    const json& at(const std::wstring& key) const;
    json& at(const wchar_t* key);
    const json& at(const wchar_t* key) const;
    // A key path: each element (split at '/' and '\', separators skipped) is looked up in turn;
    // an empty path gives this value.
    json& at(const std::filesystem::path& keyPath);
    const json& at(const std::filesystem::path& keyPath) const;

    // An array element; std::out_of_range at or past the element count (and on any other kind).
    json& at(std::size_t index);
    const json& at(std::size_t index) const;
    json& at(int index);
    const json& at(int index) const;

    // True only when this is an object holding `key`; never throws, never inserts.
    bool has(const std::string& key) const noexcept;
    bool has(const char* key) const noexcept;

    // Appends to an array; InvalidType on any other kind.
    void push_back(const json& value);
    void push_back(json&& value);

    // Removes a member of an object; does nothing for a missing key or another kind.
    void erase(const std::string& key);

    // Members of an object, bytes of a string, elements of an array; 0 otherwise.
    std::size_t size() const noexcept;

    // The member map (in key order) and the element vector; InvalidType when the kind differs.
    Members& asObject();
    const Members& asObject() const;
    Elements& asArray();
    const Elements& asArray() const;

    // ---- Typed reads: InvalidType on any kind not accepted ----
    bool asBool() const;                     // bool
    int asInt() const;                       // integer (low 32 bits), double (truncated, saturating)
    std::int64_t asInt64() const;            // integer (all 64 bits); InvalidType on any other kind
    float asFloat() const;                   // integer, double
    double asDouble() const;                 // integer, double
    std::string asString() const;            // string, up to its first NUL byte
    const std::string& asStringRef() const;  // string, all stored bytes
    std::wstring asWString() const;          // string, decoded from UTF-8 (bad bytes become U+FFFD)

    // asString() compared with `text`; InvalidType when this is not a string.
    bool operator==(const char* text) const;

    // ---- Tree operations ----
    // Overlays the object `other` onto this object (see Json.cpp for the rules).
    void merge(const json& other);
    // Erases the top-level members whose value is null; nothing on other kinds.
    void removeNullMembers();

  private:
    friend class Parser;
    friend class Writer;

    void clearParts() noexcept;

    Type type_ = Type::Null;
    Members members_;
    std::string text_;
    Elements elements_;
    union Scalar {
        std::int64_t integer;
        double number;
        bool boolean;
    } scalar_{0};
};

}  // namespace nimbjson
