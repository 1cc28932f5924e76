#pragma once
// The heat map's colours: one sequential, colour-blind-safe scale (viridis)
// over the logarithm of a cell's sum, and a neutral colour for empty cells.
#include <cstdint>
#include <vector>

namespace dp {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Where a sum lies on the scale, 0..1: log(1 + sum) / log(1 + maxSum); 0
// when maxSum is not above 0.
double HeatPosition(double sum, double maxSum);
// The scale's colour at a position 0..1 (clamped): dark violet to yellow.
Rgb HeatColour(double position);
// Cells no counted item reached.
Rgb EmptyCellColour();
// Black or white, whichever reads better on the background.
Rgb TextColourOn(Rgb background);
// Values for the legend: 0, 1, 10, 100, ... below maxSum, and maxSum itself.
std::vector<double> HeatLegendValues(double maxSum);

}  // namespace dp
