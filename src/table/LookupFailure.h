#pragma once
// The two texts a failed lookup leaves in the "下架时间" cell. Everything
// that writes or recognizes them reads them from here.
#include <string>

namespace dp {

// No service answered with a time.
const std::string& ConnectionErrorText();  // "连接错误！"
// The item page had no stamp.
const std::string& TimeErrorText();  // "错误时间！"
// True for either failure text.
bool IsLookupFailure(const std::string& delistCell);

}  // namespace dp
