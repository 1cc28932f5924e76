#pragma once
// The rule updates' words (UTF-8) in the language of the core's messages:
// Chinese for the window, the locale's for the batch command.
#include <string>

#include "text/MessageLanguage.h"

namespace dp {

inline std::string Words(const std::string& chinese, const std::string& english) {
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

}  // namespace dp
