/*
 * ScratchDir gives each test its own temporary folder, named after the process id, the suite and
 * the test. The folder is emptied when the object is created and removed when it is destroyed.
 * MakeItem and MakeCollection build data fixed by the collection number n and the item index i, so
 * a test can save a collection and compare it with what it loads back.
 */
#pragma once
// A scratch folder per test and collections with known contents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "store/Collection.h"
#include "table/LookupFailure.h"
#include "text/Cp936.h"
#include "text/Number.h"

namespace dp::tests {

class ScratchDir {
  public:
    ScratchDir() {
        // current_test_info is null outside a running test, so a ScratchDir must be created inside
        // a test body.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "dp_store_" + std::to_string(::getpid()) + "_" +
                           info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        m_path = std::filesystem::temp_directory_path() / name;
        // Clears anything left from an earlier run under the same name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// Item i of collection n: every field differs between items and collections;
// every fifth has a failure text, every seventh an empty delisting time.
inline CollectedItem MakeItem(int n, int i) {
    CollectedItem item;
    item.row = i + 1;
    // 44 items per page: i=43 gives page 1 and i=44 gives page 2.
    item.page = i / 44 + 1;
    // For example, n=1 and i=3 give 600000010003, which stays distinct while i is below 10000.
    item.itemId = IntegerToText(600000000000LL + n * 10000 + i);
    item.title =
        std::string("连衣裙 夏季 新款 ") + IntegerToText(n) + "-" + IntegerToText(i) + ",\"x\"";
    item.price = IntegerToText(10 + i) + ".90";
    item.payments = IntegerToText((n * 7 + i * 13) % 900);
    item.seller = std::string("店铺") + IntegerToText(i % 17);
    // The fifth-item check comes first, so i=34 (also 34%7==6) gets the failure text, not an empty
    // time.
    if (i % 5 == 4) {
        item.delistTime = ConnectionErrorText();
    } else if (i % 7 == 6) {
        item.delistTime.clear();
    } else {
        item.delistTime = std::string("2026年12月") + IntegerToText(1 + (i + n) % 28) +
                          std::string("日") + IntegerToText(i % 24) + std::string("时") +
                          IntegerToText(i % 60) + std::string("分");
    }
    item.address = "http://item.taobao.com/item.htm?id=" + item.itemId;
    return item;
}

inline Collection MakeCollection(int n, int items) {
    Collection c;
    c.info.keyword = std::string("连衣裙") + IntegerToText(n);
    // For example, n=1 gives source 2, sort 1 and pages 2.
    c.info.source = n % 2 + 1;
    c.info.sort = (n / 2) % 2 + 1;
    c.info.pages = n % 3 + 1;
    c.info.startedUnix = 1'800'000'000 + n * 60;
    c.info.endedUnix = c.info.startedUnix + 42;
    for (int i = 0; i < items; ++i)
        c.items.push_back(MakeItem(n, i));
    return c;
}

}  // namespace dp::tests
