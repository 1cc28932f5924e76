// SQLite's failures in the reader's language: a code with a text of its own
// never shows SQLite's English; an unknown one keeps it after its number.
#include "store/SqliteErrorText.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "text/Cp936.h"
#include "text/MessageLanguage.h"

namespace dp::tests {
namespace {

// TearDown sets Chinese again, so the language a test picks cannot carry over into later tests.
class SqliteErrorTextTest : public testing::Test {
  protected:
    void TearDown() override { SetMessageLanguage(MessageLanguage::Chinese); }
};

TEST_F(SqliteErrorTextTest, KnownCodesSpeakTheReadersLanguage) {
    // The same English text goes with every known code, and no expected result contains it.
    const std::string english = "unable to open database file";
    const struct {
        int code;
        const char* chinese;
        const char* inEnglish;
    } cases[] = {
        {SQLITE_CANTOPEN, "文件无法打开（文件夹不存在或没有权限）",
         "the file cannot be opened (a missing folder, or no permission)"},
        {SQLITE_IOERR_WRITE, "读写出错（磁盘可能有故障）",
         "input/output error (the disk may be failing)"},
        {SQLITE_FULL, "磁盘已满", "disk full"},
        {SQLITE_PERM, "没有权限", "permission denied"},
        {SQLITE_BUSY_SNAPSHOT, "文件正被另一个程序占用", "another program holds the file"},
        {SQLITE_NOTADB, "文件已损坏，或不是本程序的历史记录库",
         "the file is damaged, or no collection history of this program"},
    };
    // Each code is checked in both languages, including extended codes such as SQLITE_IOERR_WRITE
    // and SQLITE_BUSY_SNAPSHOT.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        SetMessageLanguage(MessageLanguage::Chinese);
        EXPECT_EQ(SqliteErrorText(c.code, english), c.chinese);
        SetMessageLanguage(MessageLanguage::English);
        EXPECT_EQ(SqliteErrorText(c.code, english), c.inEnglish);
    }
}

TEST_F(SqliteErrorTextTest, AnUnknownCodeKeepsSqlitesWordsAfterItsNumber) {
    SetMessageLanguage(MessageLanguage::Chinese);
    // SQLITE_MISMATCH has no text of its own, so the number 20 comes first and SQLite's words
    // follow.
    EXPECT_EQ(SqliteErrorText(SQLITE_MISMATCH, "datatype mismatch"),
              "数据库错误 20: datatype mismatch");
    SetMessageLanguage(MessageLanguage::English);
    // With empty SQLite text, only the number is left and no colon follows it.
    EXPECT_EQ(SqliteErrorText(SQLITE_MISMATCH, ""), "database error 20");
}

}  // namespace
}  // namespace dp::tests
