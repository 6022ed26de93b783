// Arbitrary bytes as the XML score "score.gpif". A read either gives a song or fails with the
// reader's exceptions (a missing id, a missing attribute, a score beyond the limits).

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "import/gpdoc/GPExceptions.h"
#include "import/gpdoc/GPXmlReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    try {
        gpdoc::GPXmlReader(bytes).read();
    } catch (const gpdoc::GPError&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
