/*
 * Turns an SQLite result code into a reason in the message language. Common primary codes get a
 * fixed text or the matching system error text. Every other code gets a generic text with its
 * number and SQLite's own text.
 */
#include "store/SqliteErrorText.h"

#include <sqlite3.h>

#include <cerrno>

#include "text/MessageLanguage.h"
#include "text/Number.h"
#include "text/SystemErrorText.h"

namespace dp {

std::string SqliteErrorText(int code, const std::string& sqliteText) {
    // The primary code: an extended code keeps it in its low byte.
    switch (code & 0xff) {
        case SQLITE_CANTOPEN:
            return InMessageLanguage("文件无法打开（文件夹不存在或没有权限）",
                                     "the file cannot be opened (a missing folder, or no "
                                     "permission)");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            // The permission, I/O, memory and disk-full codes reuse the system error texts for
            // EACCES, EIO, ENOMEM and ENOSPC.
            return SystemErrorText(EACCES);
        case SQLITE_IOERR:
            return SystemErrorText(EIO);
        case SQLITE_NOMEM:
            return SystemErrorText(ENOMEM);
        case SQLITE_FULL:
            return SystemErrorText(ENOSPC);
        case SQLITE_READONLY:
            return InMessageLanguage("文件是只读的", "the file is read-only");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return InMessageLanguage("文件正被另一个程序占用", "another program holds the file");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return InMessageLanguage("文件已损坏，或不是本程序的历史记录库",
                                     "the file is damaged, or no collection history of this "
                                     "program");
        case SQLITE_TOOBIG:
            return InMessageLanguage("一次采集的数据太大", "a collection too large to keep");
        default:
            break;
    }
    // The number printed is the full code as passed in, extended bits included; an empty
    // sqliteText adds nothing after it.
    return InMessageLanguage("数据库错误 ", "database error ") + IntegerToText(code) +
           (sqliteText.empty() ? std::string() : ": " + sqliteText);
}

}  // namespace dp
