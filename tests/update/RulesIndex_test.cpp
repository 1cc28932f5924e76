/*
 * Checks the rules index reader and the SHA-256 helper. A good index gives each entry's name,
 * date, hash and address in the order listed, while any one bad entry, a wrong top-level shape, a
 * repeated entry, too many entries or an oversized text turns the whole index into an error with
 * no rules. The hash is checked against the known digests of an empty text and a short one.
 */
#include "update/RulesIndex.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

// 64 lowercase hexadecimal digits, the form a hash in an entry must have.
const char* kSha = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Values are joined in without escaping, so callers pass text with no quotes or backslashes.
std::string Entry(const std::string& name, const std::string& date, const std::string& sha,
                  const std::string& url) {
    return "{\"name\":\"" + name + "\",\"date\":\"" + date + "\",\"sha256\":\"" + sha +
           "\",\"url\":\"" + url + "\"}";
}

TEST(RulesIndex, ReadsEachRulesNameDateHashAndAddress) {
    const RulesIndex index = ParseRulesIndex(
        "{\"rules\":[" + Entry("classic", "2026-12-20", kSha, "/rules/classic.json") + "," +
        Entry("v2", "2027-01-02", kSha, "https://example.com/v2.json") + "]}");
    ASSERT_EQ(index.error, "");
    ASSERT_EQ(index.rules.size(), 2u);
    EXPECT_EQ(index.rules[0].name, "classic");
    EXPECT_EQ(index.rules[0].date, "2026-12-20");
    EXPECT_EQ(index.rules[0].sha256, kSha);
    EXPECT_EQ(index.rules[1].url, "https://example.com/v2.json");
}

TEST(RulesIndex, RefusesTheWholeListForOneBadEntry) {
    const std::string good = Entry("classic", "2026-12-20", kSha, "/rules/classic.json");
    // The cases run in order: empty text, an array, rules not an array, the same entry twice, a
    // name with a path, a capital letter in the name, a month out of range, a date without dashes,
    // a short uppercase hash, an address naming another host, a file address, a space in the
    // address, an entry that is not an object, and a good index padded past the size limit.
    const std::string cases[] = {
        "",
        "[]",
        "{\"rules\":{}}",
        "{\"rules\":[" + good + "," + good + "]}",
        "{\"rules\":[" + Entry("../x", "2026-12-20", kSha, "/r") + "]}",
        "{\"rules\":[" + Entry("Classic", "2026-12-20", kSha, "/r") + "]}",
        "{\"rules\":[" + Entry("classic", "2026-13-20", kSha, "/r") + "]}",
        "{\"rules\":[" + Entry("classic", "20261220", kSha, "/r") + "]}",
        "{\"rules\":[" + Entry("classic", "2026-12-20", "ABC", "/r") + "]}",
        "{\"rules\":[" + Entry("classic", "2026-12-20", kSha, "//host/r") + "]}",
        "{\"rules\":[" + Entry("classic", "2026-12-20", kSha, "file:///etc/passwd") + "]}",
        "{\"rules\":[" + Entry("classic", "2026-12-20", kSha, "/a b") + "]}",
        "{\"rules\":[1]}",
        "{\"rules\":[" + good + "]}" + std::string(kMaxRulesIndexBytes, ' '),
    };
    for (const std::string& text : cases) {
        const RulesIndex index = ParseRulesIndex(text);
        EXPECT_NE(index.error, "") << text.substr(0, 200);
        // A failed read keeps none of the entries, not even the good ones before the bad one.
        EXPECT_TRUE(index.rules.empty());
    }
    std::string many = "{\"rules\":[";
    // Running i up to kMaxRulesInIndex inclusive builds one entry more than the limit, and the
    // names are all different, so only the count can fail it.
    for (size_t i = 0; i <= kMaxRulesInIndex; ++i)
        many += (i ? "," : "") + Entry("r" + std::to_string(i), "2026-12-20", kSha, "/r");
    EXPECT_NE(ParseRulesIndex(many + "]}").error, "");
}

TEST(RulesIndex, Sha256OfKnownTexts) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace dp::tests
