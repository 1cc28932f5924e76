#include "net/MergeCookies.h"

#include "text/Cp936.h"

#include <gtest/gtest.h>

namespace dp::tests {
namespace {

struct MergeCase {
    std::string oldCookies;
    std::string newCookies;
    std::string merged;
    std::string newWithoutSpaces;
};

TEST(MergeCookiesTest, NewReplaceOldDeletedDropDuplicatesGo) {
    const MergeCase cases[] = {
        {"c=3", "a=1; b=2", "a=1; b=2; c=3", "a=1;b=2"},
        {"a=1; c=3", "a=9", "a=9; c=3", "a=9"},
        {"a=1; c=3", "a=deleted", "c=3", "a=deleted"},
        {"a=1; a=2", "", "a=1", ""},
        {"", "a=1;a=1", "a=1", "a=1;a=1"},
        {"x=hello world", "", "x=helloworld", ""},
        {"", "", "", ""},
        // a value that merely contains "deleted" is kept
        {"a=deleted1", "", "a=deleted1", ""},
        // the same name with another value among new cookies stays twice
        {"", "a=1;a=2", "a=1; a=2", "a=1;a=2"},
        // names are compared exactly
        {"A=1", "a=2", "a=2; A=1", "a=2"},
        // an entry without "=" is named by itself
        {"flag; c=3", "flag", "flag; c=3", "flag"},
        // empty entries between separators stay
        {"a=1;;b=2", "", "a=1; ; b=2", ""},
        // a trailing separator adds no entry
        {"a=1;", "b=2;", "b=2; a=1", "b=2;"},
        // only "=deleted" at the very end deletes
        {"a=1", "a=Deleted", "a=Deleted", "a=Deleted"},
    };
    for (const MergeCase& c : cases) {
        std::string oldCookies = c.oldCookies;
        std::string newCookies = c.newCookies;
        const std::string result = MergeCookies(oldCookies, newCookies);
        EXPECT_EQ(result, c.merged) << c.oldCookies << " + " << c.newCookies;
        EXPECT_EQ(oldCookies, c.merged) << c.oldCookies << " + " << c.newCookies;
        EXPECT_EQ(newCookies, c.newWithoutSpaces) << c.oldCookies << " + " << c.newCookies;
    }
}

TEST(MergeCookiesTest, IdeographicSpacesAreRemovedLikeAsciiSpaces) {
    std::string oldCookies = "x=甲　乙";
    std::string newCookies = "　y=1 ";
    EXPECT_EQ(MergeCookies(oldCookies, newCookies), "y=1; x=甲乙");
    EXPECT_EQ(newCookies, "y=1");
}

}  // namespace
}  // namespace dp::tests
