#pragma once
// The language of the texts the core writes for a person: Chinese for
// the window, whose words are Chinese; the batch command sets it from the
// locale at its start, before any thread of the run, so its store and system
// error texts follow the seller's language.
#include <string>

namespace dp {

enum class MessageLanguage { Chinese, English };

MessageLanguage CurrentMessageLanguage();
void SetMessageLanguage(MessageLanguage language);

// `chineseUtf8` or `english`, as the current language asks.
std::string InMessageLanguage(const char* chineseUtf8, const char* english);

}  // namespace dp
