#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "StoreFixture.h"
#include "store/CollectionStore.h"

namespace dp::tests {
namespace {

using ::testing::HasSubstr;

// A FIFO would hold an open up until a writer came; a device is no store.
// Both are refused at once, by name, and nothing is created beside them.
TEST(CollectionStore, AFifoOrADeviceAtTheStoresPathIsRefusedAtOnce) {
    ScratchDir dir;
    const std::filesystem::path fifo = dir.Path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path device = dir.Path() / "null";
    std::filesystem::create_symlink("/dev/null", device);
    for (const std::filesystem::path& file : {fifo, device}) {
        SCOPED_TRACE(file);
        auto opened = CollectionStore::Open(file);
        EXPECT_FALSE(opened.store);
        EXPECT_THAT(opened.message, HasSubstr("不是普通文件"));
        EXPECT_THAT(opened.message, HasSubstr(file.string()));
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    }
}

}  // namespace
}  // namespace dp::tests
