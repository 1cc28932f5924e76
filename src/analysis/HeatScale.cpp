/*
 * Turns a cell's summed payments into a colour. HeatPosition puts the sum on a 0..1 logarithmic
 * scale, and HeatColour interpolates linearly between the two neighbouring stops of the table.
 * TextColourOn chooses black or white text from the background's relative luminance, and
 * HeatLegendValues gives the sums the legend labels.
 */
#include "analysis/HeatScale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dp {

namespace {

// Viridis at eleven even steps.
constexpr std::array<Rgb, 11> kViridis = {{{68, 1, 84},
                                           {72, 36, 117},
                                           {65, 68, 135},
                                           {53, 95, 141},
                                           {42, 120, 142},
                                           {33, 145, 140},
                                           {34, 168, 132},
                                           {68, 191, 112},
                                           {122, 209, 81},
                                           {189, 223, 38},
                                           {253, 231, 37}}};

uint8_t Mix(uint8_t a, uint8_t b, double t) {
    return static_cast<uint8_t>(std::lround(a + (b - a) * t));
}

double Linear(uint8_t channel) {
    // Undoes the sRGB transfer curve, giving the linear light that the luminance weights expect.
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double HeatPosition(double sum, double maxSum) {
    if (!(maxSum > 0) || !(sum > 0))
        return 0;
    // log1p keeps a sum of 0 at 0; e.g. sum 9 with maxSum 99 gives log 10 / log 100 = 0.5.
    return std::clamp(std::log1p(sum) / std::log1p(maxSum), 0.0, 1.0);
}

Rgb HeatColour(double position) {
    const double p = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0);
    const double at = p * (kViridis.size() - 1);
    // Position 1 gives at = 10; capping i at 9 makes t = 1 and returns the last stop instead of
    // reading past the table.
    const size_t i = std::min(static_cast<size_t>(at), kViridis.size() - 2);
    const double t = at - static_cast<double>(i);
    const Rgb& a = kViridis[i];
    const Rgb& b = kViridis[i + 1];
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

Rgb EmptyCellColour() {
    return {240, 240, 240};
}

Rgb TextColourOn(Rgb background) {
    const double luminance = 0.2126 * Linear(background.r) + 0.7152 * Linear(background.g) +
                             0.0722 * Linear(background.b);
    // Contrast against white (1.05 / (L + 0.05)) and black ((L + 0.05) / 0.05)
    // are equal at L = 0.179.
    return luminance > 0.179 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
}

std::vector<double> HeatLegendValues(double maxSum) {
    std::vector<double> values{0};
    for (double v = 1; v < maxSum; v *= 10)
        values.push_back(v);
    if (maxSum > 0)
        values.push_back(maxSum);
    return values;
}

}  // namespace dp
