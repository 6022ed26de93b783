// Arbitrary bytes as a GPX file and as a zipped GP file, read as far as the score's bytes.
// Every failure must be one of the readers' exceptions; nothing may crash, hang or allocate
// beyond the limits.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/zip/ZipExceptions.h"
#include "import/gpdoc/GPContainerReader.h"
#include "import/gpdoc/GPExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<char> bytes(data, data + size);
    gpdoc::GPContainerReader reader(bytes);
    try {
        reader.gpxScore();
    } catch (const gpdoc::GPError&) {
    }
    try {
        reader.gp7Score();
    } catch (const ziparch::ZipError&) {
    }
    return 0;
}
