#pragma once
// The seller's own items as they paste them: item addresses or ids, one or
// more a line, each optionally followed by its title.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file/ContentFault.h"

namespace dp {

constexpr int kMaxOwnItems = 2000;
// The ignored lines named; past them they are only counted.
constexpr size_t kIgnoredLinesKept = 100;
constexpr size_t kMaxOwnItemTextBytes = size_t{1} << 20;

struct OwnItemEntry {
    std::string itemId;  // digits
    std::string title;   // may be empty
    int line = 0;        // 1-based line of its first mention
};

// Why a text or file was refused, for a caller that words it itself.
enum class OwnItemRefusal {
    None,
    TooManyIds,  // more than kMaxOwnItems ids
    TooLarge,    // a text over kMaxOwnItemTextBytes, a file over its limit
    Unreadable,  // the file could not be opened or read
    NotATable,   // a table or workbook without the id column, or broken
    // An id a spreadsheet turned into a number in scientific notation
    // ("6.82853E+11"): its last digits are lost.
    SpreadsheetNumber,
};

struct OwnItemParse {
    bool ok = false;  // false: refused, nothing taken
    OwnItemRefusal refusal = OwnItemRefusal::None;
    std::vector<OwnItemEntry> items;  // in order of first mention, each id once
    std::vector<int> ignoredLines;    // non-blank lines without any id, the first kIgnoredLinesKept
    int ignoredCount = 0;             // all of those lines
    std::vector<int> shortLinkLines;  // lines with a short link ("m.tb.cn") and no id
    int repeats = 0;                  // mentions of an id already taken
    std::string message;              // why it was refused
    ContentFault fault;               // a broken quote or a workbook's limit
};

// Reads a text. An id (8 to 13 digits, as the marketplace's are) is the
// digits of every "id=DIGITS" in an address (only "id" itself, not "skuId"
// or "userid"), of a mobile page's "/i<DIGITS>.htm", and every standalone
// run of digits outside addresses. After an id, a tab or two blanks start its
// title, unless the rest of the line is only more ids. A line with several
// ids gives one item per id; a title belongs to the id just before it. A
// repeated id counts once and keeps the first title given. More than
// kMaxOwnItems ids, a text over kMaxOwnItemTextBytes, or an id in scientific
// notation is refused whole.
OwnItemParse ParseOwnItemText(std::string_view whole);

// Items from a table's id and title columns: ids that are not 8 to 13
// digits are left out (their lines named), repeats count once, and more than
// kMaxOwnItems ids or an id in scientific notation are refused whole. Pair i
// stands on line `lines[i]` of the file when given, else the first on line
// `firstLine` (2 below a header) and each next one on the next line.
OwnItemParse OwnItemsFromColumns(const std::vector<std::pair<std::string, std::string>>& idTitles,
                                 int firstLine = 1, const std::vector<int>& lines = {});

// Items taken one table row at a time, as OwnItemsFromColumns takes them,
// holding only the items kept, so a reader can stop as soon as the answer is
// a refusal.
class OwnItemColumns {
  public:
    // False once the rows so far are refused whole: nothing more is needed.
    bool Add(const std::string& id, const std::string& title, int line);
    OwnItemParse Finish();

  private:
    OwnItemParse m_parse;
    std::unordered_map<std::string, size_t> m_seen;
    bool m_refused = false;
};

// True for a number in scientific notation with an exponent of 5 or more
// ("6.82853E+11"): what a spreadsheet makes of a long id.
bool IsSpreadsheetNumber(std::string_view text);

// The item page address the lookups use for an own item: the
// marketplace's item host for the real search host, else the search host's
// own (the demo marketplace serves item pages there).
std::string OwnItemAddress(const std::string& searchHost, const std::string& itemId);

// One line for the seller: how many items were read, which lines were
// ignored (the first few), how many repeats counted once.
std::string OwnItemParseSummary(const OwnItemParse& parse);

}  // namespace dp
