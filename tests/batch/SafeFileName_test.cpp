// File names from any keyword.
#include <gtest/gtest.h>

#include "cli/SafeFileName.h"

namespace dp::tests {
namespace {

using cli::DistinctFileStems;
using cli::SafeFileStem;

// Separators and control characters, including C1 and line-separator characters, become "_".
// Reserved device names get a leading "_", while "com0" and "console" do not. Names that are blank
// or only dots become "keyword". Each invalid UTF-8 byte becomes one "_": the cut-off "\xE8\xBF"
// gives "__".
TEST(SafeFileName, EveryKeywordGivesANameTheFileSystemsTake) {
    const struct {
        std::string keyword;
        std::string stem;
    } cases[] = {
        {"连衣裙", "连衣裙"},
        {"dress 2024", "dress 2024"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"../../etc/passwd", "_.._etc_passwd"},
        {"..", "keyword"},
        {".", "keyword"},
        {"", "keyword"},
        {"   ", "keyword"},
        {".hidden", "hidden"},
        {"trailing. ", "trailing"},
        {"tab\there", "tab_here"},
        {"line\nbreak", "line_break"},
        {std::string("nul\0byte", 8), "nul_byte"},
        {"del\x7f", "del_"},
        {"c1\xC2\x85", "c1_"},
        {"why?<>:\"|*", "why_______"},
        {"CON", "_CON"},
        {"nul.txt", "_nul.txt"},
        {"com1", "_com1"},
        {"com0", "com0"},
        {"console", "console"},
        {"bad\xFFutf8", "bad_utf8"},
        {"\xE8\xBF", "__"},  // a cut-off character
        {"\xE2\x80\xA8sep", "_sep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(SafeFileStem(c.keyword), c.stem);
    }
}

TEST(SafeFileName, ALongKeywordIsCutAtAWholeCharacter) {
    std::string keyword;
    // 100 three-byte characters make 300 bytes, more than kMaxStemBytes.
    for (int i = 0; i < 100; ++i)
        keyword += "裙";  // three bytes each
    const std::string stem = SafeFileStem(keyword);
    EXPECT_LE(stem.size(), cli::kMaxStemBytes);
    // A length that is a multiple of 3 and a prefix of the keyword shows that the cut falls
    // between whole characters.
    EXPECT_EQ(stem.size() % 3, 0u);
    EXPECT_EQ(stem, keyword.substr(0, stem.size()));

    // A device name's mark counts against the length as well.
    // "nul.a" and 65 characters fill the 200 bytes before the mark.
    const std::string device = SafeFileStem("nul.a" + keyword);
    EXPECT_LE(device.size(), cli::kMaxStemBytes);
    EXPECT_TRUE(device.starts_with("_nul.a裙"));
    // After the 6 bytes of "_nul.a", only whole three-byte characters remain.
    EXPECT_EQ((device.size() - 6) % 3, 0u);
}

// Colliding stems get -2, -3 and so on by position, and case does not matter. The reserved
// "merged" is always suffixed. In {"a","a","a-2"}, the second "a" skips to "a-3" because the third
// keyword keeps "a-2".
TEST(SafeFileName, KeywordsThatMeetInOneNameGetDistinctFiles) {
    const struct {
        std::vector<std::string> keywords;
        std::vector<std::string> stems;
    } cases[] = {
        {{"a/b", "a_b"}, {"a_b", "a_b-2"}},
        {{"Dress", "dress", "DRESS"}, {"Dress", "dress-2", "DRESS-3"}},
        // A suffixed name never takes a later keyword's own name.
        {{"a", "a", "a-2"}, {"a", "a-3", "a-2"}},
        {{"merged", "x"}, {"merged-2", "x"}},
        {{"", "   ", "keyword"}, {"keyword", "keyword-2", "keyword-3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DistinctFileStems(c.keywords, {"merged"}), c.stems);
    }
}

}  // namespace
}  // namespace dp::tests
