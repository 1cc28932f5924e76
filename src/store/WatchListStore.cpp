// The weekly watch's part of the history store: the watched keywords, their
// own items and the record of each watch run.
#include <SQLiteCpp/SQLiteCpp.h>

#include <map>

#include "store/CollectionStore.h"
#include "store/StoreFailure.h"
#include "store/StoreRows.h"
#include "text/Cp936.h"

namespace dp {

namespace {

StoreResult Failed(const char* chinese, const char* english, const std::filesystem::path& file,
                   const SQLite::Exception& e) {
    return {false, StoreFailureText(chinese, english, file, e.getErrorCode(), e.what())};
}

constexpr const char* kWatchNotSaved = "关注的关键词没有保存";
constexpr const char* kWatchNotSavedEnglish = "The watched keyword was not saved";
constexpr const char* kWatchNotRead = "关注列表无法读取";
constexpr const char* kWatchNotReadEnglish = "The watch list could not be read";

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
        insert.bind(3, GbkToUtf8(item.itemId));
        insert.bind(4, GbkToUtf8(item.title));
        insert.bind(5, GbkToUtf8(item.delistTime));
        insert.exec();
        insert.reset();
    }
}

}  // namespace

StoreResult CollectionStore::SaveWatchedKeyword(const WatchedKeyword& keyword) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kWatchNotSaved, kWatchNotSavedEnglish, m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = GbkToUtf8(keyword.keyword);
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
    if (found)
        *found = false;
    if (m_readOnly)
        return {false, StoreReadOnlyText("关注的关键词没有删除",
                                         "The watched keyword was not removed", m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = GbkToUtf8(keyword);
        SQLite::Statement head(*m_db, "DELETE FROM watch_keyword WHERE keyword = ?");
        head.bind(1, name);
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

std::vector<WatchedKeyword> CollectionStore::WatchList(StoreResult* result) {
    std::lock_guard lock(m_mutex);
    std::vector<WatchedKeyword> list;
    try {
        // One read transaction: a keyword and its items are read as one.
        SQLite::Transaction transaction(*m_db);
        std::map<std::string, size_t> index;
        SQLite::Statement heads(*m_db,
                                "SELECT keyword, source, sort, pages FROM watch_keyword "
                                "ORDER BY seq");
        while (heads.executeStep()) {
            WatchedKeyword& keyword = list.emplace_back();
            index[heads.getColumn(0).getString()] = list.size() - 1;
            keyword.keyword = GbkOf(heads.getColumn(0));
            keyword.source = heads.getColumn(1).getInt();
            keyword.sort = heads.getColumn(2).getInt();
            keyword.pages = heads.getColumn(3).getInt();
        }
        SQLite::Statement items(*m_db,
                                "SELECT keyword, item_id, title, delist_time FROM watch_own_item "
                                "ORDER BY keyword, seq");
        while (items.executeStep()) {
            const auto it = index.find(items.getColumn(0).getString());
            if (it == index.end())
                continue;
            list[it->second].ownItems.push_back(
                {GbkOf(items.getColumn(1)), GbkOf(items.getColumn(2)), GbkOf(items.getColumn(3))});
        }
        SetResult(result, {true, {}});
    } catch (const SQLite::Exception& e) {
        list.clear();
        SetResult(result, Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e));
    }
    return list;
}

StoreResult CollectionStore::SaveWatchedOwnItems(const std::string& keyword,
                                                 const std::vector<SavedOwnItem>& items) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kWatchNotSaved, kWatchNotSavedEnglish, m_file)};
    try {
        SQLite::Transaction transaction(*m_db, SQLite::TransactionBehavior::IMMEDIATE);
        const std::string name = GbkToUtf8(keyword);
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

std::optional<int64_t> CollectionStore::LastWatchCollection(const std::string& keyword,
                                                            StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        // A collection deleted from the history since is no basis any more.
        SQLite::Statement query(*m_db,
                                "SELECT w.collection_id FROM watch_collection w JOIN collection c "
                                "ON c.id = w.collection_id WHERE w.keyword = ? "
                                "ORDER BY w.run_id DESC LIMIT 1");
        query.bind(1, GbkToUtf8(keyword));
        SetResult(result, {true, {}});
        if (query.executeStep())
            return query.getColumn(0).getInt64();
        return std::nullopt;
    } catch (const SQLite::Exception& e) {
        SetResult(result, Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e));
        return std::nullopt;
    }
}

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
        insert.bind(5, GbkToUtf8(record.findings));
        insert.exec();
        const int64_t id = m_db->getLastInsertRowid();
        SQLite::Statement link(*m_db,
                               "INSERT OR REPLACE INTO watch_collection(run_id, keyword, "
                               "collection_id) VALUES(?, ?, ?)");
        for (const auto& [keyword, collection] : collections) {
            link.bind(1, static_cast<int64_t>(id));
            link.bind(2, GbkToUtf8(keyword));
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
        record.findings = GbkOf(query.getColumn(5));
        return record;
    } catch (const SQLite::Exception& e) {
        SetResult(result, Failed(kWatchNotRead, kWatchNotReadEnglish, m_file, e));
        return std::nullopt;
    }
}

}  // namespace dp
