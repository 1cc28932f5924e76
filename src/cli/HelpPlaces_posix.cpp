/*
 * Gives the help's POSIX texts in English or Chinese: the XDG folders with their home-directory
 * fallbacks, and the exit codes of signals.
 */
#include "cli/HelpPlaces.h"

namespace dp::cli {

std::string DataDirWhere(bool chinese) {
    return chinese ? "$XDG_DATA_HOME/delist-planner，否则 ~/.local/share/delist-planner"
                   : "$XDG_DATA_HOME/delist-planner, else ~/.local/share/delist-planner";
}

std::string CookieFileWhere(bool chinese) {
    return chinese ? "$XDG_CONFIG_HOME/delist-planner/login-cookie，"
                     "否则 ~/.config/delist-planner/login-cookie"
                   : "$XDG_CONFIG_HOME/delist-planner/login-cookie, else "
                     "~/.config/delist-planner/login-cookie";
}

// The Chinese text breaks its line inside the sentence, where the English text has no break.
std::string StopExitCodes(bool chinese) {
    return chinese ? "130、143、129 被 Ctrl-C、SIGTERM、SIGHUP\n停止"
                   : "130, 143 or 129 stopped by Ctrl-C, SIGTERM or SIGHUP";
}

}  // namespace dp::cli
