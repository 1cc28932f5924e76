#pragma once
// The common system errors in the seller's words and language, from
// the error number alone: the C library's own texts follow its locale, not
// the seller's, and name things as a programmer would.
#include <string>

namespace dp {

// "没有这个文件或文件夹" / "no such file or folder" for ENOENT, and so on; an
// uncommon error in general words, never as a bare number.
std::string SystemErrorText(int code);

}  // namespace dp
