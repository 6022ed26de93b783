#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/playorder/RepeatExpander.h"
#include "import/gpdoc/GPBinaryReader.h"
#include "import/gpdoc/GPExceptions.h"

// Any input either reads or ends in a gpdoc error; anything else (a crash, a sanitizer report,
// another exception) is a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(reinterpret_cast<const char*>(data),
                                  reinterpret_cast<const char*>(data) + size);
    try {
        gpdoc::GPBinaryReader reader(bytes);
        auto doc = reader.read();
        marqo::RepeatExpander expander(doc);
        expander.buildPlayOrder();
    } catch (const gpdoc::GPError&) {
    } catch (const marqo::PlayOrderTooLong&) {
    }
    return 0;
}
