#include "text/SpreadsheetText.h"

namespace dp {

namespace {

bool PlainDecimal(std::string_view text) {
    size_t i = text.starts_with('-') ? 1 : 0;
    const size_t intStart = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    if (i == intStart)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != '.')
        return false;
    const size_t fracStart = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    return i > fracStart && i == text.size();
}

}  // namespace

bool SpreadsheetCouldRun(std::string_view gbk) {
    // Spreadsheet programs trim blanks before they look for a formula, and in
    // East Asian locales they read the full-width signs as the ASCII ones.
    for (size_t i = 0; i < gbk.size();) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r')
            return !PlainDecimal(gbk);
        if (c <= 0x20 || c == 0x7F || c == '\'') {
            ++i;
            continue;
        }
        if (c == 0xA1 && i + 1 < gbk.size() && static_cast<unsigned char>(gbk[i + 1]) == 0xA1) {
            i += 2;
            continue;
        }
        if (c == 0xA3 && i + 1 < gbk.size()) {
            const auto d = static_cast<unsigned char>(gbk[i + 1]);
            // ＝ ＋ － ＠: the ASCII sign + 0x80 as the second byte.
            return d == 0xBD || d == 0xAB || d == 0xAD || d == 0xC0;
        }
        return false;
    }
    return false;
}

std::string SpreadsheetSafeText(std::string_view gbk) {
    if (!SpreadsheetCouldRun(gbk))
        return std::string(gbk);
    std::string safe;
    safe.reserve(gbk.size() + 1);
    safe += '\'';
    safe += gbk;
    return safe;
}

std::string UndoSpreadsheetSafeText(std::string_view gbk) {
    // A text that SpreadsheetCouldRun still could with an apostrophe in front,
    // so every text SpreadsheetSafeText leaves alone fails this test.
    if (gbk.starts_with('\'') && SpreadsheetCouldRun(gbk.substr(1)))
        gbk.remove_prefix(1);
    return std::string(gbk);
}

}  // namespace dp
