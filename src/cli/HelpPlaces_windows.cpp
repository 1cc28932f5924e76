/*
 * Gives the help's Windows texts; the two paths read the same in both languages, so the language
 * argument is ignored.
 */
#include "cli/HelpPlaces.h"

namespace dp::cli {

std::string DataDirWhere(bool) {
    return "%LOCALAPPDATA%\\delist-planner";
}

std::string CookieFileWhere(bool) {
    return "%LOCALAPPDATA%\\delist-planner\\login-cookie";
}

std::string StopExitCodes(bool chinese) {
    return chinese ? "130 被 Ctrl+C 或 Ctrl+Break、\n129 因关闭控制台窗口停止"
                   : "130 stopped by Ctrl+C or Ctrl+Break,\n129 by closing the console window";
}

}  // namespace dp::cli
