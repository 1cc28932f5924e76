// The weekly watch's part of the history store: the watched keywords, their
// own items and the record of each watch run.
#include <SQLiteCpp/SQLiteCpp.h>

#include "store/CollectionStore.h"
#include "store/StoreFailure.h"
#include "store/StoreRows.h"
#include "text/Cp936.h"
#include "text/MessageLanguage.h"
#include "text/VisibleText.h"

namespace dp {

namespace {

// Turns a caught SQLite error into a failed StoreResult that carries SQLite's error code and text
// beside the bilingual heading and the file.
StoreResult Failed(const char* chinese, const char* english, const std::filesystem::path& file,
                   const SQLite::Exception& e) {
    return {false, StoreFailureText(chinese, english, file, e.getErrorCode(), e.what())};
}

constexpr const char* kWatchNotSaved = "关注的关键词没有保存";
constexpr const char* kWatchNotSavedEnglish = "The watched keyword was not saved";
constexpr const char* kWatchNotRead = "关注列表无法读取";
constexpr const char* kWatchNotReadEnglish = "The watch list could not be read";

// Replaces a keyword's own items wholesale: old rows go first, then each item is written with seq
// counting up from 0, so ReadOwnItems returns them in this order. It runs inside the caller's
// transaction, so an exception part way through leaves the old items once that transaction rolls
// back uncommitted.
void InsertOwnItems(SQLite::Database& db, const std::string& keywordUtf8,
                    const std::vector<SavedOwnItem>& items) {
    SQLite::Statement remove(db, "DELETE FROM watch_own_item WHERE keyword = ?");
    remove.bind(1, keywordUtf8);
    remove.exec();
    SQLite::Statement insert(db,
                             "INSERT INTO watch_own_item(keyword, seq, item_id, title, "
                             "delist_time) VALUES(?, ?, ?, ?, ?)");
    int seq = 0;
    for (const SavedOwnItem& item : items) {
        insert.bind(1, keywordUtf8);
        insert.bind(2, seq++);
        insert.bind(3, item.itemId);
        insert.bind(4, item.title);
        insert.bind(5, item.delistTime);
        insert.exec();
        // reset lets the one prepared statement run again with the next item's values.
        insert.reset();
    }
}

}  // namespace

StoreResult CollectionStore::SaveWatchedKeyword(const WatchedKeyword& keyword) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kWatchNotSaved, kWatchNotSavedEnglish, m_file)};
    try {
        // IMMEDIATE takes the write lock at the start, so the keyword row and its own items are
        // stored together or not at all.
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = keyword.keyword;
        // An upsert keeps the keyword's place in the list.
        SQLite::Statement upsert(*m_db,
                                 "INSERT INTO watch_keyword(keyword, source, sort, pages) "
                                 "VALUES(?, ?, ?, ?) ON CONFLICT(keyword) DO UPDATE SET "
                                 "source = excluded.source, sort = excluded.sort, "
                                 "pages = excluded.pages");
        upsert.bind(1, name);
        upsert.bind(2, keyword.source);
        upsert.bind(3, keyword.sort);
        upsert.bind(4, keyword.pages);
        upsert.exec();
        InsertOwnItems(*m_db, name, keyword.ownItems);
        transaction.commit();
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return Failed(kWatchNotSaved, kWatchNotSavedEnglish, m_file, e);
    }
}

StoreResult CollectionStore::RemoveWatchedKeyword(const std::string& keyword, bool* found) {
    std::lock_guard lock(m_mutex);
    // found is cleared first, so it is false on every failure path and true only when a keyword
    // row was actually deleted.
    if (found)
        *found = false;
    if (m_readOnly)
        return {false, StoreReadOnlyText("关注的关键词没有删除",
                                         "The watched keyword was not removed", m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = keyword;
        SQLite::Statement head(*m_db, "DELETE FROM watch_keyword WHERE keyword = ?");
        head.bind(1, name);
        // The count of keyword rows deleted. Own items under the keyword are deleted even when it
        // is 0, so stray items under an unwatched keyword go too.
        const int removed = head.exec();
        SQLite::Statement items(*m_db, "DELETE FROM watch_own_item WHERE keyword = ?");
        items.bind(1, name);
        items.exec();
        transaction.commit();
        if (found)
            *found = removed > 0;
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return Failed("关注的关键词没有删除", "The watched keyword was not removed", m_file, e);
    }
}

namespace {

std::string WatchListSay(const std::string& chinese, const std::string& english) {
    return CurrentMessageLanguage() == MessageLanguage::Chinese ? chinese : english;
}

std::string Number(int64_t n) {
    return std::to_string(n);
}

// A keyword row's own items, at most kMaxWatchOwnItems of them, each checked.
void ReadOwnItems(SQLite::Database& db, const std::string& keywordUtf8, WatchedKeyword& keyword,
                  std::vector<SkippedWatchRow>& skipped) {
    // The id is fetched only when it is at most 13 characters, so a huge stored value is never
    // copied out; its type and length are fetched separately to name the fault. A non-text title
    // becomes '' and a text title is cut to kMaxWatchTitleCharacters. A delisting time that is not
    // text, or is longer than kMaxWatchDelistTimeCharacters, becomes ''.
    SQLite::Statement items(
        db,
        "SELECT typeof(item_id), length(item_id), "
        "CASE WHEN length(item_id) <= 13 THEN item_id END, "
        "CASE WHEN typeof(title) = 'text' THEN substr(title, 1, ?) ELSE '' END, "
        "CASE WHEN typeof(delist_time) = 'text' AND length(delist_time) <= ? "
        "THEN delist_time ELSE '' END "
        "FROM watch_own_item WHERE keyword = ? ORDER BY seq LIMIT ?");
    items.bind(1, static_cast<int64_t>(kMaxWatchTitleCharacters));
    items.bind(2, static_cast<int64_t>(kMaxWatchDelistTimeCharacters));
    items.bind(3, keywordUtf8);
    // One row more than the limit is fetched, so the 2,001st row shows the limit was passed
    // without reading the rest.
    items.bind(4, static_cast<int64_t>(kMaxWatchOwnItems + 1));
    int64_t position = 0;
    while (items.executeStep()) {
        ++position;
        const std::string row =
            WatchListSay("关键词 '" + keywordUtf8 + "' 的第 " + Number(position) + " 件宝贝",
                         "own item " + Number(position) + " of '" + keywordUtf8 + "'");
        // On the first row past the limit, all the keyword's rows are counted to say how many went
        // unread. With 2,500 stored rows, position is 2,001, so 2500 − 2001 + 1 = 500 are unread:
        // "this one and the 499 after it".
        if (position > static_cast<int64_t>(kMaxWatchOwnItems)) {
            SQLite::Statement count(db, "SELECT count(*) FROM watch_own_item WHERE keyword = ?");
            count.bind(1, keywordUtf8);
            // Without a count row, all equals position, and the message reports this one row alone
            // as unread.
            const int64_t all = count.executeStep() ? count.getColumn(0).getInt64() : position;
            const std::string most = Number(static_cast<int64_t>(kMaxWatchOwnItems));
            skipped.push_back(
                {row, WatchListSay("从这一件起的 " + Number(all - position + 1) +
                                       " 件没有读：一个关键词最多 " + most + " 件宝贝",
                                   "this one and the " + Number(all - position) +
                                       " after it are not read: at most " + most +
                                       " own items a keyword")});
            break;
        }
        // A NULL from the query (an id longer than 13 characters) becomes an empty id, which
        // IsWatchItemId refuses.
        const std::string id =
            items.getColumn(2).isNull() ? std::string() : items.getColumn(2).getString();
        // A non-text id or a bad text id skips only this item; the keyword and its other items are
        // still read.
        if (items.getColumn(0).getString() != "text" || !IsWatchItemId(id)) {
            // A fetched id is quoted whole, e.g. '1234567'. An id too long to fetch is named by
            // its stored length only, e.g. "(40 characters)".
            const std::string shown =
                id.empty()
                    ? WatchListSay("（" + Number(items.getColumn(1).getInt64()) + " 个字符）",
                                   "(" + Number(items.getColumn(1).getInt64()) + " characters)")
                    : "'" + id + "'";
            skipped.push_back(
                {row, WatchListSay("宝贝ID " + shown + " 不是 8 到 13 位数字",
                                   "the item id " + shown + " is not 8 to 13 digits")});
            continue;
        }
        keyword.ownItems.push_back({id, TextOf(items.getColumn(3)), TextOf(items.getColumn(4))});
    }
}

}  // namespace

// Each keyword row is checked in order: type, length, UTF-8, control characters, blank, length
// again, GBK, then search choices. The first fault skips the row together with its own items, and
// the skip names the row by position and its first 20 characters.
WatchListRead CollectionStore::ReadWatchList() {
    std::lock_guard lock(m_mutex);
    WatchListRead read;
    try {
        // One read transaction: a keyword and its items are read as one.
        SQLite::Transaction transaction(*m_db);
        // A keyword longer than any `watch add` takes is never read whole:
        // only its length and its start, to name it.
        SQLite::Statement heads(*m_db,
                                "SELECT typeof(keyword), length(keyword), "
                                "CASE WHEN length(keyword) <= ? THEN keyword END, "
                                "substr(keyword, 1, 20), source, sort, pages "
                                "FROM watch_keyword ORDER BY seq");
        // Keywords longer than kMaxWatchKeywordCharacters come back as NULL in the third column,
        // which the checks below read as "too long".
        heads.bind(1, static_cast<int64_t>(kMaxWatchKeywordCharacters));
        int64_t position = 0;
        while (heads.executeStep()) {
            ++position;
            const std::string type = heads.getColumn(0).getString();
            const std::string start =
                type == "text" ? VisibleText(heads.getColumn(3).getString()) : std::string();
            const std::string row =
                WatchListSay("关注列表第 " + Number(position) + " 条" +
                                 (start.empty() ? std::string() : "（'" + start + "'）"),
                             "row " + Number(position) + " of the watch list" +
                                 (start.empty() ? std::string() : " ('" + start + "')"));
            std::string fault;
            if (type == "null")
                fault = WatchListSay("关键词是空的（NULL）", "the keyword is empty (NULL)");
            else if (type != "text")
                fault = WatchListSay("关键词不是文字", "the keyword is not text");
            else if (heads.getColumn(2).isNull())
                fault = WatchListSay(
                    "关键词太长（" + Number(heads.getColumn(1).getInt64()) + " 个字符，最多 " +
                        Number(static_cast<int64_t>(kMaxWatchKeywordCharacters)) + " 个）",
                    "the keyword is too long (" + Number(heads.getColumn(1).getInt64()) +
                        " characters, at most " +
                        Number(static_cast<int64_t>(kMaxWatchKeywordCharacters)) + ")");
            else
                fault = WatchKeywordFault(heads.getColumn(2).getString());
            // This runs only while there is no fault, so the third column is known to be non-NULL
            // text here.
            if (fault.empty() && !FitsGbk(heads.getColumn(2).getString()))
                fault =
                    WatchListSay("关键词里有淘宝的编码（GBK）没有的字符",
                                 "the keyword holds a character the marketplace's encoding (GBK) "
                                 "lacks");
            const int source = heads.getColumn(4).getInt();
            const int sort = heads.getColumn(5).getInt();
            const int pages = heads.getColumn(6).getInt();
            // Source and sort must be 1 or 2, and pages 1 to 3. A NULL reads as 0 and fails like
            // any other out-of-range value.
            if (fault.empty() &&
                (source < 1 || source > 2 || sort < 1 || sort > 2 || pages < 1 || pages > 3))
                fault = WatchListSay("搜索条件不对（范围、排序或页数超出可选的值）",
                                     "its search choices (scope, order or pages) are out of range");
            if (!fault.empty()) {
                read.skipped.push_back({row, fault});
                continue;
            }
            // The entry is added only after every check passes, so a skipped row never leaves a
            // half-filled keyword behind.
            WatchedKeyword& keyword = read.entries.emplace_back();
            const std::string name = heads.getColumn(2).getString();
            keyword.keyword = name;
            keyword.source = source;
            keyword.sort = sort;
            keyword.pages = pages;
            // Own items are read in the same transaction, and their skips go into the same list
            // right after any earlier keyword's.
            ReadOwnItems(*m_db, name, keyword, read.skipped);
        }
        read.result = {true, {}};
    } catch (const SQLite::Exception& e) {
        // On any SQLite error, everything read so far is dropped, so a caller never gets a partial
        // list beside a failure.
        read.entries.clear();
        read.skipped.clear();
        read.result = Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e);
    }
    return read;
}

// Keeps the entries and the result; the skipped rows are dropped.
std::vector<WatchedKeyword> CollectionStore::WatchList(StoreResult* result) {
    WatchListRead read = ReadWatchList();
    SetResult(result, read.result);
    return std::move(read.entries);
}

StoreResult CollectionStore::SaveWatchedOwnItems(const std::string& keyword,
                                                 const std::vector<SavedOwnItem>& items) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kWatchNotSaved, kWatchNotSavedEnglish, m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = keyword;
        // The check and the write share one IMMEDIATE transaction, so a removal cannot land
        // between them. An unwatched keyword still gets a successful result, with nothing written.
        SQLite::Statement watched(*m_db, "SELECT count(*) FROM watch_keyword WHERE keyword = ?");
        watched.bind(1, name);
        // A keyword removed while the run went on stays removed.
        if (watched.executeStep() && watched.getColumn(0).getInt() > 0)
            InsertOwnItems(*m_db, name, items);
        transaction.commit();
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return Failed(kWatchNotSaved, kWatchNotSavedEnglish, m_file, e);
    }
}

// The link with the highest run_id for the keyword wins. The join drops links whose collection is
// no longer in the collection table, and then the next older link is used.
std::optional<int64_t> CollectionStore::LastWatchCollection(const std::string& keyword,
                                                            StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        // A collection deleted from the history since is no basis any more.
        SQLite::Statement query(*m_db,
                                "SELECT w.collection_id FROM watch_collection w JOIN collection c "
                                "ON c.id = w.collection_id WHERE w.keyword = ? "
                                "ORDER BY w.run_id DESC LIMIT 1");
        query.bind(1, keyword);
        // Success is set before the step; if the step throws, the catch overwrites it with the
        // failure.
        SetResult(result, {true, {}});
        if (query.executeStep())
            return query.getColumn(0).getInt64();
        return std::nullopt;
    } catch (const SQLite::Exception& e) {
        SetResult(result, Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e));
        return std::nullopt;
    }
}

// record.id is set only after the commit, so on failure the caller's record keeps the id it had.
StoreResult CollectionStore::SaveWatchRun(
    WatchRunRecord& record, const std::vector<std::pair<std::string, int64_t>>& collections) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false,
                StoreReadOnlyText("关注运行没有记录", "The watch run was not recorded", m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement insert(*m_db,
                                 "INSERT INTO watch_run(started, ended, exit_code, report, "
                                 "findings) VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, static_cast<int64_t>(record.startedUnix));
        insert.bind(2, static_cast<int64_t>(record.endedUnix));
        insert.bind(3, record.exitCode);
        insert.bind(4, record.report);
        insert.bind(5, record.findings);
        insert.exec();
        // The new run's rowid, read on this connection right after its insert, ties each listed
        // collection to this run.
        const int64_t id = m_db->getLastInsertRowid();
        SQLite::Statement link(*m_db,
                               "INSERT OR REPLACE INTO watch_collection(run_id, keyword, "
                               "collection_id) VALUES(?, ?, ?)");
        for (const auto& [keyword, collection] : collections) {
            link.bind(1, static_cast<int64_t>(id));
            link.bind(2, keyword);
            link.bind(3, static_cast<int64_t>(collection));
            link.exec();
            link.reset();
        }
        transaction.commit();
        record.id = id;
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return Failed("关注运行没有记录", "The watch run was not recorded", m_file, e);
    }
}

// Gives the run with the highest id. An empty table gives nullopt with a successful result, and
// only a SQLite error gives a failure.
std::optional<WatchRunRecord> CollectionStore::LastWatchRun(StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Statement query(*m_db,
                                "SELECT id, started, ended, exit_code, report, findings FROM "
                                "watch_run ORDER BY id DESC LIMIT 1");
        SetResult(result, {true, {}});
        if (!query.executeStep())
            return std::nullopt;
        WatchRunRecord record;
        record.id = query.getColumn(0).getInt64();
        record.startedUnix = query.getColumn(1).getInt64();
        record.endedUnix = query.getColumn(2).getInt64();
        record.exitCode = query.getColumn(3).getInt();
        record.report = query.getColumn(4).getString();
        record.findings = TextOf(query.getColumn(5));
        return record;
    } catch (const SQLite::Exception& e) {
        SetResult(result, Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e));
        return std::nullopt;
    }
}

}  // namespace dp
