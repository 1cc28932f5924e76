#include "file/BoundedFile.h"
#include "file/ContentFault.h"
#include "text/Cp936.h"

namespace dp {

std::string ContentFaultText(const ContentFault& fault) {
    const std::string limit = std::to_string(fault.limit);
    switch (fault.kind) {
        case ContentFault::Kind::UnbalancedQuote:
            return Gbk("第") + std::to_string(fault.line) + Gbk("行：引号没有配对");
        case ContentFault::Kind::TooManyRows:
            return Gbk("工作表超过 ") + limit + Gbk(" 行的上限，没有读取。");
        case ContentFault::Kind::ColumnBeyond:
            return Gbk("单元格 ") + fault.cell + Gbk(" 超出了 ") + limit +
                   Gbk(" 列的上限，没有读取。");
        case ContentFault::Kind::TooManyCells:
            return Gbk("工作表超过 ") + limit + Gbk(" 个单元格的上限，没有读取。");
        case ContentFault::Kind::TooLarge:
            return Gbk("工作簿解压后超过 ") + LimitText(fault.limit) + Gbk(" 的上限，没有读取。");
        case ContentFault::Kind::CellTooLong:
            return Gbk("单元格 ") + fault.cell + Gbk(" 的文字超过 ") + LimitText(fault.limit) +
                   Gbk(" 的上限，没有读取。");
        case ContentFault::Kind::None:
            break;
    }
    return {};
}

}  // namespace dp
