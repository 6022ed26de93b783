// Titles and artists of any length through the library: the folder scan and the recent
// documents of the configuration hand the entry at most the shown-text limit (cut at a
// character boundary), and building the document buttons keeps the process's memory bounded.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/scene/Node.h"
#include "foundation/base/Limits.h"
#include "foundation/base/TextConversion.h"
#include "library/DocLibraryButton.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryDatabaseEntry.h"
#include "library/LibraryView.h"
#include "tests/library/LibraryTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/app/TestApplication.h"

namespace marqo {
namespace {

using namespace librarytest;

constexpr size_t kLimit = limits::kShownTextMaxChars;
// Growth of the process's peak allowed for one document (its index read, the entry and its
// button): a text at the limit costs a few MiB; without the bounds a 256 KiB title alone takes
// gigabytes.
// ThreadSanitizer keeps shadow memory for every byte the test touches, several times its size.
#if defined(__SANITIZE_THREAD__)
constexpr uint64_t kMaxGrowthBytes = 96u << 23;
#else
constexpr uint64_t kMaxGrowthBytes = 96u << 20;
#endif

// `n` characters of two bytes each ("ä"), so that a cut inside a character would show.
std::string twoByteText(size_t n) {
    std::string text;
    text.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) text += "\xC3\xA4";
    return text;
}

// Glyph nodes below a text node: its container holds one child per character shown.
size_t glyphsBelow(const std::shared_ptr<brisel::Node>& node) {
    size_t n = 0;
    if (!node) return n;
    for (const auto& container : node->getChildren()) n += container->getChildren().size();
    return n;
}

TEST(LibraryLongText, TitlesAndArtistsOfAnyLengthAreCutWhereReadAndBuildBoundedButtons) {
    testing::LogCapture log;
    struct Case {
        size_t chars;
        bool fromConfiguration;  // a recent document's stored values instead of the file's index
    };
    // Ascending, so that without the bounds the test fails at the first large text rather than
    // taking the machine's memory at the last one.
    const Case cases[] = {{10, false},
                          {kLimit, false},
                          {kLimit + 1, false},
                          {64 * 1024, false},
                          {256 * 1024, false},
                          {1024 * 1024, false},
                          {4 * 1024 * 1024, false},
                          {256 * 1024, true},
                          {4 * 1024 * 1024, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chars) +
                     (c.fromConfiguration ? " from the configuration" : " from the index"));
        ++n;
        char uuid[40];
        std::snprintf(uuid, sizeof uuid, "%08d-3333-4333-8333-333333333333", n);
        const std::string title = twoByteText(c.chars);
        const std::string artist(c.chars, 'b');

        TempDir dir;
        const fs::path lib = dir / "lib";
        std::string config;
        if (c.fromConfiguration) {
            // The file's index names no title: the configuration's stays.
            writeIndexOnly(lib / "song.svd", R"({"uuid": ")" + std::string(uuid) + R"("})");
            config = R"({"recentDocs": [")" + std::string(uuid) + R"("], "documents": {")" + uuid +
                     R"(": {"file": ")" + (lib / "song.svd").string() + R"(", "title": ")" + title +
                     R"(", "artist": ")" + artist + R"("}}})";
        } else {
            writeIndexOnly(lib / "song.svd", R"({"uuid": ")" + std::string(uuid) + R"(", "title": ")" +
                                                 title + R"(", "artist": ")" + artist + R"("})");
            config = R"({"LibraryFolder": ")" + lib.string() + R"("})";
        }
        testing::TestApplication::Options options;
        options.userConfig = config;
        testing::TestApplication app(options);
        std::shared_ptr<LibraryView> view = app.getLibraryView();
        app.pumpOnce();
        view->relayoutTo(Rect{0, 0, 1280, 800});

        testing::resetPeakResident();
        const uint64_t before = testing::residentBytes();
        view->getDatabase()->update(app.context);
        std::shared_ptr<LibraryDatabaseEntry> entry;
        view->getDatabase()->forEachEntry([&](const auto& e) { entry = e; });
        ASSERT_TRUE(entry);
        const LibraryDatabaseEntry::Info info = entry->getInfo();
        const size_t shown = std::min(c.chars, kLimit);
        // Compared whole but reported by length: the texts run to megabytes.
        EXPECT_EQ(info.title.size(), shown * 2);
        EXPECT_TRUE(info.title == twoByteText(shown));
        EXPECT_EQ(info.artist.size(), shown);
        EXPECT_TRUE(info.artist == std::string(shown, 'b'));

        app.pumpOnce();
        view->update();
        app.pumpOnce();
        view->update();
        ASSERT_EQ(view->getDocButtons().size(), 1u);
        const auto& button = view->getDocButtons()[0];
        EXPECT_TRUE(button->getName() == info.title);
        EXPECT_GT(glyphsBelow(button->getNameNode()), 0u);
        // Squeezed into the room right of the cover, no more than a few hundred characters show.
        EXPECT_LT(glyphsBelow(button->getNameNode()), 400u);
        const uint64_t peak = testing::peakResidentBytes();
        ASSERT_LT(peak - std::min(peak, before), kMaxGrowthBytes) << "peak growth in bytes";
    }
}

}  // namespace
}  // namespace marqo
