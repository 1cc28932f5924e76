/*
 * Holds the process-wide message language in an atomic that starts as Chinese, so reads and stores
 * on different threads do not race, and chooses one of two given texts by its value at each call.
 */
#include "text/MessageLanguage.h"

#include <atomic>

namespace dp {

namespace {
std::atomic<MessageLanguage> g_language{MessageLanguage::Chinese};
}  // namespace

MessageLanguage CurrentMessageLanguage() {
    return g_language.load();
}

void SetMessageLanguage(MessageLanguage language) {
    g_language.store(language);
}

std::string InMessageLanguage(const char* chineseUtf8, const char* english) {
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chineseUtf8
                                                                : std::string(english);
}

}  // namespace dp
