// Big-endian numbers and variable-length quantities.
#include "midifile/MidiBytes.h"

#include <gtest/gtest.h>

#include "midifile/HexText.h"

namespace keyloom {
namespace {

using test::Hex;

TEST(VariableLength, EncodesAndDecodesTheTable) {
    struct Case {
        int64_t value;
        const char* bytes;
    };
    const Case cases[] = {
        {0, "00"},           {127, "7F"},         {128, "81 00"},          {9000, "C6 28"},
        {4500, "A3 14"},     {16383, "FF 7F"},    {16384, "81 80 00"},     {2097151, "FF FF 7F"},
        {2097152, "81 80 80 00"}, {268435455, "FF FF FF 7F"},
    };
    for (const Case& c : cases) {
        auto encoded = EncodeVariableLength(c.value);
        ASSERT_TRUE(encoded) << c.value;
        EXPECT_EQ(Hex(*encoded), c.bytes) << c.value;
        // Decoding from inside a longer run of bytes gives the value and its length back.
        const std::string around = "\x01" + *encoded + "\x7F";
        auto decoded = DecodeVariableLength(around, 1);
        ASSERT_TRUE(decoded) << c.value;
        EXPECT_EQ(decoded->value, static_cast<uint32_t>(c.value));
        EXPECT_EQ(decoded->length, encoded->size());
    }
}

TEST(VariableLength, RefusesWhatFourBytesCannotCarry) {
    EXPECT_FALSE(EncodeVariableLength(268435456));  // 10000000 hex
    EXPECT_FALSE(EncodeVariableLength(-1));
    EXPECT_FALSE(EncodeVariableLength(-9000));
    // Decoding stops at the end of the bytes and after four bytes.
    EXPECT_FALSE(DecodeVariableLength(std::string("\x81\x80", 2), 0));
    EXPECT_FALSE(DecodeVariableLength(std::string("\x81\x80\x80\x80\x00", 5), 0));
    EXPECT_FALSE(DecodeVariableLength("", 0));
}

TEST(BigEndian, MostSignificantFirst) {
    EXPECT_EQ(Hex(BigEndianBytes(4500, 2)), "11 94");
    EXPECT_EQ(Hex(BigEndianBytes(6, 4)), "00 00 00 06");
    EXPECT_EQ(Hex(BigEndianBytes(0x12345678, 4)), "12 34 56 78");
    EXPECT_EQ(Hex(BigEndianBytes(0x12345678, 2)), "56 78");
}

}  // namespace
}  // namespace keyloom
