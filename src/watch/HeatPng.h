#pragma once
// The heat map of an analysis as a PNG picture, for a report that must read
// offline without the window: one cell per hour of the week (the grid's 7
// columns by 24 hours), coloured as the window's grid, the recommended cells
// framed.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/SlotAnalysis.h"

namespace dp {

// An RGB picture as a PNG file's bytes (8 bits per channel, no alpha).
// `rgb` holds width * height * 3 bytes, row by row.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb);

std::string HeatMapPng(const SlotAnalysis& analysis);
// The height of one hour's row in the heat map, its gap included, so the
// page's hour labels line up with the picture's rows.
constexpr int kHeatCellPixels = 15;
// The legend: the scale's colours from no sales (left) to the week's most
// (right), as one strip.
std::string HeatLegendPng();

// RFC 4648 base64, for a data: URI.
std::string Base64(const std::string& bytes);

}  // namespace dp
