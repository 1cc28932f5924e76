/*
 * Words each ContentFault kind in Chinese only, without InMessageLanguage; counts appear as plain
 * numbers, byte limits through LimitText.
 */
#include "file/BoundedFile.h"
#include "file/ContentFault.h"

namespace dp {

std::string ContentFaultText(const ContentFault& fault) {
    // Rows, columns and cells show the limit as a plain count; the byte kinds use LimitText
    // instead.
    const std::string limit = std::to_string(fault.limit);
    switch (fault.kind) {
        case ContentFault::Kind::UnbalancedQuote:
            return "第" + std::to_string(fault.line) + "行：引号没有配对";
        case ContentFault::Kind::TooManyRows:
            return "工作表超过 " + limit + " 行的上限，没有读取。";
        case ContentFault::Kind::ColumnBeyond:
            return "单元格 " + fault.cell + " 超出了 " + limit + " 列的上限，没有读取。";
        case ContentFault::Kind::TooManyCells:
            return "工作表超过 " + limit + " 个单元格的上限，没有读取。";
        case ContentFault::Kind::TooLarge:
            return "工作簿解压后超过 " + LimitText(fault.limit) + " 的上限，没有读取。";
        case ContentFault::Kind::CellTooLong:
            return "单元格 " + fault.cell + " 的文字超过 " + LimitText(fault.limit) +
                   " 的上限，没有读取。";
        case ContentFault::Kind::None:
            break;
    }
    // None has no text and gives "".
    return {};
}

}  // namespace dp
