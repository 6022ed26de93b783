/*
 * Stores, changes and reads one JSON value, held as a kind plus a set of parts of which the kind
 * selects one. Assignment replaces the old parts along with the kind, and takes a source that may
 * live inside this value out before dropping them. Reads check the kind first and fail in one of
 * two ways: member and element lookups throw std::out_of_range, while typed reads, push_back and
 * merge throw InvalidType. The non-const lookups run their const twin and cast the const away
 * again, which is allowed because the object they were called on is not const.
 */
#include "foundation/json/Json.h"

#include "foundation/base/TextConversion.h"
#include "foundation/json/KeyPath.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace nimbjson {
namespace {

// The messages of the standard containers' checked access, which callers may log.
[[noreturn]] void throwMissingKey() {
    throw std::out_of_range("invalid map<K, T> key");
}
[[noreturn]] void throwBadIndex() {
    throw std::out_of_range("invalid vector subscript");
}

// Cuts at the first NUL byte: the five bytes "ab\0cd" give "ab".
std::string upToFirstNul(const char* text) {
    return std::string(text, std::strlen(text));
}

}  // namespace

// The scalar keeps its zero initialiser, so Type::Integer gives 0 and Type::Bool gives false.
json::json(Type type) : type_(type) {}
json::json(int value) : type_(Type::Integer) {
    scalar_.integer = value;
}
json::json(long value) : type_(Type::Integer) {
    scalar_.integer = value;
}
json::json(long long value) : type_(Type::Integer) {
    scalar_.integer = value;
}
json::json(double value) : type_(Type::Double) {
    scalar_.number = value;
}
json::json(bool value) : type_(Type::Bool) {
    scalar_.boolean = value;
}
json::json(const char* text) : type_(Type::String), text_(text) {}
// Keeps all bytes, embedded NULs included, whereas assigning the same std::string stops at the
// first NUL.
json::json(const std::string& text) : type_(Type::String), text_(text) {}

// Leaves the kind and the scalar alone, so callers set both themselves afterwards.
void json::clearParts() noexcept {
    members_.clear();
    text_.clear();
    elements_.clear();
}

// The copy is complete before this value changes: `other` may be one of its own children, and an
// exception while copying leaves the old content in place.
json& json::operator=(const json& other) {
    json copy(other);
    return *this = std::move(copy);
}

json& json::operator=(json&& other) noexcept {
    if (this == &other) return *this;
    json taken(std::move(other));  // `other` may live inside this value: take it out first
    // Replacing members_ or elements_ destroys the old children, and `other` with them if it was
    // one; from here on only `taken` is read.
    members_ = std::move(taken.members_);
    text_ = std::move(taken.text_);
    elements_ = std::move(taken.elements_);
    type_ = taken.type_;
    scalar_ = taken.scalar_;
    return *this;
}

json& json::operator=(int value) {
    return *this = static_cast<long long>(value);
}
json& json::operator=(long value) {
    return *this = static_cast<long long>(value);
}

json& json::operator=(long long value) {
    clearParts();
    type_ = Type::Integer;
    scalar_.integer = value;
    return *this;
}

json& json::operator=(double value) {
    clearParts();
    type_ = Type::Double;
    scalar_.number = value;
    return *this;
}

json& json::operator=(bool value) {
    clearParts();
    type_ = Type::Bool;
    scalar_.boolean = value;
    return *this;
}

json& json::operator=(const char* text) {
    // Copied before clearing: the text may live in this value.
    std::string copy = upToFirstNul(text);
    clearParts();
    type_ = Type::String;
    text_ = std::move(copy);
    return *this;
}

// Passes through the C string overload, which is where the cut at the first NUL happens;
// assignString is the way to keep such bytes.
json& json::operator=(const std::string& text) {
    return *this = text.c_str();
}

void json::assignString(const std::string& text) {
    std::string copy = text;
    clearParts();
    type_ = Type::String;
    text_ = std::move(copy);
}

// The returned reference stays good while further members are added, because map nodes do not
// move. Calling this on an array or a string discards its content, so use at() or has() for a mere
// lookup.
json& json::operator[](const std::string& key) {
    if (type_ != Type::Object) {
        // Copied before clearing: the key may be this value's own text.
        std::string ownKey = key;
        clearParts();
        type_ = Type::Object;
        return members_[ownKey];
    }
    return members_[key];
}

json& json::at(const std::string& key) {
    return const_cast<json&>(std::as_const(*this).at(key));
}

// A wrong kind and a missing key raise the same exception, so a caller cannot tell them apart by
// its type.
const json& json::at(const std::string& key) const {
    if (type_ != Type::Object) throwMissingKey();
    const auto found = members_.find(key);
    if (found == members_.end()) throwMissingKey();
    return found->second;
}

json& json::at(const char* key) {
    return at(std::string(key));
}
const json& json::at(const char* key) const {
    return at(std::string(key));
}
json& json::at(const std::wstring& key) {
    return at(marqo::utf8FromWide(key));
}
const json& json::at(const std::wstring& key) const {
    return at(marqo::utf8FromWide(key));
}
json& json::at(const wchar_t* key) {
    return at(marqo::utf8FromWide(key));
}
const json& json::at(const wchar_t* key) const {
    return at(marqo::utf8FromWide(key));
}

json& json::at(const std::filesystem::path& keyPath) {
    return const_cast<json&>(std::as_const(*this).at(keyPath));
}

// Walks down one name at a time: "a/b" looks up "a" here and then "b" in the result. Each step is
// a lookup by member name, so a path cannot enter an array; "list/0" throws std::out_of_range when
// "list" is one.
const json& json::at(const std::filesystem::path& keyPath) const {
    const json* reached = this;
    for (const std::string& key : splitKeyPath(keyPath.native())) reached = &reached->at(key);
    return *reached;
}

json& json::at(std::size_t index) {
    return const_cast<json&>(std::as_const(*this).at(index));
}

const json& json::at(std::size_t index) const {
    if (type_ != Type::Array || index >= elements_.size()) throwBadIndex();
    return elements_[index];
}

json& json::at(int index) {
    return const_cast<json&>(std::as_const(*this).at(index));
}

const json& json::at(int index) const {
    // Tested before the cast, which would turn -1 into the largest std::size_t.
    if (index < 0) throwBadIndex();
    return at(static_cast<std::size_t>(index));
}

bool json::has(const std::string& key) const noexcept {
    return type_ == Type::Object && members_.find(key) != members_.end();
}

bool json::has(const char* key) const noexcept {
    return has(std::string(key));
}

// Unlike operator[], this does not convert the value: appending to a null throws, so start from
// json(Type::Array).
void json::push_back(const json& value) {
    if (type_ != Type::Array) throw InvalidType();
    elements_.push_back(value);
}

void json::push_back(json&& value) {
    if (type_ != Type::Array) throw InvalidType();
    elements_.push_back(std::move(value));
}

void json::erase(const std::string& key) {
    if (type_ == Type::Object) members_.erase(key);
}

std::size_t json::size() const noexcept {
    switch (type_) {
        case Type::Object:
            return members_.size();
        case Type::String:
            return text_.size();
        case Type::Array:
            return elements_.size();
        default:
            return 0;
    }
}

// The caller may add or remove members through the reference, but the kind stays Object even when
// the map becomes empty.
json::Members& json::asObject() {
    return const_cast<Members&>(std::as_const(*this).asObject());
}

const json::Members& json::asObject() const {
    if (type_ != Type::Object) throw InvalidType();
    return members_;
}

json::Elements& json::asArray() {
    return const_cast<Elements&>(std::as_const(*this).asArray());
}

const json::Elements& json::asArray() const {
    if (type_ != Type::Array) throw InvalidType();
    return elements_;
}

bool json::asBool() const {
    if (type_ != Type::Bool) throw InvalidType();
    return scalar_.boolean;
}

// An integer wraps while a double saturates: the integer 4294967297 gives 1, the double 1e10 gives
// 2147483647 and the double -3.7 gives -3.
int json::asInt() const {
    if (type_ == Type::Integer) {
        // The low 32 bits, as the two's complement int they form.
        return static_cast<int>(static_cast<std::uint32_t>(scalar_.integer));
    }
    if (type_ == Type::Double) {
        const double value = scalar_.number;
        // NaN fails both range comparisons below and would reach the cast, whose result is
        // undefined for NaN and for values outside int.
        if (std::isnan(value)) return 0;
        if (value >= static_cast<double>(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (value <= static_cast<double>(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return static_cast<int>(value);  // truncates toward zero
    }
    throw InvalidType();
}

float json::asFloat() const {
    return static_cast<float>(asDouble());
}

// Integers beyond 2^53 in magnitude may be rounded, since a double has 53 significant bits.
double json::asDouble() const {
    if (type_ == Type::Integer) return static_cast<double>(scalar_.integer);
    if (type_ == Type::Double) return scalar_.number;
    throw InvalidType();
}

// Even a whole double such as 3.0 is refused here, although the writer puts it out as 3 and the
// parser then reads that back as an integer.
std::int64_t json::asInt64() const {
    if (type_ != Type::Integer) throw InvalidType();
    return scalar_.integer;
}

std::string json::asString() const {
    return upToFirstNul(asStringRef().c_str());
}

const std::string& json::asStringRef() const {
    if (type_ != Type::String) throw InvalidType();
    return text_;
}

// Decodes the full stored text, without the cut at a NUL that asString makes.
std::wstring json::asWString() const {
    return marqo::wideFromUtf8(asStringRef());
}

bool json::operator==(const char* text) const {
    return asString() == text;
}

// a.merge(b): b's members overlay a's, in b's key order. A member a lacks, a member of a that is
// not an object, and a null in b are replaced by a deep copy of b's value (a null therefore
// stays behind as a null member); where a holds an object and b a non-null value, b's value is
// merged into it by the same rules (and must be an object). Arrays are replaced whole. Members
// b does not name stay. An exception midway leaves the members visited before it merged.
void json::merge(const json& other) {
    // Checked again at each level of the recursion, which is how a scalar or an array laid over an
    // object ends in InvalidType.
    if (type_ != Type::Object || other.type_ != Type::Object) throw InvalidType();
    for (const auto& [key, value] : other.members_) {
        const auto found = members_.find(key);
        if (found == members_.end()) {
            members_.emplace(key, value);
        } else if (found->second.type_ != Type::Object || value.type_ == Type::Null) {
            // With {"x": {"y": 1}} here and {"x": null} in `other`, x becomes null and y is gone.
            found->second = value;
        } else {
            // With {"x": {"y": 1}} here and {"x": {"z": 2}} in `other`, x ends up holding both y
            // and z.
            found->second.merge(value);
        }
    }
}

// Run after merge, this turns a null in the overlay into the removal of that member. Nulls inside
// nested objects stay, as the function does not recurse.
void json::removeNullMembers() {
    if (type_ != Type::Object) return;
    std::erase_if(members_, [](const auto& member) { return member.second.type_ == Type::Null; });
}

}  // namespace nimbjson
