#include "store/StoreSchema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <array>
#include <string>
#include <tuple>

#include "store/Collection.h"
#include "store/CollectionStore.h"

namespace dp {

namespace {

// Version 1 is the first release's schema.
constexpr const char* kFirstSchema = R"sql(
CREATE TABLE collection(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    keyword TEXT NOT NULL,
    source INTEGER NOT NULL,
    sort INTEGER NOT NULL,
    pages INTEGER NOT NULL,
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL
);
CREATE TABLE item(
    collection_id INTEGER NOT NULL REFERENCES collection(id),
    seq INTEGER NOT NULL,
    row_no INTEGER NOT NULL,
    page INTEGER NOT NULL,
    item_id TEXT NOT NULL,
    title TEXT NOT NULL,
    price TEXT NOT NULL,
    payments TEXT NOT NULL,
    seller TEXT NOT NULL,
    delist_time TEXT NOT NULL,
    address TEXT NOT NULL,
    PRIMARY KEY(collection_id, seq)
) WITHOUT ROWID;
)sql";

// Version 2 keeps each collection's counts beside it, so the history list
// needs no pass over the items, and finds keywords by an index.
constexpr const char* kSecondSchema = R"sql(
ALTER TABLE collection ADD COLUMN item_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE collection ADD COLUMN found_count INTEGER NOT NULL DEFAULT 0;
CREATE INDEX collection_keyword ON collection(keyword);
CREATE INDEX collection_started ON collection(started);
)sql";

// Version 3 keeps the seller's own items and the last delisting time found
// for each, in the seller's order.
constexpr const char* kThirdSchema = R"sql(
CREATE TABLE own_item(
    seq INTEGER PRIMARY KEY,
    item_id TEXT NOT NULL,
    title TEXT NOT NULL,
    delist_time TEXT NOT NULL
);
)sql";

// Version 4 keeps the weekly watch: the watched keywords with their page
// choices and the own items that compete under each, and every watch run
// with the collection it made of each keyword, so the next run compares
// with that one and never with a collection made by hand.
constexpr const char* kFourthSchema = R"sql(
CREATE TABLE watch_keyword(
    seq INTEGER PRIMARY KEY,
    keyword TEXT NOT NULL UNIQUE,
    source INTEGER NOT NULL,
    sort INTEGER NOT NULL,
    pages INTEGER NOT NULL
);
CREATE TABLE watch_own_item(
    keyword TEXT NOT NULL,
    seq INTEGER NOT NULL,
    item_id TEXT NOT NULL,
    title TEXT NOT NULL,
    delist_time TEXT NOT NULL,
    PRIMARY KEY(keyword, seq)
) WITHOUT ROWID;
CREATE TABLE watch_run(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    started INTEGER NOT NULL,
    ended INTEGER NOT NULL,
    exit_code INTEGER NOT NULL,
    report TEXT NOT NULL,
    findings TEXT NOT NULL
);
CREATE TABLE watch_collection(
    run_id INTEGER NOT NULL,
    keyword TEXT NOT NULL,
    collection_id INTEGER NOT NULL,
    PRIMARY KEY(run_id, keyword)
) WITHOUT ROWID;
)sql";

// Version 5 dates each own item's time (Unix seconds; 0 not known), keeps a
// failed lookup's text beside a known time, and the relist moment planned.
constexpr const char* kFifthSchema = R"sql(
ALTER TABLE own_item ADD COLUMN found_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE own_item ADD COLUMN failure TEXT NOT NULL DEFAULT '';
ALTER TABLE own_item ADD COLUMN planned_relist INTEGER NOT NULL DEFAULT 0;
)sql";

// Version 6 marks an imported collection with the name of its file ("" for
// one collected here), so the history tells it from the original.
constexpr const char* kImportedFromSchema = R"sql(
ALTER TABLE collection ADD COLUMN imported_from TEXT NOT NULL DEFAULT '';
)sql";

// Version 7 keeps what a watch run said of each keyword's collection (the
// recommended hours, "weekday:hour" in rank order), so the next run quotes
// them as they were said, and the watch's own settings (the cookie file
// that `watch schedule` was given: its path, never the cookie).
constexpr const char* kSeventhSchema = R"sql(
CREATE TABLE watch_hours(
    collection_id INTEGER PRIMARY KEY,
    hours TEXT NOT NULL
);
CREATE TABLE watch_setting(
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
) WITHOUT ROWID;
)sql";

void BackfillCounts(SQLite::Database& db) {
    SQLite::Statement collections(db, "SELECT id FROM collection");
    SQLite::Statement items(db, "SELECT delist_time FROM item WHERE collection_id = ?");
    SQLite::Statement update(db,
                             "UPDATE collection SET item_count = ?, found_count = ? WHERE id = ?");
    while (collections.executeStep()) {
        const int64_t id = collections.getColumn(0).getInt64();
        int count = 0;
        int found = 0;
        items.bind(1, id);
        while (items.executeStep()) {
            ++count;
            found += IsFoundDelistTime(items.getColumn(0).getString()) ? 1 : 0;
        }
        items.reset();
        update.bind(1, count);
        update.bind(2, found);
        update.bind(3, id);
        update.exec();
        update.reset();
    }
}

// A schema version: the layout it changes, then what it does to the rows
// already kept. A new version is one more step at the end; the layout check
// follows by itself.
struct SchemaStep {
    const char* layout;
    void (*rows)(SQLite::Database& db);
};

constexpr std::array kSteps = {
    SchemaStep{kFirstSchema, nullptr},   SchemaStep{kSecondSchema, BackfillCounts},
    SchemaStep{kThirdSchema, nullptr},   SchemaStep{kFourthSchema, nullptr},
    SchemaStep{kFifthSchema, nullptr},   SchemaStep{kImportedFromSchema, nullptr},
    SchemaStep{kSeventhSchema, nullptr},
};

using SchemaRow = std::tuple<std::string, std::string, std::string, std::string>;

// The statement's words with runs of white space as one space.
std::string Collapsed(const std::string& sql) {
    std::string out;
    out.reserve(sql.size());
    bool space = false;
    for (char c : sql) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

// Every table, index, trigger and view with its defining statement; the
// page numbers where they live are left out.
std::vector<SchemaRow> SchemaRows(SQLite::Database& db) {
    std::vector<SchemaRow> rows;
    SQLite::Statement query(
        db,
        "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_master ORDER BY type, name");
    while (query.executeStep()) {
        rows.emplace_back(query.getColumn(0).getString(), query.getColumn(1).getString(),
                          query.getColumn(2).getString(),
                          Collapsed(query.getColumn(3).getString()));
    }
    return rows;
}

}  // namespace

int NewestSchemaVersion() {
    return static_cast<int>(kSteps.size());
}

void ApplySchemaSteps(SQLite::Database& db, int fromVersion, int toVersion) {
    for (int version = fromVersion + 1; version <= toVersion; ++version) {
        const SchemaStep& step = kSteps[static_cast<size_t>(version - 1)];
        db.exec(step.layout);
        if (step.rows)
            step.rows(db);
    }
    db.exec("PRAGMA user_version = " + std::to_string(toVersion));
}

bool HasOwnLayout(SQLite::Database& db, int version) {
    if (version < 0 || version > NewestSchemaVersion())
        return false;
    SQLite::Database reference(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    ApplySchemaSteps(reference, 0, version);
    return SchemaRows(db) == SchemaRows(reference);
}

const char* FirstSchemaSql() {
    return kFirstSchema;
}

}  // namespace dp
