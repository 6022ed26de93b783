// The hostile ".svd" seeds of the fuzz target (fuzz/seeds/fuzz_svd_load, one per class of hostile
// document) replayed through the loader and the library's index read: each either loads or fails
// with a std::exception, a title is handed on bounded, and no entry name makes the loader touch a
// file outside its own folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "document/storage/DocumentLoader.h"
#include "foundation/base/Limits.h"
#include "foundation/json/Json.h"
#include "tests/document/storage/StorageTestSupport.h"
#include "tests/support/LogCapture.h"

namespace marqo {
namespace {

namespace fs = std::filesystem;
using namespace storagetest;

TEST(HostileSeeds, EverySeedLoadsOrFailsWithAnExceptionAndStaysInsideItsFolder) {
    testing::LogCapture log;
    const fs::path seeds = fs::path(SV_SOURCE_DIR) / "fuzz/seeds/fuzz_svd_load";
    size_t count = 0;
    for (const fs::directory_entry& seed : fs::directory_iterator(seeds)) {
        SCOPED_TRACE(seed.path().filename().string());
        ++count;
        TempDir dir;
        const fs::path inner = dir / "in/deeper";
        fs::create_directories(inner);
        const fs::path file = inner / "doc.svd";
        fs::copy_file(seed.path(), file);
        auto config = makeConfig(dir);
        InProgressState progress;
        DocumentLoader loader;
        try {
            const std::shared_ptr<Document> document = loader.load(*config, progress, file);
            ASSERT_TRUE(document);
            EXPECT_LE(document->getDocInfo().title.size(), limits::kShownTextMaxChars * 4);
        } catch (const std::exception&) {
        }
        try {
            nimbjson::json index;
            (void)DocumentLoader::readIndexAndCover(file, index, DocumentLoader::CoverCheck::TypeOnly);
        } catch (const std::exception&) {
        }
        // Names such as "../doc.json" or "/tmp/tab.gp5" are entry names, never paths.
        for (const fs::path& outside : {fs::path(dir / "in/doc.json"), dir / "doc.json", dir / "etc/passwd"})
            EXPECT_FALSE(fs::exists(outside)) << outside;
        EXPECT_EQ(std::distance(fs::directory_iterator(inner), fs::directory_iterator()), 1);
    }
    EXPECT_GE(count, 30u);
}

}  // namespace
}  // namespace marqo
