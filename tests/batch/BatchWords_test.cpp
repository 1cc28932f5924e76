// The batch command's language follows the locale variables; a block's
// advice names the batch option, not the window's button.
#include "cli/BatchWords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "batch/BatchOptions.h"
#include "cli/HelpEntry.h"
#include "cli/HelpPlaces.h"
#include "press/WorkOutcome.h"
#include "text/Cp936.h"
#include "text/SystemErrorText.h"

namespace dp::tests {
namespace {

using cli::Language;

// The cases cover LANG alone, LC_MESSAGES overriding LANG, empty values counting as unset, and
// LC_ALL overriding both; a zh prefix (zh_CN, zh_TW, zh_HK) gives Chinese, while C, English
// locales or nothing set give English.
TEST(BatchWords, TheLocaleVariablesDecideInTheirOrder) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    } cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", Language::Chinese},
        {nullptr, nullptr, "zh_TW", Language::Chinese},
        {nullptr, nullptr, "en_US.UTF-8", Language::English},
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "C", Language::English},
        {nullptr, "zh_CN.UTF-8", "en_US.UTF-8", Language::Chinese},
        {nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", Language::English},
        {"", "", "zh_CN.UTF-8", Language::Chinese},
        {"C.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8", Language::English},
        {"zh_HK.UTF-8", nullptr, "en_US", Language::Chinese},
    };
    for (const auto& c : cases) {
        // Only LANG labels a failing case, shown as '-' when it is unset.
        SCOPED_TRACE(std::string(c.lang ? c.lang : "-"));
        EXPECT_EQ(cli::LanguageOf(c.lcAll, c.lcMessages, c.lang), c.expected);
    }
}

// Sets the run's language for one test.
class ScopedLanguage {
  public:
    // The language in force is saved before switching, so the destructor can restore it and later
    // tests run under the language they started with.
    explicit ScopedLanguage(Language language) : m_before(cli::BatchLanguage()) {
        cli::SetBatchLanguage(language);
    }
    ~ScopedLanguage() { cli::SetBatchLanguage(m_before); }

  private:
    Language m_before;
};

TEST(BatchWords, HelpAndErrorsInChineseKeepTheOptionNames) {
    ScopedLanguage chinese(Language::Chinese);
    const batch::BatchOptions help = batch::ParseBatchOptions({"--help"});
    ASSERT_EQ(help.outcome, batch::BatchOptions::Outcome::ShowHelp);
    // rfind at position 0 checks that the help begins with the usage line.
    EXPECT_EQ(help.message.rfind("用法：delist-planner batch [选项] --keyword 关键词", 0), 0u);
    // Besides every option name, the text 130 must appear somewhere in the help.
    for (const char* option :
         {"--keyword", "--keywords-file", "--source", "--order", "--pages", "--picks", "--out",
          "--merge", "--xlsx", "--cookie-file", "--my-items", "--data-dir", "--search-host",
          "--demo", "--demo-answer", "--help", "130"}) {
        EXPECT_NE(help.message.find(option), std::string::npos) << option;
    }
    // Wrapped by display width: no line is wider than 80 columns.
    size_t start = 0;
    // Each pass takes one newline-terminated line; text after the last newline is not checked.
    for (size_t end; (end = help.message.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = help.message.substr(start, end - start);
        size_t columns = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            // Display columns come from UTF-8 bytes: an ASCII byte counts one, a lead byte (top
            // two bits set) counts two as for a wide character, and continuation bytes count
            // nothing. For example, "用法：" is nine bytes but six columns.
            const auto c = static_cast<unsigned char>(line[i]);
            if (c < 0x80)
                ++columns;
            else if ((c & 0xC0) == 0xC0)
                columns += 2;
        }
        EXPECT_LE(columns, 80u) << line;
        // A closing mark stays with the character before it.
        const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        for (const char* mark : {"，", "。", "；", "：", "、", "）", "”"})
            EXPECT_FALSE(text.starts_with(mark)) << line;
    }
    // An out-of-range value gives a Chinese error that still quotes the option name, the rejected
    // value and the help command as typed.
    const batch::BatchOptions bad = batch::ParseBatchOptions({"--keyword", "k", "--picks", "0"});
    EXPECT_EQ(bad.message,
              "--picks 只能是 1 到 20 的整数，不能是 '0'（见 'delist-planner batch --help'）");
}

TEST(BatchWords, HelpNamesThisPlatformsFoldersAndStopKeys) {
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        ScopedLanguage language(chinese ? Language::Chinese : Language::English);
        const std::string help = batch::ParseBatchOptions({"--help"}).message;
        // The help is wrapped to the terminal's width, so a phrase may break
        // anywhere: compared without blanks and line ends.
        const auto blankless = [](std::string text) {
            // Both the help and each expected part are stripped the same way, so a break falling
            // inside the phrase still matches.
            std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
            return text;
        };
        // Each of these platform-dependent texts, in the language under test, must appear in the
        // help.
        for (const std::string& part : {cli::DataDirWhere(chinese), cli::CookieFileWhere(chinese),
                                        cli::StopExitCodes(chinese)})
            EXPECT_NE(blankless(help).find(blankless(part)), std::string::npos) << part;
#ifdef _WIN32
        // A Windows build's help may name no POSIX path or signal.
        for (const char* posixOnly : {"$XDG", "~/", "SIGTERM", "SIGHUP"})
            EXPECT_EQ(help.find(posixOnly), std::string::npos) << posixOnly;
#endif
    }
}

TEST(BatchWords, ABlockSaysToUseTheCookieFile) {
    for (PageOutcome outcome : {PageOutcome::Login, PageOutcome::Verification}) {
        SCOPED_TRACE(static_cast<int>(outcome));
        // A report for a single page whose outcome is a block.
        const std::string message = CompletionMessage({{1, "k", 1, outcome, 0}}, {}, false);
        // The rewrite must name the --cookie-file option instead of the window's button, while the
        // message still opens with the outcome's title.
        const std::string said = cli::InBatchTerms(message);
        EXPECT_NE(said.find("--cookie-file"), std::string::npos) << said;
        EXPECT_EQ(said.find("“登录 Cookie”"), std::string::npos) << said;
        EXPECT_EQ(said.rfind(OutcomeTitle(outcome), 0), 0u) << said;
    }
    // Other texts pass unchanged.
    EXPECT_EQ(cli::InBatchTerms("数据采集完毕!"), "数据采集完毕!");
}

// Every message of a batch run follows the locale: the marketplace's
// outcomes and the common system errors in English under another locale, in
// Chinese under a Chinese one.
TEST(BatchWords, MessagesFollowTheRunsLanguage) {
    // A single page whose connection failed.
    const std::vector<PageReport> refused = {{1, "k", 1, PageOutcome::ConnectionFailed, 0}};
    const struct {
        Language language;
        const char* outcome;
        const char* loginAdvice;
        const char* noSuchFile;
        const char* diskFull;
        const char* permission;
    } cases[] = {
        {Language::English, "Could not connect to the marketplace",
         "run again with --cookie-file FILE", "no such file or folder", "disk full",
         "permission denied"},
        {Language::Chinese, "连接不上淘宝", "--cookie-file 文件名", "没有这个文件或文件夹",
         "磁盘已满", "没有权限"},
    };
    for (const auto& c : cases) {
        ScopedLanguage language(c.language);
        SCOPED_TRACE(c.outcome);
        const std::string said = cli::InBatchTerms(CompletionMessage(refused, {}, false));
        EXPECT_EQ(said.rfind(c.outcome, 0), 0u) << said;
        // Neither language's wording of the failure may mention an IP.
        EXPECT_EQ(said.find("IP"), std::string::npos) << said;
        const std::string login =
            cli::InBatchTerms(CompletionMessage({{1, "k", 1, PageOutcome::Login, 0}}, {}, false));
        EXPECT_NE(login.find(c.loginAdvice), std::string::npos) << login;
        EXPECT_EQ(SystemErrorText(ENOENT), c.noSuchFile);
        EXPECT_EQ(SystemErrorText(ENOSPC), c.diskFull);
        EXPECT_EQ(SystemErrorText(EACCES), c.permission);
        // Nothing of the other language slips in.
        const bool ascii = std::all_of(said.begin(), said.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        });
        EXPECT_EQ(ascii, c.language == Language::English) << said;
    }
}

// A help entry breaks at spaces and between Chinese characters, never inside
// a bracketed name, before a closing mark or after an opening one.
TEST(BatchWords, HelpKeepsBracketedNamesAndMarksWhole) {
    std::string description;
    // Twelve copies make the entry long enough to wrap many times, giving the break checks below
    // plenty of breaks next to brackets and marks.
    for (int i = 0; i < 12; ++i)
        description += "写出‹关键词›-items.csv（默认）和 <关键词>-grid.csv，";
    const std::string entry = cli::HelpEntry("--x", description);
    size_t start = 0;
    // Each pass takes one newline-terminated line, as in the help test above.
    for (size_t end; (end = entry.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = entry.substr(start, end - start);
        const std::string text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        SCOPED_TRACE(line);
        // Every tail of a bracketed name is listed, so a break falling anywhere inside ‹关键词› or
        // <关键词> is caught.
        for (const char* closing : {"，", "）", "关键词›", "键词›", "词›", "›", "关键词>", ">"})
            EXPECT_FALSE(text.starts_with(closing));
        for (const char* opening : {"‹", "<", "（"})
            EXPECT_FALSE(text.ends_with(opening));
    }
    // More than six line breaks shows that wrapping really happened and the checks above were not
    // vacuous.
    EXPECT_GT(std::count(entry.begin(), entry.end(), '\n'), 6);
}

}  // namespace
}  // namespace dp::tests
