#pragma once
// The batch command's words in the seller's language: Chinese when the locale
// is Chinese (LC_ALL, else LC_MESSAGES, else LANG begins with "zh"), English
// otherwise. Option names stay as they are in both.
#include <string>

namespace dp::cli {

enum class Language { English, Chinese };

// The language of the locale variables as the C library reads them: the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang);
Language EnvironmentLanguage();

// The language of this run's words; set once at the start of the command,
// before any thread of the run. Setting it sets the core's message language
// (store and system error texts) to match.
Language BatchLanguage();
void SetBatchLanguage(Language language);

// `english` or `chinese` (both UTF-8), as the run's language asks.
std::string Say(const std::string& english, const std::string& chinese);

// A system error (an errno) in the run's words, UTF-8: the tool's own
// texts, never the C library's, whose language follows its own locale.
std::string SystemErrorWords(int code);

// The completion message of the marketplace's outcome (from the window's
// texts) in batch terms: a login or verification hint names --cookie-file
// instead of the window's button. UTF-8.
std::string InBatchTerms(const std::string& message);

}  // namespace dp::cli
