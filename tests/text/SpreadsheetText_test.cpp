#include "text/SpreadsheetText.h"

#include <gtest/gtest.h>

#include "text/Cp936.h"

namespace dp::tests {
namespace {

struct LeadCase {
    const char* name;
    std::string text;  // GBK
    bool guarded;      // written with an apostrophe in front
};

std::vector<LeadCase> LeadCases() {
    return {
        {"equals", "=cmd|' /C calc'!A0", true},
        {"plus", "+1+1", true},
        {"minus", "-2+3", true},
        {"at", "@SUM(1,2)", true},
        {"tab", "\t=1+1", true},
        {"carriage return", "\r=1+1", true},
        {"a title that is text", "-50%大促", true},
        // Spreadsheet programs trim blanks before they look for a formula.
        {"blank before equals", " =1+1", true},
        {"blanks and LF before plus", "  \n+1", true},
        {"ideographic space before at", "　@A1", true},
        // East Asian locales read the full-width signs as the ASCII ones.
        {"full-width equals", "＝1+1", true},
        {"full-width plus", "＋1", true},
        {"full-width minus", "－1", true},
        {"full-width at", "＠A1", true},
        // An apostrophe in front of a lead is itself kept by one more.
        {"apostrophe before equals", "'=1+1", true},
        {"two apostrophes before minus", "''-x", true},
        {"plain text", "连衣裙 夏季新款", false},
        {"empty", "", false},
        {"a sign later on", "a=b+c-d@e", false},
        {"an apostrophe before text", "'single'", false},
        {"blanks alone", "   ", false},
        {"other full-width sign", "！促销", false},
        // A double-byte character whose second byte is "@" (81 40).
        {"trail byte at", "\x81\x40=", false},
        {"negative number", "-5", false},
        {"negative decimal", "-0.50", false},
        {"price", "39.00", false},
        {"minus alone", "-", true},
        {"minus with an exponent", "-1e3", true},
        {"date-time", "2026年12月7日10时30分", false},
        {"address", "//item.taobao.com/item.htm?id=612345678901", false},
        {"failure text", "连接错误！", false},
    };
}

TEST(SpreadsheetSafeText, AnApostropheGoesBeforeExactlyTheTextsASpreadsheetCouldRun) {
    for (const LeadCase& c : LeadCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpreadsheetCouldRun(c.text), c.guarded);
        EXPECT_EQ(SpreadsheetSafeText(c.text), c.guarded ? "'" + c.text : c.text);
        // The safe text itself could not run: it begins with the apostrophe.
        EXPECT_TRUE(!c.guarded || SpreadsheetSafeText(c.text).front() == '\'');
    }
}

TEST(SpreadsheetSafeText, UndoGivesBackEveryTextAndLeavesOthersAlone) {
    for (const LeadCase& c : LeadCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UndoSpreadsheetSafeText(SpreadsheetSafeText(c.text)), c.text);
        // A text the writer leaves alone is never changed by the reader.
        if (!c.guarded) {
            EXPECT_EQ(UndoSpreadsheetSafeText(c.text), c.text);
        }
    }
    // Only the one apostrophe the writer added comes off.
    EXPECT_EQ(UndoSpreadsheetSafeText("''=1"), "'=1");
    EXPECT_EQ(UndoSpreadsheetSafeText("'-5"), "'-5");
    EXPECT_EQ(UndoSpreadsheetSafeText("'"), "'");
}

}  // namespace
}  // namespace dp::tests
