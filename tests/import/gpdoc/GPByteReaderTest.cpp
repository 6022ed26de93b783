/*
 * Checks how raw bytes become numbers, text and counts, and that input which does not fit is
 * refused with CorruptFile. Each test builds a small buffer, puts a reader over it and makes its
 * reads in order. The text cases also compare the position left behind, because the next field is
 * read from wherever the last one stopped.
 */
#include "import/gpdoc/GPByteReader.h"
#include "import/gpdoc/GPExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Going through uint8_t keeps the bit pattern of values above 127, so 0xff becomes one byte of all
// ones whether char is signed or not.
std::vector<char> bytes(std::initializer_list<int> values) {
    std::vector<char> out;
    for (int v : values) out.push_back(static_cast<char>(static_cast<uint8_t>(v)));
    return out;
}

std::string str(const std::u8string& s) {
    return std::string(s.begin(), s.end());
}

TEST(GPByteReader, LittleEndianValues) {
    // By offset: a short at 0, an int at 2, a single byte at 6, a double at 7 (1.5 is 0x3ff8
    // followed by zeros, stored backwards) and a signed byte at 15, which ends the data.
    const auto data = bytes({0x34, 0x12, 0xfe, 0xff, 0xff, 0xff, 0x80, 0, 0, 0, 0, 0, 0, 0xf8, 0x3f, 0xff});
    gpdoc::GPByteReader in(data);
    EXPECT_EQ(in.readShort(), 0x1234);
    EXPECT_EQ(in.readInt(), -2);
    in.seek(6);
    EXPECT_EQ(in.readByte(), 0x80);
    in.seek(7);
    EXPECT_EQ(in.readDouble(), 1.5);
    EXPECT_EQ(in.readSignedByte(), -1);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_THROW(in.readByte(), gpdoc::CorruptFile);
}

TEST(GPByteReader, StringFields) {
    struct Case {
        const char* name;
        std::vector<char> data;
        int kind;  // 0 byte-size (field 4), 1 int-byte-size, 2 int-size
        std::string text;
        // A field of width 4 takes 1 + 4 = 5 bytes even for two letters, but a length of 6 takes 1
        // + 6 = 7.
        size_t consumed;
    };
    const std::vector<Case> cases = {
        {"short text in a wider field", bytes({2, 'a', 'b', 'x', 'x', 9}), 0, "ab", 5},
        {"length above the field consumes the length", bytes({6, 'a', 'b', 'c', 'd', 'e', 'f', 9}), 0,
         "abcdef", 7},
        {"text cut at the first zero", bytes({3, 'a', 0, 'c', 'x'}), 0, "a", 5},
        {"Latin-1 bytes become UTF-8", bytes({2, 0xe9, 0xff, 0, 0}), 0, "\xc3\xa9\xc3\xbf", 5},
        {"int-byte-size string", bytes({4, 0, 0, 0, 3, 'a', 'b', 'c', 9}), 1, "abc", 8},
        {"int-byte-size with length 0 still has a length byte", bytes({0, 0, 0, 0, 0, 9}), 1, "", 5},
        {"int-byte-size whose byte exceeds the int", bytes({2, 0, 0, 0, 3, 'a', 'b', 'c', 9}), 1, "abc", 8},
        {"int-size string", bytes({3, 0, 0, 0, 'a', 'b', 'c', 9}), 2, "abc", 7},
        {"int-size string cut at zero", bytes({3, 0, 0, 0, 'a', 0, 'c', 9}), 2, "a", 7},
    };
    for (const Case& c : cases) {
        gpdoc::GPByteReader in(c.data);
        const std::u8string text = c.kind == 0   ? in.readByteSizeString(4)
                                   : c.kind == 1 ? in.readIntByteSizeString()
                                                 : in.readIntSizeString();
        EXPECT_EQ(str(text), c.text) << c.name;
        EXPECT_EQ(in.position(), c.consumed) << c.name;
    }
}

TEST(GPByteReader, BadLengthsAndCountsThrow) {
    {
        const auto data = bytes({0xff, 0xff, 0xff, 0xff, 'a'});
        gpdoc::GPByteReader in(data);
        EXPECT_THROW(in.readIntSizeString(), gpdoc::CorruptFile);  // negative length
    }
    {
        const auto data = bytes({10, 0, 0, 0, 'a'});
        gpdoc::GPByteReader in(data);
        EXPECT_THROW(in.readIntSizeString(), gpdoc::CorruptFile);  // past the end
    }
    {
        const auto data = bytes({5, 'a'});
        gpdoc::GPByteReader in(data);
        EXPECT_THROW(in.readByteSizeString(0), gpdoc::CorruptFile);
    }
    {
        // Four items of 3 bytes need 12 bytes; only 8 are left after the count.
        const auto data = bytes({4, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8});
        gpdoc::GPByteReader in(data);
        EXPECT_THROW(in.readCount("items", 100, 3), gpdoc::CorruptFile);
        // Back to the count, which the call before has already read.
        in.seek(0);
        EXPECT_THROW(in.readCount("items", 3, 1), gpdoc::CorruptFile);  // above the limit
        in.seek(0);
        // Both bounds are inclusive: 4 equals the limit, and 4 items of 2 bytes need exactly the 8
        // that are left.
        EXPECT_EQ(in.readCount("items", 4, 2), 4);
    }
    {
        // The count is -2. With an item size of 0 the remaining bytes cannot be the reason for the
        // throw, so the sign must be.
        const auto data = bytes({0xfe, 0xff, 0xff, 0xff});
        gpdoc::GPByteReader in(data);
        EXPECT_THROW(in.readCount("items", 100, 0), gpdoc::CorruptFile);
    }
}

}  // namespace
