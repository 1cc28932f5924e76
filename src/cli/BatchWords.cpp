/*
 * Keeps the run's language in one atomic value and picks each message's English or Chinese text
 * from it. The language comes from the locale variables, and setting it also sets the core's
 * message language. InBatchTerms swaps the window's login and verification hints for ones that
 * name --cookie-file.
 */
#include "cli/BatchWords.h"

#include <atomic>
#include <cstdlib>

#include "press/WorkOutcome.h"
#include "text/MessageLanguage.h"
#include "text/SystemErrorText.h"

namespace dp::cli {

namespace {

std::atomic<Language> g_language{Language::English};

// Replaces every occurrence from left to right, resuming after the inserted text, so a replacement
// that contains `from` is not replaced again.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
}

}  // namespace

// The first variable that is set and not empty decides, even when it is not Chinese. LC_ALL=C with
// LANG=zh_CN.UTF-8 gives English, while an empty LC_ALL lets LANG decide and gives Chinese.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value && *value)
            return std::string_view(value).starts_with("zh") ? Language::Chinese
                                                             : Language::English;
    }
    return Language::English;
}

Language EnvironmentLanguage() {
    return LanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

Language BatchLanguage() {
    return g_language.load();
}

void SetBatchLanguage(Language language) {
    g_language.store(language);
    // The core's store and system error texts follow the run's language too.
    SetMessageLanguage(language == Language::Chinese ? MessageLanguage::Chinese
                                                     : MessageLanguage::English);
}

std::string Say(const std::string& english, const std::string& chinese) {
    return BatchLanguage() == Language::Chinese ? chinese : english;
}

std::string SystemErrorWords(int code) {
    return SystemErrorText(code);
}

// Only the exact hint texts that OutcomeHint gives for login and verification are replaced; the
// rest of the message is kept as it is.
std::string InBatchTerms(const std::string& message) {
    std::string text = message;
    ReplaceAll(text, OutcomeHint(PageOutcome::Login),
               Say("Log in to Taobao in the browser, save the Cookie of its request as a one-line "
                   "text file and run again with --cookie-file FILE.",
                   "请在浏览器中登录淘宝，把请求里的 Cookie 存成一行的文本文件，"
                   "再加上 --cookie-file 文件名 运行。"));
    ReplaceAll(text, OutcomeHint(PageOutcome::Verification),
               Say("Wait a while before running again; or open Taobao in the browser, pass the "
                   "verification, save the Cookie as a one-line text file and run again with "
                   "--cookie-file FILE.",
                   "请等一段时间再运行；或在浏览器中打开淘宝完成验证，把 Cookie "
                   "存成一行的文本文件，再加上 --cookie-file 文件名 运行。"));
    return text;
}

}  // namespace dp::cli
