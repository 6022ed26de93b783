#include "foundation/json/Writer.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace nimbjson {
namespace {

void appendString(std::string& out, const std::string& s) {
    out += '"';
    for (const char c : s) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out += c;
        }
    }
    out += '"';
}

void appendInteger(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// The shortest text that reads back as the same double. A whole number is written without
// point or exponent (it reads back as an integer, which every numeric read accepts) unless it
// lies beyond the 64-bit integer range, where the exponent form keeps it exact. Negative zero
// keeps a point so that its sign survives. NaN and infinities have no JSON form: null.
void appendDouble(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    if (value == 0.0 && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    char buffer[40];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    const std::string_view shortest(buffer, result.ptr - buffer);
    if (shortest.find_first_of(".eE") == std::string_view::npos && std::fabs(value) >= 9.2e18) {
        result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    }
    out.append(buffer, result.ptr);
}

}  // namespace

Writer::Writer(const json& value) : value_(value) {}

std::string Writer::toString(std::size_t step) const {
    std::string out;
    append(out, value_, 0, step);
    return out;
}

void Writer::write(std::ostream& os, const json& value, std::size_t indent, std::size_t step) {
    std::string out;
    append(out, value, indent, step);
    os.write(out.data(), static_cast<std::streamsize>(out.size()));
    os.flush();
}

void Writer::writeString(std::ostream& os, const std::string& s) {
    std::string out;
    appendString(out, s);
    os.write(out.data(), static_cast<std::streamsize>(out.size()));
}

void Writer::append(std::string& out, const json& value, std::size_t indent, std::size_t step) {
    const std::size_t inner = indent + step;
    switch (value.type_) {
        case Type::Object: {
            out += "{\n";
            bool first = true;
            for (const auto& [key, member] : value.members_) {
                if (!first) out += ",\n";
                first = false;
                out.append(inner, ' ');
                appendString(out, key);
                out += ": ";
                append(out, member, inner, step);
            }
            out += '\n';
            out.append(indent, ' ');
            out += '}';
            return;
        }
        case Type::Array: {
            out += "[\n";
            bool first = true;
            for (const json& element : value.elements_) {
                if (!first) out += ",\n";
                first = false;
                out.append(inner, ' ');
                append(out, element, inner, step);
            }
            out += '\n';
            out.append(indent, ' ');
            out += ']';
            return;
        }
        case Type::String:
            appendString(out, value.text_);
            return;
        case Type::Integer:
            appendInteger(out, value.scalar_.integer);
            return;
        case Type::Double:
            appendDouble(out, value.scalar_.number);
            return;
        case Type::Bool:
            out += value.scalar_.boolean ? "true" : "false";
            return;
        case Type::Null:
            out += "null";
            return;
    }
    out += "null";  // a kind number outside the enumeration
}

}  // namespace nimbjson
