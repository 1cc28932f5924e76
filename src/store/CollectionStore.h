#pragma once
// The history of collections in one SQLite file (WAL, one transaction per
// save). A store that cannot be used (read-only, full, corrupted, written by
// a newer version) says so once in a message, and the tool works on without
// it. Safe to use from several threads; two processes on one file wait for
// each other up to the busy time-out.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/Collection.h"
#include "store/UserFolders.h"
#include "store/WatchListCheck.h"
#include "text/DateTime.h"

namespace SQLite {
class Database;
}

namespace dp {

// The store's file inside a data folder.
std::filesystem::path StoreFileIn(const std::filesystem::path& dataDir);

// One of the seller's own items and the last delisting time found for it.
struct SavedOwnItem {
    SavedOwnItem() = default;
    SavedOwnItem(std::string id, std::string itemTitle, std::string delist)
        : itemId(std::move(id)), title(std::move(itemTitle)), delistTime(std::move(delist)) {}

    std::string itemId;
    std::string title;
    std::string delistTime;  // a time, a failure text or ""
    DateTime foundAt;        // when the time was found; EarliestDateTime(): not known
    std::string failure;     // the last lookup's failure beside a known time
    DateTime plannedRelist;  // the last plan's relist moment; EarliestDateTime(): none

    friend bool operator==(const SavedOwnItem&, const SavedOwnItem&) = default;
};

// A keyword of the weekly watch with the choices of its search pages and the
// seller's own items that compete under it (their last delisting times found).
struct WatchedKeyword {
    std::string keyword;
    int source = 1;
    int sort = 1;
    int pages = 3;
    std::vector<SavedOwnItem> ownItems;

    friend bool operator==(const WatchedKeyword&, const WatchedKeyword&) = default;
};

// One watch run: when, how it ended, where its report is and what it found.
struct WatchRunRecord {
    int64_t id = 0;
    int64_t startedUnix = 0;
    int64_t endedUnix = 0;
    int exitCode = 0;
    std::string report;    // the report's path, UTF-8
    std::string findings;  // one line for the seller; "" when nothing is to be done
};

struct StoreResult {
    bool ok = false;
    std::string message;  // for the user, when ok is false
};

// The watch list as read: the rows that meet the rules, and those skipped.
struct WatchListRead {
    std::vector<WatchedKeyword> entries;
    std::vector<SkippedWatchRow> skipped;
    StoreResult result;
};

class CollectionStore {
  public:
    static constexpr int kSchemaVersion = 7;
    static constexpr int kBusyTimeoutMs = 5000;

    struct Options {
        bool readOnly = false;  // open for reading only, as a second window may
        int maxPageCount = 0;   // a cap on the file's size in pages; 0: none
    };
    struct Opened {
        std::unique_ptr<CollectionStore> store;  // null when there is no usable store
        std::string message;                     // set when the store is unusable or only readable
    };
    // Opens the file, creating it and its folder when missing, and brings its
    // schema up to date. Never throws.
    static Opened Open(const std::filesystem::path& file, const Options& options);
    static Opened Open(const std::filesystem::path& file) { return Open(file, Options{}); }

    ~CollectionStore();
    CollectionStore(const CollectionStore&) = delete;
    CollectionStore& operator=(const CollectionStore&) = delete;

    const std::filesystem::path& File() const { return m_file; }
    bool ReadOnly() const { return m_readOnly; }

    // Saves the collection and its items in one transaction; on success its
    // new id goes into *id when given.
    StoreResult Save(const Collection& collection, int64_t* id = nullptr);
    // Newest first; only keywords that contain `keywordPart` when it is not empty.
    std::vector<CollectionInfo> List(const std::string& keywordPart = {},
                                     StoreResult* result = nullptr);
    std::optional<Collection> Load(int64_t id, StoreResult* result = nullptr);
    StoreResult Remove(int64_t id);

    // The seller's own items replace those kept before, in one transaction.
    StoreResult SaveOwnItems(const std::vector<SavedOwnItem>& items);
    // In the order saved; empty when none were saved.
    std::vector<SavedOwnItem> LoadOwnItems(StoreResult* result = nullptr);

    // The watch list, in the order the keywords were first added. Saving a
    // keyword already watched replaces its choices and own items in place.
    StoreResult SaveWatchedKeyword(const WatchedKeyword& keyword);
    // *found tells whether the keyword was watched.
    StoreResult RemoveWatchedKeyword(const std::string& keyword, bool* found = nullptr);
    // Each row is checked as a file's would be (WatchListCheck.h), its sizes
    // bounded before it is read: a keyword `watch add` would refuse, a row
    // with impossible choices, an own item whose id is no 8-13 digits and the
    // own items past kMaxWatchOwnItems are skipped and named.
    WatchListRead ReadWatchList();
    // ReadWatchList's entries.
    std::vector<WatchedKeyword> WatchList(StoreResult* result = nullptr);
    // The own items' delisting times found by a watch run, in place of the
    // kept ones (items no longer watched are left out).
    StoreResult SaveWatchedOwnItems(const std::string& keyword,
                                    const std::vector<SavedOwnItem>& items);
    // The collection the latest recorded watch run made of the keyword.
    std::optional<int64_t> LastWatchCollection(const std::string& keyword,
                                               StoreResult* result = nullptr);
    // Records a run and the collection it made of each keyword, in one
    // transaction; its new id goes into record.id.
    StoreResult SaveWatchRun(WatchRunRecord& record,
                             const std::vector<std::pair<std::string, int64_t>>& collections);
    std::optional<WatchRunRecord> LastWatchRun(StoreResult* result = nullptr);
    // The recommended hours a watch run said for its collection (bounded
    // text, "weekday:hour" by rank); nullopt when none were kept.
    StoreResult SaveWatchHours(int64_t collectionId, const std::string& hours);
    std::optional<std::string> WatchHours(int64_t collectionId, StoreResult* result = nullptr);
    // A setting of the watch (e.g. "cookie-file"); "" when not set.
    StoreResult SaveWatchSetting(const std::string& name, const std::string& value);
    std::string WatchSetting(const std::string& name, StoreResult* result = nullptr);

    // The schema version the file holds (PRAGMA user_version).
    int SchemaVersion();

  private:
    CollectionStore(std::filesystem::path file, std::unique_ptr<SQLite::Database> db,
                    bool readOnly);

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::unique_ptr<SQLite::Database> m_db;
    bool m_readOnly = false;
};

// The first schema, as the first release wrote it (tests build old stores
// with it to check the migration).
const char* FirstSchemaSql();

}  // namespace dp
