/*
 * Keeps the collection history in one SQLite file. Open checks the path, opens the file for
 * writing or falls back to reading, and refuses files of another layout or of a newer version. It
 * then sets WAL, migrates the schema and reads a page, so any trouble becomes one message in
 * Opened with a null store. Every later method takes m_mutex, so threads take turns on the one
 * connection. SQLite errors are caught there and, sorted by TroubleOf, turned into StoreResult
 * messages. A collection is a head row in `collection` plus its rows in `item`, kept in order by
 * seq; the own items are one table, replaced whole on each save.
 */
#include "store/CollectionStore.h"

#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "store/SqliteErrorText.h"
#include "store/StoreFailure.h"
#include "store/StoreRows.h"
#include "store/StoreSchema.h"
#include "text/MessageLanguage.h"
#include "text/Number.h"
#include "text/PathText.h"
#include "text/SystemErrorText.h"

namespace dp {

namespace {

// Paths in messages are UTF-8, like every other text the core shows.
std::string PathText(const std::filesystem::path& path) {
    return Utf8FromPath(path);
}

// The kinds of SQLite failure that get their own wording; every other code is Other, and the
// messages then show SQLite's own detail text.
enum class Trouble { ReadOnly, Full, Corrupted, Busy, Other };

Trouble TroubleOf(int code) {
    // Extended result codes keep the primary code in the low byte, so the mask sorts variants such
    // as SQLITE_BUSY_SNAPSHOT or SQLITE_READONLY_DBMOVED under their primary case.
    switch (code & 0xff) {
        case SQLITE_READONLY:
            return Trouble::ReadOnly;
        case SQLITE_FULL:
            return Trouble::Full;
        case SQLITE_CORRUPT:
        // A file whose header is not a database's is reported as damaged, the same as a corrupted
        // one.
        case SQLITE_NOTADB:
            return Trouble::Corrupted;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Trouble::Busy;
        default:
            return Trouble::Other;
    }
}

// The store's messages, in the message language: Chinese for the
// window, English for a batch run under another locale.
std::string Say(const char* chineseUtf8, const char* english) {
    return InMessageLanguage(chineseUtf8, english);
}

// Shown when Open ends up read-only but the store is still usable: the list and old collections
// can be read, saves are refused.
std::string ReadOnlyMessage(const std::filesystem::path& file) {
    return Say("历史记录库是只读的：", "The collection history is read-only: ") + PathText(file) +
           Say("\n这次运行不保存新的采集结果；已有的历史记录仍可查看。",
               "\nThis run saves no new collections; the history can still be viewed.");
}

// Used when the store cannot be opened or a read fails. Only Corrupted and Other add SQLite's
// detail in brackets; the other kinds name the trouble and the path alone.
std::string UnusableMessage(const std::filesystem::path& file, Trouble trouble,
                            const std::string& detail) {
    const std::string path = PathText(file);
    const std::string notUsed =
        Say("\n这次运行不使用历史记录。", "\nThis run does without the collection history.");
    switch (trouble) {
        case Trouble::ReadOnly:
            return Say("历史记录库是只读的，无法使用：",
                       "The collection history is read-only and cannot be used: ") +
                   path + notUsed;
        case Trouble::Corrupted:
            return Say("历史记录库已损坏，无法读取：",
                       "The collection history is damaged and cannot be read: ") +
                   path + Say("（", " (") + detail +
                   Say("）\n这次运行不使用历史记录；文件保持原样，可以把它移走后重新启动。",
                       ")\nThis run does without the collection history; the file is left as "
                       "it is: move it away and start again.");
        case Trouble::Full:
            return Say("磁盘已满，历史记录库无法使用：",
                       "The disk is full; the collection history cannot be used: ") +
                   path + notUsed;
        case Trouble::Busy:
            return Say("历史记录库正被另一个窗口长时间占用：",
                       "Another window has held the collection history for too long: ") +
                   path + notUsed;
        case Trouble::Other:
            break;
    }
    return Say("无法打开历史记录库：", "The collection history cannot be opened: ") + path +
           Say("（", " (") + detail + Say("）", ")") + notUsed;
}

// Built for a failed write: the action first, then the reason. The detail text appears only for
// Other. The closing line holds because each write runs in a transaction that is rolled back when
// it throws.
std::string FailedMessage(const char* chineseWhat, const char* englishWhat,
                          const std::filesystem::path& file, Trouble trouble,
                          const std::string& detail) {
    const std::string path = PathText(file);
    std::string reason;
    switch (trouble) {
        case Trouble::ReadOnly:
            reason = Say("历史记录库是只读的", "the collection history is read-only");
            break;
        case Trouble::Full:
            reason = Say("磁盘已满", "the disk is full");
            break;
        case Trouble::Corrupted:
            reason = Say("历史记录库已损坏", "the collection history is damaged");
            break;
        case Trouble::Busy:
            reason =
                Say("历史记录库正被另一个窗口占用", "another window holds the collection history");
            break;
        case Trouble::Other:
            reason = detail;
            break;
    }
    return Say(chineseWhat, englishWhat) + Say("（", " (") + reason + Say("）：", "): ") + path +
           Say("\n之前的历史记录都还在。", "\nThe earlier collections are all still there.");
}

std::string SaveFailedMessage(const std::filesystem::path& file, Trouble trouble,
                              const std::string& detail) {
    return FailedMessage("采集结果没有存入历史记录库",
                         "The collection was not saved in the collection history", file, trouble,
                         detail);
}

// Names both versions: a file at layout 9 read by this program gives "layout 9" and "up to 7".
std::string NewerMessage(const std::filesystem::path& file, int version) {
    return Say("历史记录库由更新版本的程序写入（库结构第",
               "The collection history was written by a newer version of the program (layout ") +
           IntegerToText(version) +
           Say("版，本程序只认识到第", "; this program knows layouts up to ") +
           IntegerToText(CollectionStore::kSchemaVersion) + Say("版）：", "): ") + PathText(file) +
           Say("\n这次运行不使用历史记录；请使用新版本的程序。",
               "\nThis run does without the collection history; use the newer program.");
}

// A freshly created empty database reads 0 here, which is SQLite's default.
int UserVersion(SQLite::Database& db) {
    return db.execAndGet("PRAGMA user_version").getInt();
}

// Whether the file is this tool's store at a version this program knows,
// or an empty database that may become one: its tables, columns, indexes,
// triggers and views are exactly what the schema steps make. Only reads come
// before it, in one read transaction so a second process's migration is seen
// whole or not at all.
bool IsOwnStore(SQLite::Database& db) {
    SQLite::Transaction reading(db, SQLite::TransactionBehavior::DEFERRED);
    const int version = UserVersion(db);
    // A version above kSchemaVersion counts as own without its layout being checked, since this
    // program cannot know newer layouts; Open then turns it away with NewerMessage instead of
    // ForeignMessage.
    const bool own = version > CollectionStore::kSchemaVersion || HasOwnLayout(db, version);
    // If HasOwnLayout throws, the Transaction's destructor rolls back and the exception reaches
    // Open's catch.
    reading.commit();
    return own;
}

std::string ForeignMessage(const std::filesystem::path& file) {
    return Say("历史记录库的位置上是另一个数据库，不是本工具的历史记录库：",
               "The file where the collection history belongs is another database, not this "
               "tool's history: ") +
           PathText(file) +
           Say("\n这次运行不使用历史记录；那个文件保持原样，可以把它移走后重新启动。",
               "\nThis run does without the collection history; that file is left as it is: "
               "move it away and start again.");
}

// Nothing but a plain file is opened as the store: a FIFO would hold the
// open up for good, and a folder or a device is no store. Asked by its status
// alone, without opening it. Empty when the path is free or a plain file.
std::string NotAFileMessage(const std::filesystem::path& file) {
    std::error_code error;
    // Asked with an error_code so nothing throws. status follows symbolic links, so a link to a
    // plain file passes.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::directory)
        return Say("无法打开历史记录库（是文件夹，不是文件）：",
                   "The collection history cannot be opened (a folder, not a file): ") +
               PathText(file) +
               Say("\n这次运行不使用历史记录。", "\nThis run does without the collection history.");
    // An error (a folder that cannot be searched, say) returns empty as well, leaving the open
    // itself to fail and report it.
    if (error || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::regular)
        return {};
    return Say("无法打开历史记录库（不是普通文件，是管道、设备或套接字）：",
               "The collection history cannot be opened (not a plain file but a pipe, a device "
               "or a socket): ") +
           PathText(file) +
           Say("\n这次运行不使用历史记录。", "\nThis run does without the collection history.");
}

// Brings the schema up to date in one write transaction, so a second process
// opening the same file at the same moment waits and then finds it done.
// Returns the version found, which may be newer than this program's.
int Migrate(SQLite::Database& db) {
    int version = UserVersion(db);
    // An up-to-date store returns here without taking the write lock, so opening it never waits on
    // another writer.
    if (version >= CollectionStore::kSchemaVersion)
        return version;
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    // Read again under the write lock: another process may have migrated between the first read
    // and the lock, and its steps must not be applied a second time.
    version = UserVersion(db);
    if (version >= CollectionStore::kSchemaVersion)
        return version;
    ApplySchemaSteps(db, version, CollectionStore::kSchemaVersion);
    transaction.commit();
    // Returns the version found before the steps, not the one written; Open only tests it for
    // being newer, so a lower value is harmless there.
    return version;
}

// A moment as Unix seconds, 0 for none; and back.
int64_t MomentSeconds(const DateTime& t) {
    // EarliestDateTime, the "none" value, is stored as 0, and MomentOf maps 0 back to it; so a
    // real moment at exactly Unix second 0 would come back as none.
    return t == EarliestDateTime() ? 0 : UnixSecondsFromMarketTime(t);
}
DateTime MomentOf(int64_t unixSeconds) {
    return unixSeconds == 0 ? EarliestDateTime() : MarketTimeFromUnixSeconds(unixSeconds);
}

// Column indexes follow kInfoColumns; the two must change together.
CollectionInfo InfoFrom(SQLite::Statement& row) {
    CollectionInfo info;
    info.id = row.getColumn(0).getInt64();
    info.keyword = TextOf(row.getColumn(1));
    info.source = row.getColumn(2).getInt();
    info.sort = row.getColumn(3).getInt();
    info.pages = row.getColumn(4).getInt();
    info.startedUnix = row.getColumn(5).getInt64();
    info.endedUnix = row.getColumn(6).getInt64();
    info.itemCount = row.getColumn(7).getInt();
    info.foundCount = row.getColumn(8).getInt();
    info.importedFrom = TextOf(row.getColumn(9));
    return info;
}

constexpr const char* kInfoColumns =
    "id, keyword, source, sort, pages, started, ended, item_count, found_count, imported_from";

}  // namespace

// Lets other store code word its write failures the same way, sorting the raw SQLite code here.
std::string StoreFailureText(const char* chineseWhat, const char* englishWhat,
                             const std::filesystem::path& file, int sqliteCode,
                             const std::string& what) {
    return FailedMessage(chineseWhat, englishWhat, file, TroubleOf(sqliteCode),
                         SqliteErrorText(sqliteCode, what));
}

std::string StoreReadOnlyText(const char* chineseWhat, const char* englishWhat,
                              const std::filesystem::path& file) {
    // No detail is passed because the ReadOnly wording never shows one.
    return FailedMessage(chineseWhat, englishWhat, file, Trouble::ReadOnly, {});
}

std::filesystem::path StoreFileIn(const std::filesystem::path& dataDir) {
    return dataDir / "history.sqlite3";
}

// Private: only Open builds a store, after all its checks have passed.
CollectionStore::CollectionStore(std::filesystem::path file, std::unique_ptr<SQLite::Database> db,
                                 bool readOnly)
    : m_file(std::move(file)), m_db(std::move(db)), m_readOnly(readOnly) {}

CollectionStore::~CollectionStore() = default;

CollectionStore::Opened CollectionStore::Open(const std::filesystem::path& file,
                                              const Options& options) {
    Opened opened;
    // Checked before any open, so a FIFO at the path can never block the open call.
    opened.message = NotAFileMessage(file);
    if (!opened.message.empty())
        return opened;
    std::error_code error;
    // The folder is made only when writing; a read-only open of a missing file fails inside SQLite
    // and is reported as unusable.
    if (!options.readOnly && file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            opened.message = UnusableMessage(file, Trouble::Other, SystemErrorText(error.value()));
            return opened;
        }
    }
    std::unique_ptr<SQLite::Database> db;
    bool readOnly = options.readOnly;
    try {
        if (!readOnly) {
            try {
                db = std::make_unique<SQLite::Database>(
                    Utf8FromPath(file), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE,
                    kBusyTimeoutMs);
            } catch (const SQLite::Exception&) {
                // A file this user may read but not write still serves the list.
                if (!std::filesystem::exists(file, error))
                    throw;
                readOnly = true;
            }
        }
        if (readOnly)
            db = std::make_unique<SQLite::Database>(Utf8FromPath(file), SQLite::OPEN_READONLY,
                                                    kBusyTimeoutMs);
        // A connection asked for read-write can still be read-only, e.g. on a read-only file
        // system, and SQLite reports 1 for that here.
        if (sqlite3_db_readonly(db->getHandle(), "main") == 1)
            readOnly = true;
        if (!IsOwnStore(*db)) {
            opened.message = ForeignMessage(file);
            return opened;
        }
        int version = UserVersion(*db);
        if (version > kSchemaVersion) {
            opened.message = NewerMessage(file, version);
            return opened;
        }
        if (readOnly) {
            // A read-only store cannot migrate, so only a file already at kSchemaVersion is served
            // read-only; an older one is unusable.
            if (version < kSchemaVersion) {
                opened.message = UnusableMessage(file, Trouble::ReadOnly, {});
                return opened;
            }
        } else {
            // WAL: readers never block the writer, and a killed writer leaves
            // the last committed state behind. NORMAL syncing keeps every
            // commit through a crash of the program.
            db->exec("PRAGMA journal_mode = WAL");
            db->exec("PRAGMA synchronous = NORMAL");
            // Writes that would grow the file past this many pages fail with SQLITE_FULL, which
            // TroubleOf reports as Full.
            if (options.maxPageCount > 0)
                db->execAndGet("PRAGMA max_page_count = " + std::to_string(options.maxPageCount));
            version = Migrate(*db);
            // Checked again: another process may have raised the version between the check above
            // and Migrate's write lock.
            if (version > kSchemaVersion) {
                opened.message = NewerMessage(file, version);
                return opened;
            }
        }
        // Reads a page of each table, so a damaged file shows itself now.
        db->execAndGet("SELECT count(*) FROM (SELECT id FROM collection ORDER BY started LIMIT 1)");
    } catch (const SQLite::Exception& e) {
        // Any SQLite failure above, including one thrown from the migration, ends in a null store
        // with one message.
        Trouble trouble = TroubleOf(e.getErrorCode());
        // A full disk may come back as an input/output error of a write.
        if (db && sqlite3_system_errno(db->getHandle()) == ENOSPC)
            trouble = Trouble::Full;
        opened.message =
            UnusableMessage(file, trouble, SqliteErrorText(e.getErrorCode(), e.what()));
        return opened;
    }
    // A read-only store is still returned, so Opened can hold both a store and a message.
    if (readOnly)
        opened.message = ReadOnlyMessage(file);
    // reset with new because the constructor is private, out of make_unique's reach.
    opened.store.reset(new CollectionStore(file, std::move(db), readOnly));
    return opened;
}

int CollectionStore::SchemaVersion() {
    std::lock_guard lock(m_mutex);
    try {
        return UserVersion(*m_db);
    } catch (const SQLite::Exception&) {
        // -1 tells a failed read apart from any real version, since versions start at 0.
        return -1;
    }
}

StoreResult CollectionStore::Save(const Collection& collection, int64_t* id) {
    std::lock_guard lock(m_mutex);
    // Refused before touching the database, so a read-only store gives its own reason instead of a
    // SQLite error.
    if (m_readOnly)
        return {false, SaveFailedMessage(m_file, Trouble::ReadOnly, {})};
    try {
        // IMMEDIATE takes the write lock at the start, so waiting for another process happens here
        // under the busy time-out, not halfway through the inserts.
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement insert(*m_db,
                                 "INSERT INTO collection(keyword, source, sort, pages, started, "
                                 "ended, item_count, found_count, imported_from) "
                                 "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const CollectionInfo& info = collection.info;
        insert.bind(1, info.keyword);
        insert.bind(2, info.source);
        insert.bind(3, info.sort);
        insert.bind(4, info.pages);
        insert.bind(5, static_cast<int64_t>(info.startedUnix));
        insert.bind(6, static_cast<int64_t>(info.endedUnix));
        // Both counts come from the items themselves, so the stored counts always match the stored
        // rows; info.itemCount, info.foundCount and info.id are not used by a save.
        insert.bind(7, static_cast<int>(collection.items.size()));
        insert.bind(8, CountFound(collection.items));
        insert.bind(9, info.importedFrom);
        insert.exec();
        // The new collection's id, bound into every item row as collection_id.
        const int64_t newId = m_db->getLastInsertRowid();

        SQLite::Statement item(*m_db,
                               "INSERT INTO item(collection_id, seq, row_no, page, item_id, title, "
                               "price, payments, seller, delist_time, address) "
                               "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        int seq = 0;
        for (const CollectedItem& it : collection.items) {
            item.bind(1, static_cast<int64_t>(newId));
            // seq runs 0, 1, 2, … in vector order; Load sorts by seq, not row_no, so items come
            // back in the order saved even when row numbers skip or repeat.
            item.bind(2, seq++);
            item.bind(3, it.row);
            item.bind(4, it.page);
            item.bind(5, it.itemId);
            item.bind(6, it.title);
            item.bind(7, it.price);
            item.bind(8, it.payments);
            item.bind(9, it.seller);
            item.bind(10, it.delistTime);
            item.bind(11, it.address);
            item.exec();
            // Resets the prepared insert for the next item; each bind then replaces the previous
            // item's value.
            item.reset();
        }
        transaction.commit();
        // Written only after the commit, so *id never holds the id of a save that was rolled back.
        if (id)
            *id = newId;
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return {false, SaveFailedMessage(m_file, TroubleOf(e.getErrorCode()),
                                         SqliteErrorText(e.getErrorCode(), e.what()))};
    }
}

std::vector<CollectionInfo> CollectionStore::List(const std::string& keywordPart,
                                                  StoreResult* result) {
    std::lock_guard lock(m_mutex);
    std::vector<CollectionInfo> list;
    try {
        std::string sql = std::string("SELECT ") + kInfoColumns + " FROM collection";
        // instr matches a case-sensitive substring and has no wildcards, so % or _ in the part are
        // matched literally.
        if (!keywordPart.empty())
            sql += " WHERE instr(keyword, ?) > 0";
        // Collections started in the same second come newest-saved first, by id.
        sql += " ORDER BY started DESC, id DESC";
        SQLite::Statement query(*m_db, sql);
        if (!keywordPart.empty())
            query.bind(1, keywordPart);
        while (query.executeStep())
            list.push_back(InfoFrom(query));
        SetResult(result, {true, {}});
    } catch (const SQLite::Exception& e) {
        // A read that fails partway returns nothing instead of a partial list.
        list.clear();
        SetResult(result, {false, UnusableMessage(m_file, TroubleOf(e.getErrorCode()),
                                                  SqliteErrorText(e.getErrorCode(), e.what()))});
    }
    return list;
}

std::optional<Collection> CollectionStore::Load(int64_t id, StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        // One read transaction, so a save or delete by another window between
        // the two queries cannot tear the collection.
        SQLite::Transaction transaction(*m_db);
        SQLite::Statement head(
            *m_db, std::string("SELECT ") + kInfoColumns + " FROM collection WHERE id = ?");
        head.bind(1, static_cast<int64_t>(id));
        // An id that was never saved, or was removed meanwhile, gives a message and nullopt.
        if (!head.executeStep()) {
            SetResult(result, {false, Say("这条历史记录已不存在。",
                                          "This collection is no longer there.")});
            return std::nullopt;
        }
        Collection collection;
        collection.info = InfoFrom(head);
        // Clamped at 0 so that a negative stored count cannot turn into a huge size_t reservation.
        collection.items.reserve(static_cast<size_t>(std::max(0, collection.info.itemCount)));
        SQLite::Statement items(
            *m_db,
            "SELECT row_no, page, item_id, title, price, payments, seller, "
            "delist_time, address FROM item WHERE collection_id = ? ORDER BY seq");
        items.bind(1, static_cast<int64_t>(id));
        while (items.executeStep()) {
            CollectedItem item;
            item.row = items.getColumn(0).getInt();
            item.page = items.getColumn(1).getInt();
            item.itemId = TextOf(items.getColumn(2));
            item.title = TextOf(items.getColumn(3));
            item.price = TextOf(items.getColumn(4));
            item.payments = TextOf(items.getColumn(5));
            item.seller = TextOf(items.getColumn(6));
            item.delistTime = TextOf(items.getColumn(7));
            item.address = TextOf(items.getColumn(8));
            collection.items.push_back(std::move(item));
        }
        SetResult(result, {true, {}});
        // Returns without commit: the Transaction's destructor rolls back, which for a transaction
        // that only read simply ends it.
        return collection;
    } catch (const SQLite::Exception& e) {
        SetResult(result, {false, UnusableMessage(m_file, TroubleOf(e.getErrorCode()),
                                                  SqliteErrorText(e.getErrorCode(), e.what()))});
        return std::nullopt;
    }
}

StoreResult CollectionStore::Remove(int64_t id) {
    std::lock_guard lock(m_mutex);
    // The same refusal rule as Save: no transaction is begun on a read-only store.
    if (m_readOnly)
        return {false, FailedMessage("历史记录没有删除", "The collection was not removed", m_file,
                                     Trouble::ReadOnly, {})};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        // Items are deleted before their head, both in one transaction; an id that is not there
        // deletes nothing and still reports success.
        SQLite::Statement items(*m_db, "DELETE FROM item WHERE collection_id = ?");
        items.bind(1, static_cast<int64_t>(id));
        items.exec();
        SQLite::Statement head(*m_db, "DELETE FROM collection WHERE id = ?");
        head.bind(1, static_cast<int64_t>(id));
        head.exec();
        transaction.commit();
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return {false, FailedMessage("历史记录没有删除", "The collection was not removed", m_file,
                                     TroubleOf(e.getErrorCode()),
                                     SqliteErrorText(e.getErrorCode(), e.what()))};
    }
}

StoreResult CollectionStore::SaveOwnItems(const std::vector<SavedOwnItem>& items) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, FailedMessage("我的宝贝没有保存", "The own items were not saved", m_file,
                                     Trouble::ReadOnly, {})};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        // Every kept item is deleted before the new ones go in, so an empty list leaves the table
        // empty and a failed insert rolls back to the old list.
        m_db->exec("DELETE FROM own_item");
        SQLite::Statement insert(*m_db,
                                 "INSERT INTO own_item(seq, item_id, title, delist_time, found_at, "
                                 "failure, planned_relist) VALUES(?, ?, ?, ?, ?, ?, ?)");
        int seq = 0;
        for (const SavedOwnItem& item : items) {
            insert.bind(1, seq++);
            insert.bind(2, item.itemId);
            insert.bind(3, item.title);
            insert.bind(4, item.delistTime);
            // Unknown moments are stored as 0 (see MomentSeconds).
            insert.bind(5, MomentSeconds(item.foundAt));
            insert.bind(6, item.failure);
            insert.bind(7, MomentSeconds(item.plannedRelist));
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return {false, FailedMessage("我的宝贝没有保存", "The own items were not saved", m_file,
                                     TroubleOf(e.getErrorCode()),
                                     SqliteErrorText(e.getErrorCode(), e.what()))};
    }
}

std::vector<SavedOwnItem> CollectionStore::LoadOwnItems(StoreResult* result) {
    std::lock_guard lock(m_mutex);
    std::vector<SavedOwnItem> items;
    try {
        // A single query needs no transaction: the statement reads from one snapshot on its own.
        SQLite::Statement query(*m_db,
                                "SELECT item_id, title, delist_time, found_at, failure, "
                                "planned_relist FROM own_item ORDER BY seq");
        while (query.executeStep()) {
            // The constructor fills the id, title and delisting time; the moments and failure text
            // are set after it.
            SavedOwnItem item(TextOf(query.getColumn(0)), TextOf(query.getColumn(1)),
                              TextOf(query.getColumn(2)));
            item.foundAt = MomentOf(query.getColumn(3).getInt64());
            item.failure = TextOf(query.getColumn(4));
            item.plannedRelist = MomentOf(query.getColumn(5).getInt64());
            items.push_back(std::move(item));
        }
        SetResult(result, {true, {}});
    } catch (const SQLite::Exception& e) {
        // As in List, a failure partway returns no items instead of some.
        items.clear();
        SetResult(result, {false, UnusableMessage(m_file, TroubleOf(e.getErrorCode()),
                                                  SqliteErrorText(e.getErrorCode(), e.what()))});
    }
    return items;
}

}  // namespace dp
