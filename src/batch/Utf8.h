#pragma once
// UTF-8 as the command line, the keywords file and the file system carry it.
#include <optional>
#include <string>
#include <string_view>

namespace dp::batch {

// The code points of well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF); nothing otherwise.
std::optional<std::u32string> DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace dp::batch
