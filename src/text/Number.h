#pragma once
// Conversions between texts and numbers as the whole system uses them.
#include <cstdint>
#include <string>
#include <string_view>

namespace dp {

// '0' to '9', whatever the locale.
inline bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Folds the full-width forms that code page 936 knows to ASCII (U+FF01..U+FF5E,
// the yuan sign U+FFE5 to "$" and the macron U+FFE3 to "~"; the ideographic
// space to a space, the stars U+2605 and U+2606 to "*").
std::string FoldFullWidth(std::string_view text);
// The same, without a copy for a text of ASCII only (nothing to fold): the
// text itself, or the folded text kept in `buffer`.
std::string_view FoldFullWidth(std::string_view text, std::string& buffer);

// The leading decimal number after folding, read like atof; no number gives 0.
double TextToNumber(std::string_view text);
// Leading digits only ("12.7" gives 12), after folding and an optional sign.
int64_t TextToInteger(std::string_view text);

std::string NumberToText(double value);  // "%.13g"
// A whole number in plain decimal digits however large, never in exponent
// form (a sum of payments in an export); the fraction is dropped.
std::string WholeNumberText(double value);
// A count of payments (付款数/收货数) as a whole number; 0 for a count past
// 2^63, which no item has and only a malformed page gives.
double PaymentCount(std::string_view text);
std::string IntegerToText(int64_t value);  // plain decimal
std::string FlagToText(bool value);        // "真" / "假"

// |a - b| <= 1e-7
bool NearlyEqual(double a, double b);
constexpr double kNumberTolerance = 1e-7;

}  // namespace dp
