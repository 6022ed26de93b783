#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/json/Json.h"
#include "foundation/json/JsonErrors.h"
#include "foundation/json/Parser.h"
#include "foundation/json/Writer.h"

// Whatever the reader accepts, the writer writes, and what the writer writes reads back to
// the same text (the writer's form is a fixed point).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    nimbjson::json value;
    try {
        value = nimbjson::Parser(text).parse();
    } catch (const nimbjson::InvalidParseToken&) {
        return 0;
    }
    const std::string written = nimbjson::Writer(value).toString(2);
    const nimbjson::json reread = nimbjson::Parser(written).parse();
    if (nimbjson::Writer(reread).toString(2) != written) std::abort();
    nimbjson::json merged(nimbjson::Type::Object);
    merged.merge(value);
    merged.merge(reread);
    return 0;
}
