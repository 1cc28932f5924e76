/*
 * Turns texts into numbers and numbers into texts. Both readers fold full-width characters to
 * ASCII, copying only when a non-ASCII byte is present, then skip C-locale white space and one
 * sign. TextToNumber parses with from_chars and keeps its own decimal magnitude to choose infinity
 * or zero when the value is out of range; TextToInteger reads digits only and saturates at the
 * int64 limits.
 */
#include "text/Number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "text/Utf8.h"

namespace dp {
namespace {

// White space as the C library's isspace sees it in the "C" locale.
bool IsCSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The ASCII character a full-width one stands for, or 0.
char FoldedCharacter(char32_t c) {
    if (c == 0xFFE5)  // the full-width yuan sign stands where "$" would
        return '$';
    if (c == 0xFFE3)  // the full-width macron stands where "~" would
        return '~';
    // The full-width block maps to ASCII by one offset: 0xFF21 - 0xFEE0 = 0x41, 'A'. 0xFF04 is
    // excluded, so only the yuan sign gives '$'.
    if (c >= 0xFF01 && c <= 0xFF5D && c != 0xFF04)
        return static_cast<char>(c - 0xFEE0);
    if (c == 0x3000)
        return ' ';
    if (c == 0xFF5E)
        return '~';
    if (c == 0x2605 || c == 0x2606)
        return '*';
    return 0;
}

}  // namespace

std::string FoldFullWidth(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const std::optional<char32_t> c = DecodeUtf8At(text, i);
        const char folded = c ? FoldedCharacter(*c) : 0;
        // A failed decode moves at least one byte on, and the undecoded bytes are copied
        // unchanged, so the loop always advances.
        if (!c)
            ++i;
        if (folded != 0)
            out.push_back(folded);
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}

std::string_view FoldFullWidth(std::string_view text, std::string& buffer) {
    for (char c : text) {
        // Pure ASCII returns the input view without allocating, so the result points into either
        // text or buffer, and the caller must keep both alive while using it.
        if (static_cast<unsigned char>(c) >= 0x80) {
            buffer = FoldFullWidth(text);
            return buffer;
        }
    }
    return text;
}

namespace {

// Skips leading white space and an optional sign as atof does; true for "-".
bool SkipSpacesAndSign(std::string_view s, size_t& i) {
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        return s[i++] == '-';
    return false;
}

}  // namespace

double TextToNumber(std::string_view text) {
    std::string folded;
    const std::string_view s = FoldFullWidth(text, folded);
    size_t i = 0;
    const bool negative = SkipSpacesAndSign(s, i);
    const size_t begin = i;
    // Decimal magnitude of the number, to tell overflow from underflow.
    int64_t magnitude = 0;
    bool seenNonZero = false;
    size_t digits = 0;
    // magnitude counts integer digits from the first non-zero one, and goes down by one for each
    // fraction zero before any non-zero digit: "123.4" gives 3, "0.005" gives -2.
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i, ++digits) {
        if (s[i] != '0')
            seenNonZero = true;
        if (seenNonZero)
            ++magnitude;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && IsAsciiDigit(s[i]); ++i, ++digits) {
            if (s[i] != '0')
                seenNonZero = true;
            if (!seenNonZero)
                --magnitude;
        }
    }
    if (digits == 0)
        return 0.0;
    size_t end = i;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            expNegative = s[j++] == '-';
        if (j < s.size() && IsAsciiDigit(s[j])) {
            int64_t exponent = 0;
            for (; j < s.size() && IsAsciiDigit(s[j]); ++j) {
                // Capping the exponent at 1e9 keeps this arithmetic from overflowing int64.
                exponent = std::min<int64_t>(exponent * 10 + (s[j] - '0'), 1'000'000'000);
            }
            magnitude += expNegative ? -exponent : exponent;
            // An 'e' with no digits after it stays out of the parsed range: "5e" reads as 5.
            end = j;
        }
    }
    double value = 0.0;
    const auto result =
        std::from_chars(s.data() + begin, s.data() + end, value, std::chars_format::general);
    // from_chars leaves value unchanged on a range error, so the magnitude's sign decides: "1e999"
    // gives infinity, "1e-999" gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (result.ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

int64_t TextToInteger(std::string_view text) {
    std::string folded;
    const std::string_view s = FoldFullWidth(text, folded);
    size_t i = 0;
    const bool negative = SkipSpacesAndSign(s, i);
    uint64_t value = 0;
    // The negative limit is one larger because int64 holds -2^63 but not 2^63.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; i < s.size() && IsAsciiDigit(s[i]); ++i) {
        const auto digit = static_cast<uint64_t>(s[i] - '0');
        // Tested before multiplying, so value * 10 + digit never passes limit;
        // "99999999999999999999" saturates at 2^63 - 1.
        if (value > (limit - digit) / 10) {
            value = limit;  // saturate instead of wrapping
            break;
        }
        value = value * 10 + digit;
    }
    // -2^63 cannot be made by negating a positive int64, so it is returned directly.
    if (negative)
        return value == uint64_t{1} << 63 ? std::numeric_limits<int64_t>::min()
                                          : -static_cast<int64_t>(value);
    return static_cast<int64_t>(value);
}

std::string WholeNumberText(double value) {
    if (!std::isfinite(value))
        return "0";
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::trunc(value),
                                      std::chars_format::fixed, 0);
    const std::string text(buffer, result.ptr);
    // Truncating a value between -1 and 0 yields -0, which to_chars writes as "-0".
    return text == "-0" ? "0" : text;
}

double PaymentCount(std::string_view text) {
    constexpr double kMaxCount = 9223372036854775808.0;  // 2^63
    const double count = std::trunc(TextToNumber(text));
    // This also drops an infinity from an overflowing text; 2^63 is exact in a double, so the
    // bound is exact.
    return std::fabs(count) < kMaxCount ? count : 0.0;
}

std::string NumberToText(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    std::string text(buffer, result.ptr);
    // The platform writes at least three exponent digits: 1e+013, 1e-005.
    const size_t e = text.find('e');
    // For "1e+13" the two digits after "e+" get one zero inserted, giving "1e+013".
    if (e != std::string::npos && e + 2 <= text.size()) {
        const size_t digitsAt = e + 2;  // after "e+" or "e-"
        const size_t digitCount = text.size() - digitsAt;
        if (digitCount < 3)
            text.insert(digitsAt, 3 - digitCount, '0');
    }
    return text;
}

std::string IntegerToText(int64_t value) {
    return std::to_string(value);
}

std::string FlagToText(bool value) {
    static const std::string yes = "真";
    static const std::string no = "假";
    return value ? yes : no;
}

bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) <= kNumberTolerance;
}

}  // namespace dp
