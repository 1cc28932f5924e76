// The report's heat map picture: a PNG that any viewer reads (checked with
// zlib's own inflate and the chunks' CRC), one cell per hour of the week.
#include <gtest/gtest.h>
#include <zlib.h>

#include "watch/HeatPng.h"

namespace dp::tests {
namespace {

// Reads four bytes at at as an unsigned big-endian number, the byte order PNG uses for chunk
// lengths, the IHDR sizes and CRCs.
uint32_t BigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

TEST(HeatPng, APictureDecodesToItsPixels) {
    // A 2x2 RGB image: red, green, blue, then a gray of 9 in every channel.
    const std::vector<uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    const std::string png = EncodePng(2, 2, rgb);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    size_t at = 8;
    std::string idat;
    std::vector<std::string> types;
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so it takes 12 +
    // length bytes. The CRC covers type plus data, which is what body holds.
    while (at + 12 <= png.size()) {
        const uint32_t length = BigEndian(png, at);
        const std::string body = png.substr(at + 4, 4 + length);
        types.push_back(body.substr(0, 4));
        EXPECT_EQ(
            BigEndian(png, at + 8 + length),
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        if (types.back() == "IDAT")
            idat += body.substr(4);
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // Each row is one filter byte plus 2 pixels × 3 bytes, so 7 bytes, and 14 for two rows.
    std::string raw(2 * (1 + 2 * 3), '\0');
    uLongf size = static_cast<uLongf>(raw.size());
    ASSERT_EQ(
        uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                   reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
        Z_OK);
    // Both rows begin with filter byte 0 followed by the pixels unchanged.
    EXPECT_EQ(raw, std::string("\0\xff\0\0\0\xff\0\0\0\0\xff\x09\x09\x09", 14));
}

TEST(HeatPng, TheHeatMapIsSevenColumnsOfTwentyFourHours) {
    SlotAnalysis analysis;
    const std::string png = HeatMapPng(analysis);
    ASSERT_GT(png.size(), 24u);
    // Offsets 16 and 20 are IHDR's width and height, after the 8-byte signature and the chunk's
    // length and type. A default SlotAnalysis still gives 7 × 29 + 1 = 204 by 24 × 15 + 1 = 361.
    EXPECT_EQ(BigEndian(png, 16), 7u * 29 + 1);   // width
    EXPECT_EQ(BigEndian(png, 20), 24u * 15 + 1);  // height
}

TEST(HeatPng, Base64FollowsTheStandard) {
    const struct {
        std::string in, out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
    for (const auto& c : cases)
        EXPECT_EQ(Base64(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace dp::tests
