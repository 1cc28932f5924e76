// The rule in use: classic on a fresh install, remembered in the data folder
// once another takes over, chosen for one run without being remembered.
#include <gtest/gtest.h>

#include "rules/RuleBook.h"
#include "support/TempFolder.h"

namespace dp {
namespace {

TEST(RuleBook, AFreshInstallUsesClassicAndASwitchIsRemembered) {
    struct Folder {
        std::filesystem::path path = tests::NewTempFolder("dp-rulebook-");
        ~Folder() { std::filesystem::remove_all(path); }
        const std::filesystem::path& Path() const { return path; }
    } folder;
    RuleBook book;
    EXPECT_EQ(book.Active()->Name(), "classic");
    EXPECT_EQ(RememberedRuleName(folder.Path()), "");
    book.SetDataFolder(folder.Path());
    book.Switch(book.Find("h5api"));
    EXPECT_EQ(book.Active()->Name(), "h5api");
    EXPECT_EQ(RememberedRuleName(folder.Path()), "h5api");
    EXPECT_EQ(book.All().front()->Name(), "h5api");
    EXPECT_EQ(book.All().size(), 2u);
    // A choice for one run is not remembered.
    EXPECT_TRUE(book.SetActive("classic"));
    EXPECT_FALSE(book.SetActive("nosuch"));
    EXPECT_EQ(RememberedRuleName(folder.Path()), "h5api");
    book.Reset();
    EXPECT_EQ(book.Active()->Name(), "classic");
}

}  // namespace
}  // namespace dp
