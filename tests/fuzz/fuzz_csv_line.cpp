#include "FuzzInput.h"
#include "listops/CsvExport.h"
#include "text/SpreadsheetText.h"

namespace {

// Reads one RFC 4180 record back into its fields.
std::vector<std::string> ParseRecord(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back().push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back().push_back(c);
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back().push_back(c);
        }
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto p = dp::tests::Pieces(data, size, dp::kItemColumnCount);
    dp::ItemRow row;
    for (int c = 0; c < dp::kItemColumnCount; ++c)
        row[c] = p[c];
    const std::string line = dp::CsvLine(row);
    // Every row reads back as its nine cells, whatever they hold: each field
    // is the cell made safe for a spreadsheet, which undoes to the cell.
    const auto fields = ParseRecord(line);
    DP_FUZZ_CHECK(fields.size() == row.size());
    for (size_t c = 0; c < row.size(); ++c) {
        DP_FUZZ_CHECK(fields[c] == dp::SpreadsheetSafeText(row[c]));
        DP_FUZZ_CHECK(!dp::SpreadsheetCouldRun(fields[c]) || fields[c].front() == '\'');
        DP_FUZZ_CHECK(dp::UndoSpreadsheetSafeText(fields[c]) == row[c]);
    }
    return 0;
}
