/*
 * Checks RegexObject, which compiles a pattern with flags and runs it over a subject, keeping the
 * matches for later reads. The third to sixth Search arguments are case sensitivity, multiline
 * anchors, global matching and the quote escape; the tests show that the defaults are
 * case-insensitive, multiline and global. MatchCount, MatchText, SubMatchText, SubMatchCount,
 * ReplaceMatches and GetPattern all read the state the last Search left, with 1-based indexes for
 * both matches and groups. Copies share that state, and a failed compile leaves it empty.
 */
#include "regex/RegexObject.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "text/Utf8.h"

namespace dp::tests {
namespace {

// Every text below is written in UTF-8 and goes in and comes out as GBK.
std::vector<std::string> AllMatches(const RegexObject& re) {
    // Collects the match texts in order, 1 through MatchCount, giving an empty vector when nothing
    // matched.
    std::vector<std::string> out;
    for (int i = 1; i <= re.MatchCount(); ++i)
        out.push_back(re.MatchText(i));
    return out;
}

TEST(RegexObject, CountsMatchesAndReadsGroupsByNumber) {
    RegexObject re;
    // Two matches, "12人付款" and "3人付款", each with group 1 holding its digits.
    ASSERT_TRUE(re.Search("(\\d*)人付款", "12人付款，3人付款"));
    EXPECT_EQ(re.MatchCount(), 2);
    EXPECT_EQ(re.SubMatchText(1, 1), "12");
    EXPECT_EQ(re.SubMatchText(2, 1), "3");
    EXPECT_EQ(re.MatchText(2), "3人付款");
    EXPECT_EQ(re.SubMatchCount(), 1);
}

TEST(RegexObject, OutOfRangeIndexesGiveEmptyTextAndNoPosition) {
    RegexObject re;
    ASSERT_TRUE(re.Search("(\\d*)人付款", "12人付款，3人付款"));
    struct Case {
        int match;
        int group;
    };
    // Each case puts the match outside 1..2 or the group outside 1..1; group 0 is out of range
    // here, not the whole match.
    for (const Case c :
         {Case{3, 1}, Case{0, 1}, Case{-1, 1}, Case{1, 2}, Case{1, 0}, Case{1, -1}}) {
        // Starting at 7 shows that the call overwrites position with -2 rather than leaving it
        // alone.
        int position = 7;
        EXPECT_EQ(re.SubMatchText(c.match, c.group, &position), "") << c.match << "," << c.group;
        EXPECT_EQ(position, -2) << c.match << "," << c.group;
    }
    // With two matches, index 0 and index 3 both fall outside the range.
    for (int match : {0, 3}) {
        int position = 7;
        EXPECT_EQ(re.MatchText(match, &position), "");
        EXPECT_EQ(position, -2);
    }
}

TEST(RegexObject, IgnoresCaseUnlessCaseSensitive) {
    RegexObject re;
    EXPECT_TRUE(re.Search("ab", "xAbx"));
    EXPECT_EQ(re.MatchCount(), 1);
    EXPECT_EQ(re.MatchText(1), "Ab");
    // Search still returns true with zero matches, so its result reports that the pattern
    // compiled, not that anything was found.
    EXPECT_TRUE(re.Search("ab", "xAbx", /*caseSensitive=*/true));
    EXPECT_EQ(re.MatchCount(), 0);
    // Letters beyond ASCII fold too: Greek capital and small omega.
    EXPECT_TRUE(re.Search("ω+", "ΩωΩ"));
    EXPECT_EQ(re.MatchText(1), "ΩωΩ");
}

TEST(RegexObject, RefusedPatternFailsAndLeavesNothing) {
    RegexObject re;
    ASSERT_TRUE(re.Search("a", "a"));
    // The earlier match of "a" is gone after the refused pattern: a failed compile clears the
    // results as well.
    EXPECT_FALSE(re.Search("(", "(a)"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);
    EXPECT_EQ(re.MatchText(1), "");
    EXPECT_EQ(re.ReplaceMatches("x"), "");
    // This passes if either pattern is refused.
    EXPECT_FALSE(re.Search("a{2", "a") && re.Search("[a", "a"));
}

TEST(RegexObject, GroupThatTookNoPartIsEmpty) {
    RegexObject re;
    // Group 2 took no part, so it reads as out of range (-2); an empty group that did match has a
    // real position, as a later test shows.
    ASSERT_TRUE(re.Search("(a)|(b)", "a"));
    int position = 7;
    EXPECT_EQ(re.SubMatchText(1, 2, &position), "");
    EXPECT_EQ(position, -2);
    EXPECT_EQ(re.SubMatchText(1, 1, &position), "a");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(re.SubMatchCount(), 2);
}

TEST(RegexObject, DotStopsAtLineFeedOnly) {
    RegexObject re;
    const std::string pattern = "title=\"(.*)\"";
    // The dot refuses "\n", so the quoted text cannot span lines and Search returns true with no
    // match.
    ASSERT_TRUE(re.Search(pattern, "<a title=\"one\ntwo\">"));
    EXPECT_EQ(re.MatchCount(), 0);
    // "\r" is an ordinary character to the dot.
    ASSERT_TRUE(re.Search(pattern, "<a title=\"one\rtwo\">"));
    EXPECT_EQ(re.SubMatchText(1, 1), "one\rtwo");
    // A class of both halves crosses a line feed where the dot cannot.
    ASSERT_TRUE(re.Search("a[\\S\\s]b", "a\nb"));
    EXPECT_EQ(re.MatchCount(), 1);
}

TEST(RegexObject, LineAnchorsFollowTheMultilineFlag) {
    struct Case {
        const char* pattern;
        const char* subject;
        bool multiline;
        int count;
    };
    // In multiline mode "\r" also ends a line: "^\w" finds a, b and c. Without it, "$" does not
    // match before a final "\n" ("a$" on "a\n" gives 0). "^$" finds the empty line after a
    // trailing "\n".
    const Case cases[] = {
        {"^b", "a\nb", true, 1},      {"^b", "a\nb", false, 0},     {"a$", "a\nb", true, 1},
        {"a$", "a\nb", false, 0},     {"a$", "a\n", false, 0},      {"b$", "ab", false, 1},
        {"^b", "a\rb", true, 1},      {"a$", "a\r\nb", true, 1},    {"^$", "a\n", true, 1},
        {"^\\w", "a\nb\rc", true, 3}, {"\\w$", "a\nb\rc", true, 3}, {"^a", "ba", true, 0},
    };
    for (const Case& c : cases) {
        RegexObject re;
        // A fresh object per case, so no state carries over from the previous pattern.
        ASSERT_TRUE(re.Search(c.pattern, c.subject, false, c.multiline)) << c.pattern;
        EXPECT_EQ(re.MatchCount(), c.count) << c.pattern << " on " << c.subject;
    }
}

TEST(RegexObject, YenSignIsOneCharacter) {
    RegexObject re;
    // The full-width yen sign is a single double-byte GBK character.
    ASSERT_TRUE(re.Search("￥(\\d+)", "价格：￥12元"));
    EXPECT_EQ(re.SubMatchText(1, 1), "12");
    // One character, so "." takes the whole sign and never half of it.
    ASSERT_TRUE(re.Search("(.)12", "￥12"));
    EXPECT_EQ(re.SubMatchText(1, 1), "￥");
}

TEST(RegexObject, GlobalFlagTakesAllOrFirst) {
    RegexObject re;
    // The fifth argument set to false keeps only the first match.
    ASSERT_TRUE(re.Search("\\d+", "1 22 333", false, true, /*global=*/false));
    EXPECT_EQ(AllMatches(re), std::vector<std::string>{"1"});
    ASSERT_TRUE(re.Search("\\d+", "1 22 333"));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"1", "22", "333"}));
}

TEST(RegexObject, EmptyMatchMovesOnByOneCharacter) {
    RegexObject re;
    // Trace: an empty match at 0, "x" at 1, an empty match at 2 before "b", and one at the end,
    // four in all.
    ASSERT_TRUE(re.Search("x*", "axb"));
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"", "x", "", ""}));
    // A double-byte character is one step, not two.
    ASSERT_TRUE(re.Search("x*", "中x"));
    // The three matches are an empty one before "中", "x", and an empty one at the end.
    EXPECT_EQ(AllMatches(re), (std::vector<std::string>{"", "x", ""}));
    // An empty pattern on an empty subject still yields one empty match.
    ASSERT_TRUE(re.Search("", ""));
    EXPECT_EQ(re.MatchCount(), 1);
}

TEST(RegexObject, QuoteEscapeRestoresDoubleQuotes) {
    RegexObject re;
    const std::string subject = "<a title=\"t1\" trace=\"auction\">";
    // The sixth argument turns each "#引号" into a double quote before compiling, and GetPattern
    // then reports the rewritten text.
    ASSERT_TRUE(re.Search("title=#引号(.*?)#引号", subject, false, true, true, true));
    EXPECT_EQ(re.SubMatchText(1, 1), "t1");
    EXPECT_EQ(re.GetPattern(), "title=\"(.*?)\"");
    // Without the flag, "#引号" is literal text and finds nothing in the subject.
    ASSERT_TRUE(re.Search("title=#引号(.*?)#引号", subject));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.GetPattern(), "title=#引号(.*?)#引号");
}

TEST(RegexObject, GetPatternGivesTheLastPattern) {
    RegexObject re;
    EXPECT_EQ(re.GetPattern(), "");
    // GetPattern keeps the pattern even when it found nothing, and even when it failed to compile.
    ASSERT_TRUE(re.Search("(\\d*)人收货", "x"));
    EXPECT_EQ(re.GetPattern(), "(\\d*)人收货");
    EXPECT_FALSE(re.Search("(", "x"));
    EXPECT_EQ(re.GetPattern(), "(");
}

TEST(RegexObject, ReadingBeforeAnySearchGivesEmptyValues) {
    const RegexObject re;
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);
    EXPECT_EQ(re.MatchText(1), "");
    EXPECT_EQ(re.SubMatchText(1, 1), "");
    EXPECT_EQ(re.ReplaceMatches("x"), "");
}

TEST(RegexObject, ReplaceMatchesExpandsTheReplacementCodes) {
    struct Case {
        const char* pattern;
        const char* subject;
        bool global;
        const char* replacement;
        const char* expected;
    };
    // The cases cover "$n" as a group, "$`", "$&" and "$'" as the text before, the match and the
    // text after, and "$$" as a dollar. "$2" with no such group, "$0" and a lone "$" stay literal.
    // A group that took no part gives "". "$10" with one group reads as "$1" followed by "0".
    // Empty matches insert at each of the three places.
    const Case cases[] = {
        {"(\\d+)人", "12人，3人", true, "[$1]", "[12]，[3]"},
        {"(\\d+)人", "12人，3人", false, "[$1]", "[12]，3人"},
        {"b", "abc", true, "<$`|$&|$'>", "a<a|b|c>c"},
        {"b", "abc", true, "$$1 $2 $0 $", "a$1 $2 $0 $c"},
        {"(a)(b)?", "a", true, "[$2]", "[]"},
        {"(a)", "a", true, "$10", "a0"},
        {"x*", "中b", true, "-", "-中-b-"},
        {"z", "中文", true, "-", "中文"},
        {"文", "中文", true, "", "中"},
    };
    for (const Case& c : cases) {
        RegexObject re;
        ASSERT_TRUE(re.Search(c.pattern, c.subject, false, true, c.global));
        EXPECT_EQ(re.ReplaceMatches(c.replacement), c.expected)
            << c.pattern << " " << c.replacement;
    }
}

TEST(RegexObject, SubMatchCountComesFromTheFirstMatch) {
    RegexObject re;
    // With no match the count is 0 even though the pattern has three groups.
    ASSERT_TRUE(re.Search("(a)(b)(c)?", "xyz"));
    EXPECT_EQ(re.SubMatchCount(), 0);
    // The unmatched optional (c) still counts, giving 3.
    ASSERT_TRUE(re.Search("(a)(b)(c)?", "ab"));
    EXPECT_EQ(re.SubMatchCount(), 3);
    ASSERT_TRUE(re.Search("ab", "ab"));
    EXPECT_EQ(re.SubMatchCount(), 0);
}

TEST(RegexObject, CopiesShareTheState) {
    RegexObject first;
    ASSERT_TRUE(first.Search("\\d", "1 2"));
    // The copy shares the state, so the search through second is what first reports afterwards.
    RegexObject second(first);
    EXPECT_EQ(second.MatchCount(), 2);
    ASSERT_TRUE(second.Search("x", "xxx"));
    EXPECT_EQ(first.MatchCount(), 3);
    EXPECT_EQ(first.GetPattern(), "x");

    RegexObject third;
    // Assignment shares the state as well, so the later search through first shows up in third.
    third = first;
    ASSERT_TRUE(first.Search("y", "y"));
    EXPECT_EQ(third.MatchCount(), 1);
    // A copy outlives the object it came from.
    RegexObject survivor = [] {
        RegexObject local;
        local.Search("(k)", "k");
        return RegexObject(local);
    }();
    EXPECT_EQ(survivor.SubMatchText(1, 1), "k");
}

// position is the byte offset within the UTF-8 subject where the returned
// text stands, so a Chinese character before it counts three.
TEST(RegexObject, PositionIsTheByteOffset) {
    RegexObject re;
    // "中" takes three bytes, so the first "a" is at 3 and the second at 3 + 1 + 3 = 7.
    ASSERT_TRUE(re.Search("a", "中a中a"));
    int position = 0;
    EXPECT_EQ(re.MatchText(1, &position), "a");
    EXPECT_EQ(position, 3);
    EXPECT_EQ(re.MatchText(2, &position), "a");
    EXPECT_EQ(position, 7);

    // The group starts after "中" and the first "a": 3 + 1 = 4.
    ASSERT_TRUE(re.Search("a(a)", "中aa"));
    EXPECT_EQ(re.SubMatchText(1, 1, &position), "a");
    EXPECT_EQ(position, 4);  // the group's own place, not the first "a" after the match start

    // "共有" takes six bytes, so "12" starts at 6.
    ASSERT_TRUE(re.Search("(\\d+)人", "共有12人"));
    EXPECT_EQ(re.SubMatchText(1, 1, &position), "12");
    EXPECT_EQ(position, 6);

    // An empty group that took part has the place where it matched.
    ASSERT_TRUE(re.Search("文(x*)", "中文"));
    EXPECT_EQ(re.SubMatchText(1, 1, &position), "");
    EXPECT_EQ(position, 6);
}

// Bytes that are no UTF-8 still count as the bytes they are in the subject.
TEST(RegexObject, PositionCountsBytesThatAreNoOrdinaryCharacter) {
    struct Case {
        const char* name;
        std::string before;
    };
    // Each prefix holds bytes that are no valid character; the group's position must still equal
    // the prefix's byte length.
    const Case cases[] = {
        {"lead byte without trail byte", std::string("\x81 ", 2)},
        {"pair the code page lacks", std::string("\xA1\x40", 2)},
        {"euro sign in one byte", std::string("\x80", 1)},
        {"all of them", std::string("\xA1\x40\x80\x81 ", 5) + std::string("中")},
    };
    for (const Case& c : cases) {
        RegexObject re;
        ASSERT_TRUE(re.Search("(b)", c.before + "b"));
        int position = 0;
        EXPECT_EQ(re.SubMatchText(1, 1, &position), "b") << c.name;
        EXPECT_EQ(position, static_cast<int>(c.before.size())) << c.name;
    }
}

// The subject is matched as well-formed UTF-8: every byte that begins no
// character comes back as "?", every character as it is.
TEST(RegexObject, WholeSubjectComesBackWellFormed) {
    const std::string subjects[] = {
        std::string("\x81"
                    "a"
                    "bcdefghijkl",
                    12),                 // a trail byte in the ASCII range
        std::string("abcdefgh\x81", 9),  // a lead byte at the very end
        std::string("\x80\xFF\x81\x7F\xA3\xA4xyz", 9),
        std::string("12345678中文ABCDEFGH￥12元，全角１２") + "\r\n",
    };
    for (const std::string& subject : subjects) {
        RegexObject re;
        // Without multiline, "^[\s\S]*" takes the whole subject as one match.
        ASSERT_TRUE(re.Search("^[\\s\\S]*", subject, false, false));
        EXPECT_EQ(re.MatchText(1), WellFormedUtf8(subject));
    }
}

TEST(RegexObject, TextsEndAtTheirFirstZeroByte) {
    RegexObject re;
    // The subject ends at the zero byte, leaving "ab" with a single "b".
    ASSERT_TRUE(re.Search("b", std::string("ab\0b", 4)));
    EXPECT_EQ(re.MatchCount(), 1);
    // The pattern ends at the zero byte too, so the unbalanced "(" is never read and "a" compiles.
    ASSERT_TRUE(re.Search(std::string("a\0(", 3), "a"));
    EXPECT_EQ(re.MatchCount(), 1);
}

// The VBScript syntax where PCRE2 would read the same text differently.
TEST(RegexObject, ReadsPatternsInTheVbscriptSyntax) {
    struct Case {
        const char* pattern;
        const char* subject;
        int count;
    };
    // The cases show these readings: "[[]" is a class holding "[", and "[[:alpha:]]" is a class
    // followed by a literal "]". "a[]" never matches, while "[^]" matches any character including
    // "\n". A back-reference to a group that took no part matches empty, and "\b" counts between
    // "中" and "x".
    const Case cases[] = {
        {"a\\vb", "a\vb", 1},    {"a\\vb", "a\nb", 0},  // \v is the vertical tab only
        {"\\h\\A\\Q", "hAQ", 1},                        // unknown escapes are the letter
        {"\\u4e2d", "中", 1},    {"\\x41", "A", 1},          {"\\cJ", "\n", 1},
        {"[[]", "[", 1},         {"[[:alpha:]]", "a]", 1},   {"[[:alpha:]]", "b", 0},
        {"a[]", "a", 0},         {"a[^]b", "a\nb", 1},       {"(a)?b\\1", "b", 1},
        {"\\d", "１", 0},  // \d is ASCII only
        {"\\s", "　", 0},        {"\\s", "\t\v\f\r\n ", 6},  {"\\w", "中", 0},
        {"\\bx", "中x", 1},      {"[\\S|\\s]*?b", "a|b", 1}, {"a|b", "ab", 2},
    };
    for (const Case& c : cases) {
        RegexObject re;
        ASSERT_TRUE(re.Search(c.pattern, c.subject)) << c.pattern;
        EXPECT_EQ(re.MatchCount(), c.count) << c.pattern << " on " << c.subject;
    }
}

// A leading "[\S\s]*?" is matched by searching what follows it; the results
// must equal those of the same pattern run as written.
TEST(RegexObject, LeadingLazyAnyClassGivesTheSameMatches) {
    struct Case {
        const char* rest;
        const char* subject;
        bool global;
    };
    const Case cases[] = {
        {"&ends=(\\d{3})", "x&ends=12&ends=345\n&ENDS=678x", true},
        {"&ends=(\\d{3})", "x&ends=12&ends=345\n&ENDS=678x", false},
        {"&ends=(\\d{3})", "no stamp at all", true},
        {"(b*)", "abba", true},
        {"", "ab", true},
        {"(a)|b", "cab", true},
        {"\\bb(\\w)", "ab bc b", true},
        {"(?=c)", "abcc", true},
        {"^c", "ab\ncd\rce", true},
        {"中(文)", "中中文文中文", true},
    };
    for (const Case& c : cases) {
        // Four spellings of "any character, lazily" that must all act the same.
        for (const char* prefix : {"[\\S\\s]*?", "[\\S|\\s]*?", "[\\s\\S]*?", "[^]*?"}) {
            RegexObject fast;
            RegexObject plain;
            ASSERT_TRUE(
                fast.Search(std::string(prefix) + c.rest, c.subject, false, true, c.global));
            // A group around the class keeps the pattern from being rewritten.
            ASSERT_TRUE(plain.Search(std::string("(?:") + prefix + ")" + c.rest, c.subject, false,
                                     true, c.global));
            ASSERT_EQ(fast.MatchCount(), plain.MatchCount()) << prefix << c.rest;
            for (int i = 1; i <= fast.MatchCount(); ++i) {
                int fastPosition = 0;
                int plainPosition = 0;
                EXPECT_EQ(fast.MatchText(i, &fastPosition), plain.MatchText(i, &plainPosition));
                EXPECT_EQ(fastPosition, plainPosition);
                for (int g = 1; g <= fast.SubMatchCount(); ++g) {
                    EXPECT_EQ(fast.SubMatchText(i, g), plain.SubMatchText(i, g));
                }
            }
            // The replacement built from each object's matches must agree as well.
            EXPECT_EQ(fast.ReplaceMatches("<$&>"), plain.ReplaceMatches("<$&>"));
        }
    }
}

// Compiled patterns are kept for reuse; none may stand in for another.
TEST(RegexObject, ReusedPatternsKeepTheirOwnMeaning) {
    RegexObject re;
    for (int round = 0; round < 2; ++round) {
        for (int n = 1; n <= 40; ++n) {
            // Every count n must give a first match of exactly n letters, in both rounds, even
            // though each pattern is compiled only once.
            ASSERT_TRUE(re.Search("a{" + std::to_string(n) + "}", std::string(45, 'a')));
            EXPECT_EQ(re.MatchText(1).size(), static_cast<size_t>(n));
        }
        // This leading lazy class must still match "ab" and not behave like a bare "b"; the next
        // search of "b" must not take its place.
        ASSERT_TRUE(re.Search("[\\s\\S]*?b", "ab"));
        EXPECT_EQ(re.MatchText(1), "ab");
        ASSERT_TRUE(re.Search("b", "ab"));
        EXPECT_EQ(re.MatchText(1), "b");
    }
}

TEST(RegexObject, ThreadsSearchTheSamePatternAtOnce) {
    const std::string pattern = "(\\d+)人付款";
    const std::string subject = "1人付款 22人付款 333人付款";
    std::vector<std::thread> threads;
    std::vector<int> good(4, 0);
    // Four threads each run 200 searches, alternating two patterns; both patterns find three
    // matches whose third group is "333".
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                RegexObject re;
                re.Search(k % 2 ? pattern : "(\\d+)", subject);
                // Each thread adds only to its own slot of good, so the threads never write the
                // same counter.
                good[t] += re.MatchCount() == 3 && re.SubMatchText(3, 1) == "333";
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 200));
}

}  // namespace
}  // namespace dp::tests
