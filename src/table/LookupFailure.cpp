/*
 * Keeps the two failure texts as function-local statics built on first use, and compares a delist
 * cell against both.
 */
#include "table/LookupFailure.h"

namespace dp {

const std::string& ConnectionErrorText() {
    static const std::string text = "连接错误！";
    return text;
}

const std::string& TimeErrorText() {
    static const std::string text = "错误时间！";
    return text;
}

bool IsLookupFailure(const std::string& delistCell) {
    return delistCell == ConnectionErrorText() || delistCell == TimeErrorText();
}

}  // namespace dp
