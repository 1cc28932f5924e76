#pragma once
// What is wrong inside an input file that was read whole or in part, for a
// caller that words it in its own language; ContentFaultText gives the
// window's words.
#include <cstdint>
#include <string>

namespace dp {

struct ContentFault {
    enum class Kind {
        None,
        UnbalancedQuote,  // a quoted field never closed
        TooManyRows,      // more rows than `limit`
        ColumnBeyond,     // `cell` lies beyond column `limit`
        TooManyCells,     // more cells than `limit`
        TooLarge,         // a part unpacks to more than `limit` bytes
        CellTooLong,      // `cell` holds more than `limit` bytes
    };
    Kind kind = Kind::None;
    int line = 0;         // UnbalancedQuote, ColumnBeyond in a CSV: the record's line
    std::string cell;     // ColumnBeyond, CellTooLong: its reference ("XFD1")
    uintmax_t limit = 0;  // the limit broken

    explicit operator bool() const { return kind != Kind::None; }
};

// One short text in the window's words: "第4行：引号没有配对".
std::string ContentFaultText(const ContentFault& fault);

}  // namespace dp
