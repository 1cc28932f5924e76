#pragma once
// Text from a file or the store shown on a terminal or in a one-line message:
// its control characters (C0, DEL, C1) and malformed bytes written out as
// \n, \r, \x1b …, so nothing shown can move the cursor or run a terminal's
// command.
#include <string>
#include <string_view>

namespace dp {

std::string VisibleText(std::string_view utf8);
// Whether the text holds a character VisibleText would write out.
bool HasControlCharacter(std::string_view utf8);

}  // namespace dp
