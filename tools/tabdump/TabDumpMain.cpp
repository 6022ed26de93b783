// tabdump FILE...: imports each Guitar Pro file and prints the dump of the document it makes.
// A developer tool: it prints what the reference dumps beside the importer's tests hold (those
// are rewritten by running their tests with SV_UPDATE_REFS=1).

#include "foundation/base/Log.h"
#include "import/tab/TabImporter.h"
#include "tools/tabdump/TabDump.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: tabdump FILE...\n");
        return 2;
    }
    // Log lines (the importer's warnings) go to standard error so that the dump stays clean.
    marqo::setLogSink(
        [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        try {
            marqo::TabImporter importer;
            auto document = importer.importFromFile(path);
            if (!document) {
                std::fprintf(stderr, "%s: not a file the importer reads\n", argv[i]);
                status = 1;
                continue;
            }
            const std::string dump = marqo::dumpDocument(*document);
            std::fwrite(dump.data(), 1, dump.size(), stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[i], e.what());
            status = 1;
        }
    }
    return status;
}
