#pragma once
// The common system errors in the seller's words and language (GBK), from
// the error number alone: the C library's own texts follow its locale, not
// the seller's, and name things as a programmer would.
#include <string>

namespace dp {

// "没有这个文件或文件夹" / "no such file or folder" for ENOENT, and so on; an
// uncommon error as "系统错误 N" / "system error N".
std::string SystemErrorText(int code);

}  // namespace dp
