/*
 * Pins down what a GPDocument holds before anything fills it, and which exception types bring a
 * text of their own to what().
 */
#include "import/gpdoc/GPDocument.h"
#include "import/gpdoc/GPExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(GPDocument, DefaultHasZeroedFourBySixteenChannelTable) {
    gpdoc::GPDocument doc;
    EXPECT_EQ(doc.portCount, 4);
    EXPECT_EQ(doc.channelCount, 16);
    ASSERT_EQ(doc.midiChannels.size(), 4u);
    for (const auto& port : doc.midiChannels) {
        ASSERT_EQ(port.size(), 16u);
        for (const auto& ch : port) {
            EXPECT_EQ(ch.instrument, 0);
            EXPECT_EQ(ch.volume, 0);
            EXPECT_EQ(ch.unused2, 0);
        }
    }
    EXPECT_EQ(doc.version, 0);
    EXPECT_FALSE(doc.tempo.has_value());
    EXPECT_TRUE(doc.measureHeaders.empty());
}

// UnsupportedFileVersion keeps the version it was given in versionText, so a caller has to read
// that field; what() returns the same fixed string as for the others. CorruptFile differs in
// handing its argument back.
TEST(GPExceptions, FormatErrorsCarryNoTextOfTheirOwn) {
    EXPECT_STREQ(gpdoc::FileNotFound().what(), "Unknown exception");
    EXPECT_STREQ(gpdoc::UnrecognizedFileFormat().what(), "Unknown exception");
    gpdoc::UnsupportedFileVersion e(u8"FICHIER GUITAR PRO v9.99");
    EXPECT_STREQ(e.what(), "Unknown exception");
    EXPECT_TRUE(e.versionText == u8"FICHIER GUITAR PRO v9.99");  // gtest here cannot print u8string
    EXPECT_STREQ(gpdoc::CorruptFile("short read").what(), "short read");
}

}  // namespace
