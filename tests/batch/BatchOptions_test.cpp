// The options of the batch command and its keywords file.
#include <gtest/gtest.h>

#include "batch/BatchOptions.h"
#include "text/Cp936.h"

namespace dp::tests {
namespace {

using batch::BatchOptions;
using batch::ParseBatchOptions;

// The first call gives only a keyword, so every other field must keep its default: source 1, sort
// 1, three pages, three picks, the current folder and the public search host. The second call sets
// each option once and mixes the spaced "--name value" form with the joined "--name=value" form.
TEST(BatchOptions, ChoicesAndHostsAreRead) {
    const BatchOptions none = ParseBatchOptions({"--keyword", "连衣裙"});
    ASSERT_EQ(none.outcome, BatchOptions::Outcome::Run) << none.message;
    EXPECT_EQ(none.keywords, std::vector<std::string>{"连衣裙"});
    EXPECT_EQ(none.source, 1);
    EXPECT_EQ(none.sort, 1);
    EXPECT_EQ(none.pages, 3);
    EXPECT_EQ(none.picks, 3);
    EXPECT_EQ(none.outDir, ".");
    EXPECT_EQ(none.hosts.endpoints.searchHost, "http://s.taobao.com");
    // merge, xlsx and demo are flags, so they stay false unless named.
    EXPECT_FALSE(none.merge || none.xlsx || none.hosts.demo);

    const BatchOptions all = ParseBatchOptions({"--keyword",
                                                " 连衣裙 ",
                                                "--keyword=半身裙",
                                                "--keywords-file",
                                                "k.txt",
                                                "--source",
                                                "tmall",
                                                "--order=sales",
                                                "--pages",
                                                "1",
                                                "--picks=7",
                                                "--out",
                                                "results/",
                                                "--merge",
                                                "--xlsx",
                                                "--cookie-file",
                                                "c.txt",
                                                "--data-dir",
                                                "store",
                                                "--search-host",
                                                "http://127.0.0.1:1/",
                                                "--service-a-host=HTTP://127.0.0.1:2",
                                                "--demo"});
    ASSERT_EQ(all.outcome, BatchOptions::Outcome::Run) << all.message;
    // The spaces around the first keyword are trimmed, and both --keyword values are kept in the
    // order given.
    EXPECT_EQ(all.keywords, (std::vector<std::string>{"连衣裙", "半身裙"}));
    EXPECT_EQ(all.keywordsFile, "k.txt");
    // "tmall" is read as source 2 and "sales" as sort 2, the numbers the batch run turns into the
    // mall tab and the sales order of its search.
    EXPECT_EQ(all.source, 2);
    EXPECT_EQ(all.sort, 2);
    EXPECT_EQ(all.pages, 1);
    EXPECT_EQ(all.picks, 7);
    EXPECT_EQ(all.outDir, "results/");
    EXPECT_TRUE(all.merge && all.xlsx && all.hosts.demo);
    EXPECT_EQ(all.cookieFile, "c.txt");
    EXPECT_EQ(all.dataDir, "store");
    EXPECT_EQ(all.hosts.endpoints.searchHost, "http://127.0.0.1:1");
    EXPECT_EQ(all.hosts.endpoints.serviceAHost, "http://127.0.0.1:2");
    // hosts.set records which host options were given. Only entries 0 and 1 are true here, for the
    // two hosts named above.
    EXPECT_TRUE(all.hosts.set[0] && all.hosts.set[1]);
    EXPECT_FALSE(all.hosts.set[2] || all.hosts.set[3]);
}

// Each demo answer by its name; naming one starts the demo.
TEST(BatchOptions, DemoAnswerNamesWhatTheDemoSearchPagesAnswer) {
    const struct {
        const char* value;
        sim::Answer answer;
    } cases[] = {
        {"login", sim::Answer::LoginRedirect}, {"verify", sim::Answer::Verification},
        {"403", sim::Answer::Forbidden},       {"429", sim::Answer::TooManyRequests},
        {"503", sim::Answer::Unavailable},     {"changed", sim::Answer::ChangedMarkup},
        {"normal", sim::Answer::Normal},
    };
    // Without --demo-answer the demo answer is Normal.
    EXPECT_EQ(ParseBatchOptions({"--keyword", "k"}).hosts.demoAnswer, sim::Answer::Normal);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const BatchOptions options =
            ParseBatchOptions({"--keyword", "k", std::string("--demo-answer=") + c.value});
        ASSERT_EQ(options.outcome, BatchOptions::Outcome::Run) << options.message;
        EXPECT_EQ(options.hosts.demoAnswer, c.answer);
        // Naming a demo answer switches the demo on even though --demo itself is absent.
        EXPECT_TRUE(options.hosts.demo);
    }
}

TEST(BatchOptions, MistakesGiveOneLineNamingThem) {
    // mentions is only a piece of the expected message, so the wording around it may change
    // freely.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{}, "no keyword"},
        {{"--merge"}, "no keyword"},
        {{"--keyword"}, "--keyword needs a value"},
        {{"--keyword", ""}, "empty"},
        {{"--keyword", "  "}, "empty"},
        {{"--keyword", "a\nb"}, "control character"},
        {{"--keyword", "\xFF"}, "UTF-8"},
        {{"--keyword", "😀"}, "GBK"},
        {{"--keyword", "k", "--source", "tb"}, "--source must be all or tmall"},
        {{"--keyword", "k", "--order", "price"}, "--order must be popularity or sales"},
        {{"--keyword", "k", "--pages", "4"}, "--pages must be 1, 2 or 3"},
        {{"--keyword", "k", "--pages", "02"}, "--pages must be 1, 2 or 3"},
        {{"--keyword", "k", "--picks", "0"}, "--picks must be a whole number from 1 to 20"},
        {{"--keyword", "k", "--picks", "21"}, "--picks must be a whole number from 1 to 20"},
        {{"--keyword", "k", "--picks", "3x"}, "not '3x'"},
        {{"--keyword", "k", "--picks", "-1"}, "--picks must be"},
        {{"--keyword", "k", "--merge=yes"}, "--merge takes no value"},
        {{"--keyword", "k", "--bogus"}, "unknown option '--bogus'"},
        {{"--keyword", "k", "stray"}, "unexpected argument 'stray'"},
        {{"--keyword", "k", "-x"}, "unexpected argument '-x'"},
        // What was typed is quoted with its control characters written out.
        {{"--keyword", "k", "stray\nline"}, "unexpected argument 'stray\\nline'"},
        {{"--keyword", "k", "--source", "\x1b[2J"}, "not '\\x1b[2J'"},
        {{"--keyword", "k", "--search-host", "ftp://x"}, "--search-host"},
        {{"--keyword", "k", "--version-host=http://x/40.html"}, "--version-host"},
        {{"--keyword", "k", "--out", ""}, "--out"},
        {{"--keyword", "k", "--demo-answer=captcha"}, "--demo-answer: 'captcha'"},
    };
    // A missing keyword is reported even when every other option is valid. "02" and "3x" fail
    // because numbers are matched exactly, not read leniently. The emoji is valid UTF-8 but is
    // refused because a keyword must be expressible in GBK.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mentions);
        const BatchOptions result = ParseBatchOptions(c.args);
        EXPECT_EQ(result.outcome, BatchOptions::Outcome::Error);
        EXPECT_NE(result.message.find(c.mentions), std::string::npos) << result.message;
        // The message must be one line holding no escape byte. A typed newline or ESC therefore
        // shows written out, as the quoted cases expect, and never reaches the terminal raw.
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << result.message;
        EXPECT_EQ(result.message.find('\x1b'), std::string::npos) << result.message;
    }
}

// Help wins even after a valid keyword. Its text must name every option, and it must also hold
// "130".
TEST(BatchOptions, HelpNamesEveryOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--keyword", "k", "--help"}}) {
        const BatchOptions help = ParseBatchOptions(args);
        ASSERT_EQ(help.outcome, BatchOptions::Outcome::ShowHelp);
        for (const char* option :
             {"--keyword", "--keywords-file", "--source", "--order", "--pages", "--out", "--merge",
              "--xlsx", "--cookie-file", "--data-dir", "--search-host", "--service-a-host",
              "--service-b-host", "--version-host", "--demo", "--demo-answer", "--help", "130",
              "--picks"}) {
            EXPECT_NE(help.message.find(option), std::string::npos) << option;
        }
    }
}

// ParseKeywordsFile reads raw bytes, one keyword a line. Lines may end in \n, \r\n or a lone \r;
// blank lines are skipped, spaces are trimmed and a UTF-8 byte-order mark is dropped. GBK text and
// UTF-16 text, with or without a byte-order mark, give the same keywords as UTF-8.
TEST(BatchOptions, KeywordsFileOneALine) {
    const struct {
        std::string bytes;
        std::vector<std::string> keywords;
        // nullptr means the file must parse with an empty error.
        const char* error;  // a part of it, or nullptr
    } cases[] = {
        {"连衣裙\n半身裙\n", {"连衣裙", "半身裙"}, nullptr},
        {"\xEF\xBB\xBF连衣裙\r\n\r\n  半身裙 \r\n", {"连衣裙", "半身裙"}, nullptr},
        {"连衣裙\r半身裙\r\r男装", {"连衣裙", "半身裙", "男装"}, nullptr},
        {"ok\rok2\r\xFF\r", {}, "line 3: the keyword is not valid UTF-8"},
        {"last without a line end", {"last without a line end"}, nullptr},
        {"", {}, nullptr},
        {"\n \n", {}, nullptr},
        {"ok\n\xFF\xFE\n", {}, "line 2: the keyword is not valid UTF-8"},
        {"ok\nok2\nsmile 😀\n", {}, "line 3"},
        {"a\tb\n", {}, "line 1: the keyword holds a control character"},
        // As Windows tools write text: GBK (Notepad's "ANSI"), UTF-16.
        {Utf8ToGbkText("连衣裙\r\n半身裙\r\n"), {"连衣裙", "半身裙"}, nullptr},
        {std::string("\xFF\xFE\xDE\x8F\x63\x88\xD9\x88\n\0", 10), {"连衣裙"}, nullptr},
        // UTF-16 without a byte-order mark, as some scripts save it.
        {std::string("\xDE\x8F\x63\x88\xD9\x88\r\0\n\0\x4A\x53\xAB\x8E\xD9\x88\r\0\n\0", 20),
         {"连衣裙", "半身裙"},
         nullptr},
        {std::string("\x8F\xDE\x88\x63\x88\xD9\0\r\0\n", 10), {"连衣裙"}, nullptr},
    };
    // One bad line refuses the whole file: keywords comes back empty, and error names that line by
    // its number, with blank lines counted. A file that is empty or holds only blank lines is no
    // error, just no keywords.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const batch::KeywordsFile file = batch::ParseKeywordsFile(c.bytes);
        EXPECT_EQ(file.keywords, c.keywords);
        if (c.error) {
            EXPECT_NE(file.error.find(c.error), std::string::npos) << file.error;
        } else {
            EXPECT_EQ(file.error, "");
        }
    }
}

// ParseCookieFile wants one cookie line. A UTF-8 byte-order mark, surrounding spaces, trailing
// blank lines and a "Cookie:" or "cookie:" prefix are stripped. Two lines split by \n or \r, a NUL
// byte, invalid UTF-8, or nothing left after the prefix are refused.
TEST(BatchOptions, CookieFileOneLine) {
    const struct {
        std::string bytes;
        const char* cookie;  // nullptr: refused
    } cases[] = {
        {"a=1; b=2\n", "a=1; b=2"},
        {"\xEF\xBB\xBF  a=1; b=2 \r\n\r\n", "a=1; b=2"},
        {"Cookie: a=1", "a=1"},
        {"cookie:a=1", "a=1"},
        {"", nullptr},
        {"\n\n", nullptr},
        {"Cookie:", nullptr},
        {"a=1\nb=2", nullptr},
        {"a=1\rb=2", nullptr},
        {std::string("a=1\0b=2", 7), nullptr},
        {"a=\xFF", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const batch::CookieFile file = batch::ParseCookieFile(c.bytes);
        if (c.cookie) {
            EXPECT_EQ(file.cookie, c.cookie);
            EXPECT_EQ(file.error, "");
        } else {
            // A refusal must leave cookie empty and error non-empty, so no partial cookie comes
            // back.
            EXPECT_EQ(file.cookie, "");
            EXPECT_NE(file.error, "");
        }
    }
}

}  // namespace
}  // namespace dp::tests
