#pragma once
// Names that are no plain file, for the tests of files refused before they
// are read: the folder itself, and here also a FIFO named `fifoName` inside
// it and the endless /dev/zero. Windows has neither FIFOs in folders nor
// /dev/zero, so there the folder stands alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace dp::tests {

inline std::vector<std::filesystem::path> NoPlainFiles(const std::filesystem::path& folder,
                                                       const std::string& fifoName) {
    std::vector<std::filesystem::path> names{folder};
#ifndef _WIN32
    const std::filesystem::path fifo = folder / fifoName;
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    names.push_back(fifo);
    names.emplace_back("/dev/zero");
#else
    static_cast<void>(fifoName);
#endif
    return names;
}

}  // namespace dp::tests
