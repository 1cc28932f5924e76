// The heat map's scale: logarithmic in the sum, viridis from end to end,
// neutral for empty cells, readable text on every colour.
#include "analysis/HeatScale.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

TEST(HeatScale, PositionIsLogarithmicInTheSum) {
    EXPECT_DOUBLE_EQ(HeatPosition(0, 1000), 0.0);
    EXPECT_DOUBLE_EQ(HeatPosition(1000, 1000), 1.0);
    EXPECT_DOUBLE_EQ(HeatPosition(5000, 1000), 1.0);
    EXPECT_DOUBLE_EQ(HeatPosition(5, 0), 0.0);
    // Each factor of ten is an equal step: 9 and 99 of 999 sit at a third
    // and two thirds.
    EXPECT_NEAR(HeatPosition(9, 999), 1.0 / 3, 1e-12);
    EXPECT_NEAR(HeatPosition(99, 999), 2.0 / 3, 1e-12);
}

TEST(HeatScale, ViridisFromDarkToLightAndANeutralEmptyCell) {
    EXPECT_EQ(HeatColour(0), (Rgb{68, 1, 84}));
    EXPECT_EQ(HeatColour(1), (Rgb{253, 231, 37}));
    EXPECT_EQ(HeatColour(0.5), (Rgb{33, 145, 140}));
    EXPECT_EQ(HeatColour(-3), HeatColour(0));
    const Rgb empty = EmptyCellColour();
    EXPECT_EQ(empty.r, empty.g);  // grey: no hue that says "choose me"
    EXPECT_EQ(empty.g, empty.b);
    // Lightness rises along the scale, so it reads in grey too.
    int last = -1;
    for (int i = 0; i <= 20; ++i) {
        const Rgb c = HeatColour(i / 20.0);
        const int light = 2 * c.r + 7 * c.g + c.b;
        EXPECT_GT(light, last) << i;
        last = light;
    }
}

TEST(HeatScale, TextColourAndLegendValues) {
    EXPECT_EQ(TextColourOn(HeatColour(0)), (Rgb{255, 255, 255}));
    EXPECT_EQ(TextColourOn(HeatColour(1)), (Rgb{0, 0, 0}));
    EXPECT_EQ(TextColourOn(EmptyCellColour()), (Rgb{0, 0, 0}));
    EXPECT_EQ(HeatLegendValues(0), (std::vector<double>{0}));
    EXPECT_EQ(HeatLegendValues(1), (std::vector<double>{0, 1}));
    EXPECT_EQ(HeatLegendValues(2500), (std::vector<double>{0, 1, 10, 100, 1000, 2500}));
}

}  // namespace
}  // namespace dp::tests
