// A child process saves collections one after another and is killed at a
// random moment, many times over; every collection it reported saved must
// still be there, whole, and the store must open.
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "StoreFixture.h"
#include "store/CollectionStore.h"

namespace dp::tests {
namespace {

constexpr int kItemsPerSave = 400;

[[noreturn]] void SaveUntilKilled(const std::filesystem::path& file, int firstNumber, int ackFd) {
    auto opened = CollectionStore::Open(file);
    if (!opened.store)
        ::_exit(3);
    for (int n = firstNumber;; ++n) {
        if (!opened.store->Save(MakeCollection(n, kItemsPerSave)).ok)
            ::_exit(4);
        if (::write(ackFd, &n, sizeof n) != sizeof n)
            ::_exit(5);
    }
}

std::set<int> ReadAcks(int fd) {
    std::set<int> acked;
    int n = 0;
    while (::read(fd, &n, sizeof n) == sizeof n)
        acked.insert(n);
    return acked;
}

TEST(KillDuringSave, EveryEarlierCollectionSurvives) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    std::mt19937 random(20261212);
    std::set<int> acked;
    for (int round = 0; round < 40; ++round) {
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            SaveUntilKilled(file, round * 1000, fds[1]);
        }
        ::close(fds[1]);
        // The first save of the round is waited for, so every round adds to
        // what must survive however slow the build; the kill then comes at a
        // random moment of the saves that follow.
        int first = 0;
        ASSERT_EQ(static_cast<ssize_t>(sizeof first), ::read(fds[0], &first, sizeof first))
            << "the child saved nothing in round " << round;
        acked.insert(first);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20'000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        const std::set<int> now = ReadAcks(fds[0]);
        ::close(fds[0]);
        acked.insert(now.begin(), now.end());

        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        std::set<int> present;
        for (const CollectionInfo& info : opened.store->List()) {
            const int n = static_cast<int>(
                TextToInteger(info.keyword.substr(std::string_view("连衣裙").size())));
            present.insert(n);
            // Whatever is listed is whole: a save is all or nothing.
            ASSERT_EQ(kItemsPerSave, info.itemCount) << n;
        }
        for (int n : acked)
            ASSERT_TRUE(present.count(n)) << "collection " << n << " was lost in round " << round;
        // Spot-check the newest one field by field.
        if (!present.empty()) {
            const int newest = *present.rbegin();
            const std::optional<Collection> loaded = opened.store->Load(opened.store->List()[0].id);
            ASSERT_TRUE(loaded);
            const Collection expected = MakeCollection(newest, kItemsPerSave);
            ASSERT_EQ(expected.items.size(), loaded->items.size());
            for (size_t i = 0; i < expected.items.size(); ++i)
                ASSERT_EQ(expected.items[i], loaded->items[i]) << i;
        }
    }
    SQLite::Database raw(file.string());
    EXPECT_EQ("ok", raw.execAndGet("PRAGMA integrity_check").getString());
    EXPECT_GE(acked.size(), 40u);
}

}  // namespace
}  // namespace dp::tests
