/*
 * Checks the helpers that turn numbers into text and text into numbers. These include full-width
 * folding and lenient decimal parsing. They also cover integer parsing that saturates at the int64
 * limits, "%.13g" formatting with three-digit exponents, a tolerance comparison, and whole-number
 * texts for payments. TextToNumber folds full-width forms, then reads the longest decimal prefix,
 * giving 0 when there is none. A random sweep checks NumberToText against printf.
 */
#include "text/Number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

TEST(NumberFold, FullWidthForms) {
    EXPECT_EQ(FoldFullWidth("１２３"), "123");
    // The full-width tilde and the full-width macron both fold to the ASCII '~'.
    EXPECT_EQ(FoldFullWidth("ＡＢｚ！～￣"), "ABz!~~");  // the tilde and the macron
    EXPECT_EQ(FoldFullWidth("　"), " ");
    EXPECT_EQ(FoldFullWidth("￥"), "$");
    EXPECT_EQ(FoldFullWidth("☆★"), "**");
    EXPECT_EQ(FoldFullWidth("中文12"), "中文12");
    // Bytes that are no character stay as they are; the full-width digit after them folds.
    EXPECT_EQ(FoldFullWidth("\xB0\xA3１"),
              "\xB0\xA3"
              "1");
}

TEST(NumberText, ToNumberCases) {
    struct Case {
        std::string text;
        double expected;
    };
    const Case cases[] = {
        {"12人", 12},        {"１２", 12},     {"1,234", 1},    {"", 0},      {"abc", 0},
        {"  -3.5e2x", -350}, {"\t\n+.5", 0.5}, {"5.", 5},       {"1e", 1},    {"1e+", 1},
        {"2E-2", 0.02},      {"-", 0},         {".", 0},        {"0x10", 0},  // decimal only
        {"inf", 0},          {"nan", 0},       {"１．５", 1.5}, {"－３", -3}, {"　12", 12},
        {"￥12", 0},  // the full-width yen folds to "$"
        {"007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(TextToNumber(c.text), c.expected) << c.text;
    }
    // Overflow gives plus or minus infinity and underflow gives 0. A zero mantissa stays 0 even
    // under a huge exponent.
    EXPECT_EQ(TextToNumber("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToNumber("1e-400"), 0.0);
    EXPECT_EQ(TextToNumber("0.000e999999999999999999"), 0.0);
}

TEST(NumberText, ToNumberAgreesWithStrtodOnDecimalTexts) {
    const char* texts[] = {"3.14159265358979",
                           "-0.000123",
                           "1234567890123456789",
                           "  42abc",
                           "9.999999999999999e22",
                           "1.7976931348623157e308",
                           "4.9e-324",
                           "+17.25e+3",
                           "123.456.789"};
    for (const char* text : texts) {
        // These checks compare for exact equality, so rounding must match strtod, including the
        // largest double and the smallest subnormal. "123.456.789" stops at the second dot.
        EXPECT_EQ(TextToNumber(text), std::strtod(text, nullptr)) << text;
    }
}

TEST(NumberText, ToInteger) {
    // Fractions are cut toward zero (12.7 gives 12, -12.7 gives -12), and no exponent is read
    // ("1e5" gives 1). Values past int64 saturate at its limits.
    EXPECT_EQ(TextToInteger("12.7"), 12);
    EXPECT_EQ(TextToInteger("-12.7"), -12);
    EXPECT_EQ(TextToInteger("１２件"), 12);
    EXPECT_EQ(TextToInteger("abc"), 0);
    EXPECT_EQ(TextToInteger(""), 0);
    EXPECT_EQ(TextToInteger(" +8"), 8);
    EXPECT_EQ(TextToInteger("1e5"), 1);
    EXPECT_EQ(TextToInteger("99999999999999999999"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(TextToInteger("-99999999999999999999"), std::numeric_limits<int64_t>::min());
}

TEST(NumberText, FromNumberCases) {
    struct Case {
        double value;
        const char* expected;
    };
    // Up to 13 significant digits are kept. 9999999999999 (13 digits) stays fixed, while 1e13
    // would need 14 and so switches to an exponent padded to three digits. 123456789012345 rounds
    // to 1.234567890123e+014. 0.0001 stays fixed and 0.00001 switches, as %g does below 1e-4.
    const Case cases[] = {
        {3, "3"},
        {0.5, "0.5"},
        {1.0 / 3, "0.3333333333333"},
        {-2.5, "-2.5"},
        {0, "0"},
        {1e13, "1e+013"},
        {9999999999999, "9999999999999"},
        {1e12, "1000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1e-005"},
        {1.5e300, "1.5e+300"},
        {123456789012345.0, "1.234567890123e+014"},
        {-1e-10, "-1e-010"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberToText(c.value), c.expected) << c.expected;
    }
}

// printf's "%.13g" with the exponent widened to three digits.
std::string PrintfReference(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.13g", value);
    std::string text = buffer;
    const size_t e = text.find('e');
    // Pads an exponent of fewer than three digits. For "1e+13", e is at 1 and 5 - 3 = 2 digits
    // follow the sign, so one '0' is inserted at index 3, giving "1e+013". "e+300" is left as it
    // is.
    if (e != std::string::npos && text.size() - (e + 2) < 3) {
        text.insert(e + 2, 3 - (text.size() - (e + 2)), '0');
    }
    return text;
}

TEST(NumberText, FromNumberAgreesWithPrintf) {
    // A fixed seed keeps the sweep repeatable. A mantissa in (-10, 10) scaled by 10^-30 to 10^30
    // reaches both the fixed and the exponent forms.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 2000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        ASSERT_EQ(NumberToText(value), PrintfReference(value)) << value;
    }
}

TEST(NumberText, IntegersAndFlags) {
    EXPECT_EQ(IntegerToText(0), "0");
    EXPECT_EQ(IntegerToText(-42), "-42");
    EXPECT_EQ(IntegerToText(10000000000000LL), "10000000000000");
    EXPECT_EQ(FlagToText(true), "真");
    EXPECT_EQ(FlagToText(false), "假");
}

TEST(NumberText, Tolerance) {
    // A difference of 5e-8 passes and 2e-7 fails, so the tolerance lies between the two. 0.1 + 0.2
    // differs from 0.3 only by rounding.
    EXPECT_TRUE(NearlyEqual(1.0, 1.0 + 5e-8));
    EXPECT_TRUE(NearlyEqual(0.1 + 0.2, 0.3));
    EXPECT_FALSE(NearlyEqual(1.0, 1.0 + 2e-7));
}

// Sums of payments in an export are whole numbers in plain digits, however
// large; a count past 2^63 is no item's and counts as none.
TEST(Number, PaymentsAreWholeNumbersInPlainDigits) {
    const struct {
        double value;
        const char* text;
    } sums[] = {{0, "0"},
                {42.9, "42"},
                {-0.5, "0"},
                {1e15, "1000000000000000"},
                {1e25, "10000000000000000905969664"}};
    for (const auto& c : sums)
        EXPECT_EQ(WholeNumberText(c.value), c.text);
    EXPECT_EQ(PaymentCount("1234"), 1234);
    // 9e18 fits in int64. 9223372036854775808 is 2^63, one past the int64 maximum, and reads as 0,
    // as does any larger count.
    EXPECT_EQ(PaymentCount("9000000000000000000"), 9e18);
    EXPECT_EQ(PaymentCount("9223372036854775808"), 0);
    EXPECT_EQ(PaymentCount("99999999999999999999999"), 0);
}

}  // namespace
}  // namespace dp::tests
