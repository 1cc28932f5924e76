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

bool SpreadsheetCouldRun(std::string_view text) {
    // Spreadsheet programs trim blanks before they look for a formula, and in
    // East Asian locales they read the full-width signs as the ASCII ones.
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r')
            return !PlainDecimal(text);
        if (c <= 0x20 || c == 0x7F || c == '\'') {
            ++i;
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.starts_with("\xE3\x80\x80")) {  // the ideographic space
            i += 3;
            continue;
        }
        // ＝ ＋ － ＠
        return rest.starts_with("\xEF\xBC\x9D") || rest.starts_with("\xEF\xBC\x8B") ||
               rest.starts_with("\xEF\xBC\x8D") || rest.starts_with("\xEF\xBC\xA0");
    }
    return false;
}

std::string SpreadsheetSafeText(std::string_view text) {
    if (!SpreadsheetCouldRun(text))
        return std::string(text);
    std::string safe;
    safe.reserve(text.size() + 1);
    safe += '\'';
    safe += text;
    return safe;
}

std::string UndoSpreadsheetSafeText(std::string_view text) {
    // A text that SpreadsheetCouldRun still could with an apostrophe in front,
    // so every text SpreadsheetSafeText leaves alone fails this test.
    if (text.starts_with('\'') && SpreadsheetCouldRun(text.substr(1)))
        text.remove_prefix(1);
    return std::string(text);
}

}  // namespace dp
