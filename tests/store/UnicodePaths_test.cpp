#include <gtest/gtest.h>

#include <filesystem>

#include "StoreFixture.h"
#include "store/CollectionStore.h"
#include "text/PathText.h"

namespace dp::tests {
namespace {

// A seller whose profile folder and chosen folder have Chinese names: the
// store opens, saves and reopens there (UTF-16 names on Windows, UTF-8 bytes
// here).
TEST(StorePaths, AChineseFolderHoldsTheStore) {
    ScratchDir dir;
    const std::filesystem::path folder =
        dir.Path() / PathFromUtf8("张三的数据") / PathFromUtf8("历史");
    const std::filesystem::path file = StoreFileIn(folder);
    int64_t id = 0;
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        ASSERT_TRUE(opened.store->Save(MakeCollection(1, 3), &id).ok);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(Utf8FromPath(file.parent_path().filename()), "历史");
    auto reopened = CollectionStore::Open(file);
    ASSERT_TRUE(reopened.store);
    const std::optional<Collection> loaded = reopened.store->Load(id);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items.size(), 3u);
}

}  // namespace
}  // namespace dp::tests
