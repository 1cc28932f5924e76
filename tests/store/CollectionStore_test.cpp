/*
 * Tests for CollectionStore, the history store: saving and reloading collections, listing,
 * filtering and removing them, upgrading stores of earlier layouts, and the read-only, full-disk
 * and two-handle cases. Each test builds its file inside a ScratchDir with the fixture helpers,
 * often writes to it first through a raw SQLite connection, and then opens it through
 * CollectionStore::Open. The parameterized UnusableStore suite runs each kUnusable case's prepare
 * function on the store's path and copies the file's bytes. It then expects Open to return no
 * store, a message naming the path and the case's text, and a file left unchanged.
 */
#include "store/CollectionStore.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "StoreFixture.h"
#include "store/StoreSchema.h"
#include "table/LookupFailure.h"

namespace dp::tests {
namespace {

using ::testing::HasSubstr;

// Checks each field separately, so a failure names the field that differs. The size is asserted
// first, so indexing into actual never goes past its end.
void ExpectSameItems(const std::vector<CollectedItem>& expected,
                     const std::vector<CollectedItem>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Adds the item's index to every failure reported in this pass of the loop.
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].row, actual[i].row);
        EXPECT_EQ(expected[i].page, actual[i].page);
        EXPECT_EQ(expected[i].itemId, actual[i].itemId);
        EXPECT_EQ(expected[i].title, actual[i].title);
        EXPECT_EQ(expected[i].price, actual[i].price);
        EXPECT_EQ(expected[i].payments, actual[i].payments);
        EXPECT_EQ(expected[i].seller, actual[i].seller);
        EXPECT_EQ(expected[i].delistTime, actual[i].delistTime);
        EXPECT_EQ(expected[i].address, actual[i].address);
    }
}

TEST(CollectionStore, SavedCollectionReopensFieldByField) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path() / "data");
    // Keyword number 3 and 136 items; the raw check below reads the keyword back as "连衣裙3", and
    // itemCount is expected to be 136.
    Collection saved = MakeCollection(3, 136);
    // Failures as they stood, and the empty cells of a half-filled row.
    saved.items[0].delistTime = TimeErrorText();
    // Item 0 now holds a failure in place of a time, and item 1 empty cells; both must come back
    // exactly as saved.
    saved.items[1].seller.clear();
    saved.items[1].price.clear();
    int64_t id = 0;
    {
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        // A writable open of a new file reports no message.
        EXPECT_TRUE(opened.message.empty());
        ASSERT_TRUE(opened.store->Save(saved, &id).ok);
    }
    auto reopened = CollectionStore::Open(file);
    ASSERT_TRUE(reopened.store);
    StoreResult result;
    const std::optional<Collection> loaded = reopened.store->Load(id, &result);
    ASSERT_TRUE(loaded) << result.message;
    const CollectionInfo& info = loaded->info;
    EXPECT_EQ(id, info.id);
    EXPECT_EQ(saved.info.keyword, info.keyword);
    EXPECT_EQ(saved.info.source, info.source);
    EXPECT_EQ(saved.info.sort, info.sort);
    EXPECT_EQ(saved.info.pages, info.pages);
    EXPECT_EQ(saved.info.startedUnix, info.startedUnix);
    EXPECT_EQ(saved.info.endedUnix, info.endedUnix);
    EXPECT_EQ(136, info.itemCount);
    // foundCount must agree with the fixture's CountFound for the same items, the failure planted
    // in item 0 included.
    EXPECT_EQ(CountFound(saved.items), info.foundCount);
    ExpectSameItems(saved.items, loaded->items);
    // Texts are kept as UTF-8 in the file, so other tools read them.
    SQLite::Database raw(file.string());
    EXPECT_EQ("连衣裙3", raw.execAndGet("SELECT keyword FROM collection").getString());
    // The WAL journal mode is recorded in the file itself, so a fresh connection reports it.
    EXPECT_EQ("wal", raw.execAndGet("PRAGMA journal_mode").getString());
}

// An imported collection keeps the name of its file; one collected here, and
// one kept before imports were marked, has none.
TEST(CollectionStore, AnImportKeepsItsFilesName) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path() / "data");
    auto opened = CollectionStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.message;
    Collection imported = MakeCollection(1, 3);
    imported.info.importedFrom = "连衣裙-12月.csv";
    // An unmarked collection is saved alongside the import, so the list holds one of each kind.
    ASSERT_TRUE(opened.store->Save(MakeCollection(1, 3)).ok);
    ASSERT_TRUE(opened.store->Save(imported).ok);
    std::vector<std::string> marks;
    for (const CollectionInfo& info : opened.store->List())
        marks.push_back(info.importedFrom);
    // Only the marks are checked, not the order List returns.
    EXPECT_THAT(marks, ::testing::UnorderedElementsAre("", "连衣裙-12月.csv"));
}

TEST(CollectionStore, ListsNewestFirstFiltersByKeywordAndDeletes) {
    ScratchDir dir;
    auto opened = CollectionStore::Open(StoreFileIn(dir.Path()));
    ASSERT_TRUE(opened.store);
    CollectionStore& store = *opened.store;
    std::vector<int64_t> ids;
    // Saved in the order 5, 1, 12, 3; ids keeps that same order.
    for (int n : {5, 1, 12, 3}) {
        int64_t id = 0;
        ASSERT_TRUE(store.Save(MakeCollection(n, 4), &id).ok);
        ids.push_back(id);
    }
    std::vector<int> keywords;
    for (const CollectionInfo& info : store.List())
        keywords.push_back(static_cast<int>(
            TextToInteger(info.keyword.substr(std::string_view("连衣裙").size()))));
    // The expected order 12, 5, 3, 1 is not the reverse of the save order, so List sorts by
    // something carried in each collection and not by when it was saved.
    EXPECT_EQ((std::vector<int>{12, 5, 3, 1}), keywords);

    // "衣裙1" begins inside the keyword, so the filter matches a substring and not just a prefix; it
    // finds both 12 and 1.
    const std::vector<CollectionInfo> ones = store.List("衣裙1");
    ASSERT_EQ(2u, ones.size());
    EXPECT_EQ("连衣裙12", ones[0].keyword);
    EXPECT_EQ("连衣裙1", ones[1].keyword);
    EXPECT_EQ(4, ones[0].itemCount);

    // ids[2] belongs to collection 12, the third one saved.
    ASSERT_TRUE(store.Remove(ids[2]).ok);
    EXPECT_EQ(3u, store.List().size());
    StoreResult result;
    // A removed id loads as nothing and also sets result.ok to false.
    EXPECT_FALSE(store.Load(ids[2], &result));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(store.Load(ids[0]));
}

TEST(CollectionStore, MigratesAStoreOfTheFirstSchema) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    const Collection old = MakeCollection(7, 30);
    {
        // Builds a store of the first layout by hand, as an early version of the tool would have
        // left it.
        SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec(FirstSchemaSql());
        raw.exec("PRAGMA user_version = 1");
        // The id 4 is given explicitly, so the checks after the upgrade can confirm that ids are
        // kept.
        raw.exec(
            "INSERT INTO collection(id, keyword, source, sort, pages, started, ended) "
            "VALUES(4, '连衣裙7', 2, 1, 2, 1800000420, 1800000462)");
        // The item row holds collection id 4, the item's position (bound as index 1), and then the
        // nine fields in order.
        SQLite::Statement insert(raw, "INSERT INTO item VALUES(4, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (size_t i = 0; i < old.items.size(); ++i) {
            const CollectedItem& it = old.items[i];
            insert.bind(1, static_cast<int>(i));
            insert.bind(2, it.row);
            insert.bind(3, it.page);
            insert.bind(4, it.itemId);
            insert.bind(5, it.title);
            insert.bind(6, it.price);
            insert.bind(7, it.payments);
            insert.bind(8, it.seller);
            insert.bind(9, it.delistTime);
            insert.bind(10, it.address);
            insert.exec();
            // reset lets the same prepared statement run again with the next item's values.
            insert.reset();
        }
    }
    auto opened = CollectionStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.message;
    EXPECT_EQ(CollectionStore::kSchemaVersion, opened.store->SchemaVersion());
    const std::vector<CollectionInfo> list = opened.store->List();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(4, list[0].id);
    // The first layout has no counts, so after the upgrade itemCount and foundCount must be
    // derived from the stored items.
    EXPECT_EQ(30, list[0].itemCount);
    EXPECT_EQ(CountFound(old.items), list[0].foundCount);
    // The bounds show that the 30 fixture items mix found and unfound ones, so a count of all or
    // of none would fail.
    EXPECT_GT(list[0].foundCount, 0);
    EXPECT_LT(list[0].foundCount, 30);
    const std::optional<Collection> loaded = opened.store->Load(4);
    ASSERT_TRUE(loaded);
    ExpectSameItems(old.items, loaded->items);
    // New saves go on numbering after the old ones.
    int64_t id = 0;
    ASSERT_TRUE(opened.store->Save(MakeCollection(8, 2), &id).ok);
    // New ids are numbered after the highest existing one.
    EXPECT_GT(id, 4);
}

// One way a file at the store's path can be unusable: a name for the test, a function that
// prepares the file, and the text the refusal must contain.
struct UnusableCase {
    const char* name;
    void (*prepare)(const std::filesystem::path& file);
    const char* messagePart;  // UTF-8
};

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    // Binary mode writes the bytes exactly as given.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

// A store the tool made and saved into, with the statement run on it as
// another program might, left in the rollback journal mode so its bytes can
// be compared.
void PlantInStore(const std::filesystem::path& file, const char* statement) {
    {
        // Two saves give the store data worth keeping; the scope closes it before the raw
        // connection opens.
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store);
        ASSERT_TRUE(opened.store->Save(MakeCollection(1, 3)).ok);
        ASSERT_TRUE(opened.store->Save(MakeCollection(2, 3)).ok);
    }
    SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE);
    raw.exec("PRAGMA journal_mode = DELETE");
    raw.exec(statement);
}

const UnusableCase kUnusable[] = {
    {"garbage", [](const std::filesystem::path& f) { WriteBytes(f, std::string(8192, 'x')); },
     "已损坏"},
    {"cut_header",
     [](const std::filesystem::path& f) {
         {
             auto opened = CollectionStore::Open(f);
             opened.store->Save(MakeCollection(1, 50));
         }
         // Cutting the file to 60 bytes leaves less than SQLite's 100-byte header. Removing the
         // -wal file leaves nothing from which the saved data could be recovered.
         std::filesystem::resize_file(f, 60);
         std::filesystem::remove(f.string() + "-wal");
     },
     "已损坏"},
    {"newer_schema",
     [](const std::filesystem::path& f) {
         CollectionStore::Open(f);
         SQLite::Database raw(f.string(), SQLite::OPEN_READWRITE);
         raw.exec("PRAGMA journal_mode = DELETE");
         // A version number above kSchemaVersion must be refused as coming from a newer version,
         // not upgraded.
         raw.exec("PRAGMA user_version = 99");
     },
     "更新版本"},
    // Another program's database where the store belongs: not a byte of it
    // changes, and it is not switched to WAL.
    {"foreign_database",
     [](const std::filesystem::path& f) {
         SQLite::Database raw(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         raw.exec("CREATE TABLE note(id INTEGER PRIMARY KEY, text TEXT)");
         raw.exec("INSERT INTO note(text) VALUES('keep me')");
     },
     "不是本工具的历史记录库"},
    {"foreign_database_with_a_version",
     [](const std::filesystem::path& f) {
         SQLite::Database raw(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         raw.exec("CREATE TABLE item(id INTEGER PRIMARY KEY)");
         // A matching table name and a version the tool has used do not make the file ours; the
         // layout must match as well.
         raw.exec("PRAGMA user_version = 2");
     },
     "不是本工具的历史记录库"},
    {"folder_in_the_way",
     [](const std::filesystem::path& f) { std::filesystem::create_directories(f); }, "是文件夹"},
    // A store of ours with something planted in it that the tool never made:
    // none of it may run or be written through.
    {"planted_trigger",
     [](const std::filesystem::path& f) {
         PlantInStore(f,
                      "CREATE TRIGGER wipe AFTER INSERT ON collection BEGIN DELETE FROM collection "
                      "WHERE id <> new.id; END");
     },
     "不是本工具的历史记录库"},
    {"planted_view",
     [](const std::filesystem::path& f) {
         PlantInStore(f, "CREATE VIEW recent AS SELECT id FROM collection");
     },
     "不是本工具的历史记录库"},
    {"planted_column",
     [](const std::filesystem::path& f) {
         PlantInStore(f, "ALTER TABLE item ADD COLUMN extra TEXT");
     },
     "不是本工具的历史记录库"},
    {"planted_index",
     [](const std::filesystem::path& f) {
         PlantInStore(f, "CREATE INDEX item_title ON item(title)");
     },
     "不是本工具的历史记录库"},
    {"foreign_layout_3",
     [](const std::filesystem::path& f) {
         SQLite::Database raw(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         // The tool's table names and version 3, but with foreign columns.
         raw.exec("CREATE TABLE collection(x)");
         raw.exec("CREATE TABLE item(y)");
         raw.exec("PRAGMA user_version = 3");
     },
     "不是本工具的历史记录库"},
    {"first_layout_with_a_later_table",
     [](const std::filesystem::path& f) {
         SQLite::Database raw(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
         raw.exec(FirstSchemaSql());
         // A later schema's table in a file whose version still says 1.
         raw.exec("CREATE TABLE own_item(seq INTEGER PRIMARY KEY)");
         raw.exec("PRAGMA user_version = 1");
     },
     "不是本工具的历史记录库"},
};

// gtest prints the case by its name instead of dumping the struct's bytes.
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableStore : public ::testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableStore, GivesOneMessageAndNoStore) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    GetParam().prepare(file);
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // A copy is taken only when the path is a regular file; the folder case has nothing to
    // compare.
    const std::string before = std::filesystem::is_regular_file(file) ? bytes() : std::string();
    auto opened = CollectionStore::Open(file);
    EXPECT_FALSE(opened.store);
    EXPECT_THAT(opened.message, HasSubstr(GetParam().messagePart));
    // The message names the path, so the user can find the file.
    EXPECT_THAT(opened.message, HasSubstr(file.string()));
    // The file is left as it was, byte for byte, for the user to keep or
    // move away.
    if (std::filesystem::is_regular_file(file)) {
        EXPECT_TRUE(before == bytes());
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    }
}

TEST(CollectionStore, EveryLayoutOfItsOwnStepsIsAccepted) {
    // Keeps the loop below in step with the full list of schema steps.
    EXPECT_EQ(CollectionStore::kSchemaVersion, NewestSchemaVersion());
    // Version 0 applies no steps and leaves an empty file; every later version gets the layout
    // reached after that many steps, and each must open, upgrade and accept a save.
    for (int version = 0; version <= CollectionStore::kSchemaVersion; ++version) {
        SCOPED_TRACE(version);
        ScratchDir dir;
        const std::filesystem::path file = StoreFileIn(dir.Path());
        {
            SQLite::Database raw(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            SQLite::Transaction transaction(raw);
            ApplySchemaSteps(raw, 0, version);
            transaction.commit();
        }
        auto opened = CollectionStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.message;
        EXPECT_EQ(CollectionStore::kSchemaVersion, opened.store->SchemaVersion());
        EXPECT_TRUE(opened.store->Save(MakeCollection(1, 2)).ok);
    }
}

TEST(CollectionStore, APlantedTriggerNeverRunsAndTheEarlierCollectionsStay) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    PlantInStore(file,
                 "CREATE TRIGGER wipe AFTER INSERT ON collection BEGIN DELETE FROM collection "
                 "WHERE id <> new.id; END");
    // Open refuses the store before the trigger could run.
    EXPECT_FALSE(CollectionStore::Open(file).store);
    SQLite::Database raw(file.string(), SQLite::OPEN_READONLY);
    // Both collections saved in PlantInStore are still there, so nothing ran the trigger's DELETE.
    EXPECT_EQ(2, raw.execAndGet("SELECT count(*) FROM collection").getInt());
    // Open did not switch the refused file over to WAL.
    EXPECT_EQ("delete", raw.execAndGet("PRAGMA journal_mode").getString());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableStore, ::testing::ValuesIn(kUnusable),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CollectionStore, ReadOnlyStoreListsButDoesNotSave) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    {
        auto writer = CollectionStore::Open(file);
        ASSERT_TRUE(writer.store->Save(MakeCollection(1, 3)).ok);
    }
    // The store is opened read-only even though the file itself could be written.
    auto opened = CollectionStore::Open(file, {.readOnly = true});
    ASSERT_TRUE(opened.store) << opened.message;
    EXPECT_TRUE(opened.store->ReadOnly());
    EXPECT_THAT(opened.message, HasSubstr("只读"));
    EXPECT_EQ(1u, opened.store->List().size());
    const StoreResult saved = opened.store->Save(MakeCollection(2, 3));
    EXPECT_FALSE(saved.ok);
    EXPECT_THAT(saved.message, HasSubstr("只读"));
    // Removing is refused as well, so the file stays as it was.
    EXPECT_FALSE(opened.store->Remove(opened.store->List()[0].id).ok);
}

TEST(CollectionStore, FullDiskKeepsEveryEarlierCollection) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    // maxPageCount limits the file's size, so the saves of 60 items each run out of room long
    // before 100.
    auto opened = CollectionStore::Open(file, {.maxPageCount = 40});
    ASSERT_TRUE(opened.store);
    int saved = 0;
    StoreResult result;
    for (int n = 0; n < 100; ++n) {
        result = opened.store->Save(MakeCollection(n, 60));
        if (!result.ok)
            break;
        ++saved;
    }
    // If all 100 saves succeed, the limit was never reached and the test proves nothing.
    ASSERT_FALSE(result.ok) << "the cap was never reached";
    EXPECT_GT(saved, 0);
    EXPECT_THAT(result.message, HasSubstr("磁盘已满"));
    EXPECT_THAT(result.message, HasSubstr("之前的历史记录都还在"));
    // Closes the limited store so the file is reopened without the cap.
    opened.store.reset();
    auto reopened = CollectionStore::Open(file);
    ASSERT_TRUE(reopened.store);
    const std::vector<CollectionInfo> list = reopened.store->List();
    // Exactly the saves that reported success are listed, and each one is whole, with all 60
    // items; the failed save left nothing behind.
    ASSERT_EQ(static_cast<size_t>(saved), list.size());
    for (const CollectionInfo& info : list)
        EXPECT_EQ(60, info.itemCount);
}

TEST(CollectionStore, TwoWindowsOnOneStoreSeeEachOthersSaves) {
    ScratchDir dir;
    const std::filesystem::path file = StoreFileIn(dir.Path());
    auto first = CollectionStore::Open(file);
    auto second = CollectionStore::Open(file);
    ASSERT_TRUE(first.store);
    ASSERT_TRUE(second.store);
    for (int n = 0; n < 10; ++n) {
        // Even n saves through second and odd n through first, so each handle writes between the
        // other's saves.
        ASSERT_TRUE((n % 2 ? first : second).store->Save(MakeCollection(n, 20)).ok);
    }
    // Each handle lists all ten collections, its own and the other's.
    EXPECT_EQ(10u, first.store->List().size());
    EXPECT_EQ(10u, second.store->List().size());
}

}  // namespace
}  // namespace dp::tests
