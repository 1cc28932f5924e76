/*
 * Paints the analysis's hour-of-week grid and a colour legend into row-major RGB buffers and
 * encodes them as PNG bytes; Base64 turns such bytes into text for a data: URI. Both pictures go
 * through EncodePng, which puts a filter byte before each row, deflates the rows with zlib and
 * wraps them in IHDR, IDAT and IEND chunks.
 */
#include "watch/HeatPng.h"

#include <zlib.h>

#include "analysis/HeatScale.h"

namespace dp {

namespace {

constexpr int kCellWidth = 28;
// One pixel short of kHeatCellPixels, so a 14-pixel cell plus the 1-pixel gap gives each hour row
// 15 pixels, matching the page's hour labels.
constexpr int kCellHeight = kHeatCellPixels - 1;
constexpr int kGap = 1;

void AppendBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// A PNG chunk is a 4-byte big-endian length of the data only, the 4-byte type, the data, then a
// CRC-32 over type and data together, which is why body joins them before crc32.
void AppendChunk(std::string& png, const char* type, const std::string& data) {
    AppendBigEndian(png, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    png += body;
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    AppendBigEndian(png, static_cast<uint32_t>(crc));
}

}  // namespace

std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    // Each row begins with its filter type, 0: none.
    std::string raw;
    // Each row takes width * 3 pixel bytes plus its filter byte; a 160-pixel row is 481 bytes.
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
                   static_cast<size_t>(width) * 3);
    }
    // compressBound gives the largest size deflate can produce; compress2 lowers packedSize to the
    // real length, and a failure yields an empty string instead of a broken picture.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendBigEndian(header, static_cast<uint32_t>(width));
    AppendBigEndian(header, static_cast<uint32_t>(height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

std::string HeatMapPng(const SlotAnalysis& analysis) {
    // Gaps sit between and around the cells: for a grid of 7 days, 7 * (28 + 1) + 1 = 204 pixels
    // wide.
    const int width = kGridDays * (kCellWidth + kGap) + kGap;
    const int height = kGridHours * (kCellHeight + kGap) + kGap;
    // Every pixel starts at 0xC8 in each channel; the cells are painted over it and the 1-pixel
    // gaps keep that colour as grid lines.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0xC8);
    auto fill = [&](int x0, int y0, int w, int h, Rgb colour) {
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const size_t at = (static_cast<size_t>(y) * width + x) * 3;
                rgb[at] = colour.r;
                rgb[at + 1] = colour.g;
                rgb[at + 2] = colour.b;
            }
        }
    };
    for (int column = 0; column < kGridDays; ++column) {
        for (int hour = 0; hour < kGridHours; ++hour) {
            const SlotCell& cell =
                analysis.cells[static_cast<size_t>(column)][static_cast<size_t>(hour)];
            const Rgb colour = cell.counted ? HeatColour(HeatPosition(cell.sum, analysis.maxSum))
                                            : EmptyCellColour();
            fill(kGap + column * (kCellWidth + kGap), kGap + hour * (kCellHeight + kGap),
                 kCellWidth, kCellHeight, colour);
        }
    }
    // A recommended cell: a red frame inside it, seen on every colour of the scale.
    for (const Recommendation& pick : analysis.picks) {
        // pick.column is taken to count from 1 while the painting loop's column counts from 0, so
        // column 1 frames the leftmost cell.
        const int x = kGap + (pick.column - 1) * (kCellWidth + kGap);
        const int y = kGap + pick.hour * (kCellHeight + kGap);
        const Rgb red{0xE0, 0x20, 0x20};
        fill(x, y, kCellWidth, 2, red);
        fill(x, y + kCellHeight - 2, kCellWidth, 2, red);
        fill(x, y, 2, kCellHeight, red);
        fill(x + kCellWidth - 2, y, 2, kCellHeight, red);
    }
    return EncodePng(width, height, rgb);
}

std::string HeatLegendPng() {
    constexpr int width = 160;
    constexpr int height = 12;
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int x = 0; x < width; ++x) {
        // Runs the scale from 0 at x = 0 to exactly 1 at x = 159; x = 80 gives about 0.503.
        const Rgb colour = HeatColour(static_cast<double>(x) / (width - 1));
        for (int y = 0; y < height; ++y) {
            const size_t at = (static_cast<size_t>(y) * width + x) * 3;
            rgb[at] = colour.r;
            rgb[at + 1] = colour.g;
            rgb[at + 2] = colour.b;
        }
    }
    return EncodePng(width, height, rgb);
}

std::string Base64(const std::string& bytes) {
    static const char* const alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Packs up to three bytes into 24 bits, then takes four 6-bit groups; a missing second or
        // third byte becomes '='. One byte 0x4D gives 0x4D0000, groups 19 and 16, so "TQ==".
        uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<uint8_t>(bytes[i + 2]);
        out.push_back(alphabet[(n >> 18) & 63]);
        out.push_back(alphabet[(n >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=');
        out.push_back(i + 2 < bytes.size() ? alphabet[n & 63] : '=');
    }
    return out;
}

}  // namespace dp
