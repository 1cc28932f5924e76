// What a watch run keeps beside its record: the recommended hours it said
// for each collection, and the watch's settings.
#include <SQLiteCpp/SQLiteCpp.h>

#include "store/CollectionStore.h"
#include "store/StoreFailure.h"
#include "store/StoreRows.h"

namespace dp {

namespace {

// Far above 2,000 picks of "7:23,"; a longer text is no text of this tool's.
constexpr int kMaxHoursBytes = 16 << 10;
// A path's limit, with room.
constexpr int kMaxSettingBytes = 256 << 10;  // the plan targets of thousands of items

constexpr const char* kNotSaved = "关注运行的记录没有保存";
constexpr const char* kNotSavedEnglish = "The watch run's record was not saved";
constexpr const char* kNotRead = "关注运行的记录无法读取";
constexpr const char* kNotReadEnglish = "The watch run's record could not be read";

}  // namespace

// Overwrites any hours already kept for the collection. The text is cut to its first
// kMaxHoursBytes (16,384) bytes before it is written, so WatchHours' byte bound admits whatever
// was saved here.
StoreResult CollectionStore::SaveWatchHours(int64_t collectionId, const std::string& hours) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kNotSaved, kNotSavedEnglish, m_file)};
    try {
        SQLite::Statement insert(
            *m_db, "INSERT OR REPLACE INTO watch_hours(collection_id, hours) VALUES(?, ?)");
        insert.bind(1, static_cast<int64_t>(collectionId));
        insert.bind(2, hours.substr(0, kMaxHoursBytes));
        insert.exec();
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return {false,
                StoreFailureText(kNotSaved, kNotSavedEnglish, m_file, e.getErrorCode(), e.what())};
    }
}

// No row and a row over the bound both give nullopt with a successful result; only a SQLite error
// gives a failed one.
std::optional<std::string> CollectionStore::WatchHours(int64_t collectionId, StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        // Bounded in the query: a text past the limit is not read at all.
        SQLite::Statement query(*m_db,
                                "SELECT hours FROM watch_hours WHERE collection_id = ? AND "
                                "length(CAST(hours AS BLOB)) <= ?");
        query.bind(1, static_cast<int64_t>(collectionId));
        query.bind(2, kMaxHoursBytes);
        SetResult(result, {true, {}});
        if (!query.executeStep())
            return std::nullopt;
        return query.getColumn(0).getString();
    } catch (const SQLite::Exception& e) {
        SetResult(result, {false, StoreFailureText(kNotRead, kNotReadEnglish, m_file,
                                                   e.getErrorCode(), e.what())});
        return std::nullopt;
    }
}

// An empty value deletes the setting rather than storing '', so WatchSetting gives '' for both.
// Other values are cut to kMaxSettingBytes (262,144) bytes before they are written.
StoreResult CollectionStore::SaveWatchSetting(const std::string& name, const std::string& value) {
    std::lock_guard lock(m_mutex);
    if (m_readOnly)
        return {false, StoreReadOnlyText(kNotSaved, kNotSavedEnglish, m_file)};
    try {
        if (value.empty()) {
            SQLite::Statement remove(*m_db, "DELETE FROM watch_setting WHERE name = ?");
            remove.bind(1, name);
            remove.exec();
        } else {
            SQLite::Statement insert(
                *m_db, "INSERT OR REPLACE INTO watch_setting(name, value) VALUES(?, ?)");
            insert.bind(1, name);
            insert.bind(2, value.substr(0, kMaxSettingBytes));
            insert.exec();
        }
        return {true, {}};
    } catch (const SQLite::Exception& e) {
        return {false,
                StoreFailureText(kNotSaved, kNotSavedEnglish, m_file, e.getErrorCode(), e.what())};
    }
}

// '' comes back for an unset setting, for one over the byte bound, and on failure; only result
// tells the failure apart.
std::string CollectionStore::WatchSetting(const std::string& name, StoreResult* result) {
    std::lock_guard lock(m_mutex);
    try {
        SQLite::Statement query(*m_db,
                                "SELECT value FROM watch_setting WHERE name = ? AND "
                                "length(CAST(value AS BLOB)) <= ?");
        query.bind(1, name);
        query.bind(2, kMaxSettingBytes);
        SetResult(result, {true, {}});
        return query.executeStep() ? query.getColumn(0).getString() : std::string();
    } catch (const SQLite::Exception& e) {
        SetResult(result, {false, StoreFailureText(kNotRead, kNotReadEnglish, m_file,
                                                   e.getErrorCode(), e.what())});
        return {};
    }
}

}  // namespace dp
