// The storage-engine provider: files, open modes, the dialect's statements
// over tables and indexes, and the file as mdb_stat sees it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "data_test_support.h"
#include "jet/jet.h"
#include "testsupport/peer.h"

namespace ese_provider_test {

using namespace datatest;

// Each test gets its own temporary folder with a fresh engine instance folder and a newly created,
// empty store.edb, left open in db. The paths are kept as members so that tests can open the same
// file again.
class EseProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        engineFolder = (folder / "engine").string();
        provider = Provider("ese", engineFolder);
        ASSERT_FALSE(!provider) << LastMessage();
        file = (folder / "store.edb").string();
        // Open modes follow the file name after a semicolon. Without one, a file that does not
        // exist is an error, as OpenModes checks.
        db = Open(provider, file + ";mode=createnew");
        ASSERT_FALSE(!db) << LastMessage();
    }
    // Makes table t with the rows 1|v1, 2|v2 up to count, and a unique index on k. Conditions in
    // the tests use k because it is the indexed column.
    void CreateKeys(int count)
    {
        ASSERT_EQ(Exec(db, "create table t (k int32, v text(40) null) index (k unique)"), S_OK) << LastMessage();
        Ko::Data::Statement insert = Prepare(db, "insert into t (k, v) values (?, ?)");
        ASSERT_FALSE(!insert) << LastMessage();
        for (int k = 1; k <= count; ++k) {
            insert.Bind(Int32(k));
            insert.Bind(Ko::Variant(("v" + std::to_string(k)).c_str()));
            ASSERT_TRUE(insert.Run()) << LastMessage();
            // Prepares the statement for the next pair of values. Without a reset, an executed
            // statement keeps its parameters, which the duplicate key test relies on.
            insert.Reset();
        }
    }
    // Turns each row into one line such as "1|v1", with "null" for an empty variant, so whole
    // results can be compared as lists. The column count must match the statement, since each
    // value is expected to read with S_OK.
    std::vector<std::string> Select(const std::string& sql, UINT columns = 2)
    {
        std::vector<std::string> out;
        for (const Row& row : Query(db, sql, columns)) {
            std::string line;
            for (const Ko::Variant& v : row)
                line += (line.empty() ? "" : "|") + (v.type == Ko::VariantTypeEmpty ? std::string("null") : v.GetString());
            out.push_back(line);
        }
        return out;
    }
    // Members are destroyed in reverse order: the database first, then the provider, and the
    // folder they work in last.
    qm::test::TempFolder folder{"qm-ese"};
    std::string engineFolder;
    std::string file;
    Ko::Handle<Ko::Data::IProvider> provider;
    Ko::Handle<Ko::Data::IDatabase> db;
};

using Lines = std::vector<std::string>;

TEST_F(EseProvider, TheInstanceFolderIsMadeAndAnEmptyOneFails)
{
    EXPECT_TRUE(std::filesystem::is_directory(engineFolder));
    // The same folder with a trailing separator is accepted again.
    EXPECT_FALSE(!Provider("ese", engineFolder + "/"));
    Ko::Handle<Ko::Data::IProvider> none;
    // Everything before the first semicolon is the folder, so this text names an empty one and
    // only adds an option.
    Ko::String name("ese"), empty(";x=1");
    EXPECT_EQ(Ko_CreateDataProvider(name.Get(), empty.Get(), none.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_TRUE(!none);
    EXPECT_EQ(LastCode(), 2) << "the Windows error of making a folder without a name";
}

TEST_F(EseProvider, OpenModes)
{
    // No mode is given, so the file must already exist; it is not created on the way.
    Ko::Handle<Ko::Data::IDatabase> missing = Open(provider, (folder / "missing.edb").string());
    EXPECT_TRUE(!missing);
    EXPECT_EQ(LastCode(), -1203);
    // The leading space is part of the message and must stay in the expected text.
    EXPECT_EQ(LastMessage(), " No such database");
    ASSERT_EQ(Exec(db, "create table t (k int32) index (k unique)"), S_OK) << LastMessage();
    // The same file is opened a second time through the same provider while db stays open. The
    // mode is spelt in mixed case here and is still recognised.
    Ko::Handle<Ko::Data::IDatabase> reader = Open(provider, file + ";MODE=ReadOnly");
    ASSERT_FALSE(!reader) << LastMessage();
    Ko::Data::Statement insert;
    Ko::String sql("insert into t (k) values (1)");
    // The refusal comes already from Prepare, before any value is bound or row written.
    EXPECT_EQ(reader->Prepare(sql.Get(), insert.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(LastCode(), -1809) << "a read-only database opens no table for update";
    EXPECT_EQ(db->Rollback(), S_OK) << "rolling back without a transaction is no failure";
}

TEST_F(EseProvider, TablesAndRowsSurviveReopening)
{
    CreateKeys(3);
    // The list's columns are type, name and flags whatever the statement names.
    EXPECT_EQ(Select("select name, type from sys.tables"), (Lines{"Tables|t"}));
    EXPECT_EQ(Select("select * from sys.tables", 3), (Lines{"Tables|t|0"}));
    // Both handles are let go, the database before its provider, so that the rows read below come
    // through a new provider and a new open of the file.
    db = nullptr;
    provider = nullptr;
    provider = Provider("ese", engineFolder);
    db = Open(provider, file);
    ASSERT_FALSE(!db) << LastMessage();
    EXPECT_EQ(Select("select k, v from t"), (Lines{"1|v1", "2|v2", "3|v3"}));
    EXPECT_EQ(Select("select v from t where k = 2", 1), (Lines{"v2"}));
}

TEST_F(EseProvider, ADuplicateKeyInsertsNothingAndReturnsOne)
{
    CreateKeys(1);
    Ko::Data::Statement insert = Prepare(db, "insert into t (k, v) values (?, 'x')");
    // Bound once and executed twice without a reset, so the second execution inserts the same key
    // 7 again. It returns S_FALSE, a success code whose value is 1, so a SUCCEEDED test would not
    // notice the duplicate.
    insert.Bind(Int32(7));
    Ko::Handle<Ko::Data::ICursor> none;
    EXPECT_EQ(insert->Execute(nullptr), S_OK);
    EXPECT_EQ(insert->Execute(nullptr), S_FALSE);
    EXPECT_EQ(Select("select k from t", 1), (Lines{"1", "7"}));
}

// Each comparison selects, updates, upserts and deletes exactly its rows.
TEST_F(EseProvider, ComparisonsActOnExactlyTheirRows)
{
    // The operator and the keys it must select when k is compared with 3. The set is sorted, which
    // matches the order in which the index on k returns the rows.
    struct Case {
        const char* op;
        std::set<int> rows;  // of the keys 1 to 6, compared with 3
    };
    const Case cases[] = {
        {"=", {3}}, {"<", {1, 2}}, {"<=", {1, 2, 3}}, {">", {4, 5, 6}}, {">=", {3, 4, 5, 6}},
    };
    CreateKeys(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const std::string where = std::string(" where k ") + c.op + " 3";
        Lines expected;
        for (int k : c.rows)
            expected.push_back(std::to_string(k));
        EXPECT_EQ(Select("select k from t" + where, 1), expected);
        ASSERT_EQ(Exec(db, "update t set v = 'updated'" + where), S_OK) << LastMessage();
        for (const std::string& line : Select("select k, v from t")) {
            // stoi stops at the separator, so "4|updated" gives 4.
            const int k = std::stoi(line);
            // Compares two truths, so the check works both ways: a selected row must be changed
            // and any other row must not be.
            EXPECT_EQ(line.substr(line.find('|') + 1) == "updated", c.rows.count(k) == 1) << line;
        }
        // Uses a value different from the update's, so a row still holding "updated" shows that
        // the upsert missed it.
        ASSERT_EQ(Exec(db, "upsert t set v = 'upserted'" + where), S_OK) << LastMessage();
        for (const std::string& line : Select("select k, v from t")) {
            const int k = std::stoi(line);
            EXPECT_EQ(line.substr(line.find('|') + 1) == "upserted", c.rows.count(k) == 1) << line;
        }
        EXPECT_EQ(Select("select k from t", 1).size(), 6u) << "rows were found, so none is inserted";
        ASSERT_EQ(Exec(db, "delete from t" + where), S_OK) << LastMessage();
        // The complement of the selected keys: for "<" the delete takes 1 and 2, and 3, 4, 5 and 6
        // must remain.
        Lines remaining;
        for (int k = 1; k <= 6; ++k)
            if (!c.rows.count(k))
                remaining.push_back(std::to_string(k));
        EXPECT_EQ(Select("select k from t", 1), remaining);
        // Back to the six keys for the next comparison.
        ASSERT_EQ(Exec(db, "delete from t"), S_OK);
        Ko::Data::Statement insert = Prepare(db, "insert into t (k, v) values (?, 'v')");
        for (int k = 1; k <= 6; ++k) {
            insert.Bind(Int32(k));
            ASSERT_TRUE(insert.Run());
            insert.Reset();
        }
    }
}

TEST_F(EseProvider, UpsertUpdatesTheKeysRowsOrInsertsOne)
{
    CreateKeys(2);
    // The key is a marker only in the condition, so the same statement can be run once for an
    // existing key and once for a new one.
    Ko::Data::Statement upsert = Prepare(db, "upsert t set v = 'one' where k = ?");
    ASSERT_FALSE(!upsert) << LastMessage();
    upsert.Bind(Int32(2));
    ASSERT_TRUE(upsert.Run()) << LastMessage();
    upsert.Reset();
    // Key 9 does not exist, so a row is inserted that takes k from the condition and v from the
    // SET list, giving "9|one". Key 2 was found above and only had its text changed.
    upsert.Bind(Int32(9));
    ASSERT_TRUE(upsert.Run()) << LastMessage();
    EXPECT_EQ(Select("select k, v from t"), (Lines{"1|v1", "2|one", "9|one"}));
}

TEST_F(EseProvider, AFailingStatementLeavesTheRowsAsTheyWere)
{
    CreateKeys(4);
    // The second row to change collides with the first changed key.
    EXPECT_EQ(Exec(db, "update t set k = 10 where k > 2"), E_FAIL);
    // The condition matches 3 and 4. Key 3 becomes 10, then 4 meets that 10 in the unique index.
    // The check below shows that the first change is undone as well.
    EXPECT_EQ(LastCode(), -1605);
    EXPECT_EQ(Select("select k from t", 1), (Lines{"1", "2", "3", "4"}));
    // Inside the caller's transaction only the statement's own work goes.
    ASSERT_EQ(db->BeginTransaction(), S_OK);
    // This delete succeeded before the failing update and must still be there after the commit, so
    // key 1 is gone while 3 and 4 keep their values.
    ASSERT_EQ(Exec(db, "delete from t where k = 1"), S_OK);
    EXPECT_EQ(Exec(db, "update t set k = 10 where k > 2"), E_FAIL);
    ASSERT_EQ(db->Commit(), S_OK) << LastMessage();
    EXPECT_EQ(Select("select k from t", 1), (Lines{"2", "3", "4"}));
    ASSERT_EQ(db->BeginTransaction(), S_OK);
    ASSERT_EQ(Exec(db, "delete from t"), S_OK);
    // Here the caller undoes a statement that succeeded, so all three remaining rows come back.
    ASSERT_EQ(db->Rollback(), S_OK);
    EXPECT_EQ(Select("select k from t", 1), (Lines{"2", "3", "4"}));
}

TEST_F(EseProvider, PlanErrors)
{
    CreateKeys(1);
    struct Case {
        const char* sql;
        const char* message;
    };
    // Each statement must fail while it is being prepared. An INSERT without a column list gets
    // the same message as "select *", and a condition on v fails because only k is indexed. The
    // leading spaces of some messages are significant.
    const Case cases[] = {
        {"select * from t", "Select all not supported"},
        {"insert into t values (1)", "Select all not supported"},
        {"upsert t set v = 1", "Invalid upsert"},
        {"select k from sys.tables where k = 1", "Invalid select"},
        {"select v from t where v = 'x'", " No such index"},
        {"select k from missing", " No such table or object"},
        {"select nothing from t", " No such column"},
        {"select a from t where", "Invalid where clause"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Ko::Data::Statement statement;
        Ko::String sql(c.sql);
        EXPECT_EQ(db->Prepare(sql.Get(), statement.ReleaseAndGetAddressOf()), E_FAIL);
        // A failed Prepare must leave the handle empty, which is what the Prepare helper's callers
        // test for.
        EXPECT_TRUE(!statement);
        EXPECT_EQ(LastMessage(), c.message);
    }
    // This statement is valid, so it prepares; with one of its two markers bound, the refusal
    // comes only when it runs.
    Ko::Data::Statement missing = Prepare(db, "insert into t (k, v) values (?, ?)");
    missing.Bind(Int32(5));
    EXPECT_FALSE(missing.Run()) << "a marker without its parameter is refused";
    EXPECT_EQ(LastMessage(), "Missing parameter");
}

TEST_F(EseProvider, ValuesByColumnType)
{
    // Only k is declared without null, so the inserts below can leave out any other column.
    ASSERT_EQ(Exec(db, "create table t (k int32, n int32 null, b int8 null, d datetime null, f float64 null, "
                       "x blob null, s text null) index (k unique)"),
              S_OK)
        << LastMessage();
    ASSERT_EQ(Exec(db, "insert into t (k, n, b, d, f, s) values (1, 7, 3, '2020-01-02 03:04:05', 2.5, 'abc')"), S_OK)
        << LastMessage();
    // A string literal on a long gives 0; 300 on an unsigned byte gives 0.
    ASSERT_EQ(Exec(db, "insert into t (k, n, b) values (2, 'abc', 300)"), S_OK) << LastMessage();
    ASSERT_EQ(Exec(db, "insert into t (k, n) values (3, null)"), S_OK) << LastMessage();
    // Conversion is not symmetrical: text on a number column was accepted above as 0, while a
    // number on a text column is refused.
    EXPECT_EQ(Exec(db, "insert into t (k, s) values (4, 5)"), E_FAIL);
    EXPECT_EQ(LastMessage(), "Type mismatch");
    EXPECT_EQ(Select("select k, n from t"), (Lines{"1|7", "2|0", "3|null"})) << "a null after 7 is no 7";
    EXPECT_EQ(Select("select b, s from t where k = 1"), (Lines{"3|abc"}));
    EXPECT_EQ(Select("select b from t where k = 2", 1), (Lines{"0"}));
    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String sql("select d, f from t where k = 1");
    // S_FALSE is the normal answer of a SELECT here and does not mean that there are no rows; the
    // next call finds one.
    EXPECT_EQ(db->Execute(sql.Get(), cursor.ReleaseAndGetAddressOf()), S_FALSE);
    ASSERT_EQ(cursor->Next(), S_OK);
    Ko::Variant date, number;
    EXPECT_EQ(cursor->GetValue(0, &date), E_NOTIMPL) << "date-times are written, not read";
    EXPECT_EQ(cursor->GetValue(1, &number), S_OK);
    EXPECT_EQ(number.value.float64, 2.5);
    Ko::Variant beyond;
    // Two columns are selected, so the valid indexes are 0 and 1, and 2 is the first one out of
    // range.
    EXPECT_EQ(cursor->GetValue(2, &beyond), E_BOUNDS);
    EXPECT_EQ(cursor->Next(), S_FALSE);
}

TEST_F(EseProvider, ASelectWithoutWhereRunsOnFromWhereItStopped)
{
    CreateKeys(2);
    // The statement keeps its position between executions. The first run reads both rows, the
    // second starts at the end and finds none, and Reset takes it back to the beginning.
    Ko::Data::Statement select = Prepare(db, "select k from t");
    EXPECT_EQ(Rows(select.Execute(), 1).size(), 2u);
    EXPECT_EQ(Rows(select.Execute(), 1).size(), 0u) << "its position is at the end";
    select.Reset();
    EXPECT_EQ(Rows(select.Execute(), 1).size(), 2u);
}

TEST_F(EseProvider, MdbStatReadsTheFile)
{
    QM_REQUIRE_PEER(HaveProgram("mdb_stat"), "mdb_stat (lmdb-utils)");
    CreateKeys(5);
    // A second table with an index that is not unique. The names expected below follow the pattern
    // records:table and index:table:column.
    ASSERT_EQ(Exec(db, "create table u (a int64, b text) index (a)"), S_OK) << LastMessage();
    // The option -n is for a database that is a single file and not a folder, and -a lists all
    // named databases in it. The error output is merged in so that a failure of the tool shows in
    // the messages below.
    const std::string out = Capture("mdb_stat -n -a '" + file + "' 2>&1");
    for (const char* name : {"catalogue", "records:t", "index:t:k", "records:u", "index:u:a"})
        EXPECT_NE(out.find(std::string("Status of ") + name), std::string::npos) << name << " in\n" << out;
    // Five keys were inserted into t, and u has no rows, so the count can come only from the data
    // of CreateKeys.
    EXPECT_NE(out.find("Entries: 5"), std::string::npos) << out;
}

}  // namespace ese_provider_test

namespace ese_provider_test {

using namespace qm::platform;

// The engine's own view of a table that CREATE made, through a second instance.
TEST_F(EseProvider, CreateMakesTheColumnsAndIndexTheStatementNames)
{
    // One column that must have a value, one that may be null with a length, and one without a
    // length: together they cover the size and the null flag checked below.
    ASSERT_EQ(Exec(db, "create table t (id int32, name text(100) null, data blob) index (id unique)"), S_OK)
        << LastMessage();
    // The calls below follow the engine's required order: create and initialise the instance,
    // begin a session, attach the file, then open it. The test's own db stays open meanwhile.
    JET_INSTANCE instance = 0;
    ASSERT_EQ(JetCreateInstance2A(&instance, nullptr, nullptr, 0), JET_errSuccess);
    ASSERT_EQ(JetInit2(&instance, 0), JET_errSuccess);
    JET_SESID sesid = 0;
    ASSERT_EQ(JetBeginSessionW(instance, &sesid, nullptr, nullptr), JET_errSuccess);
    // Widens each char to one UTF-16 unit for the wide calls, which is exact for an ASCII path.
    const std::u16string path(file.begin(), file.end());
    ASSERT_EQ(JetAttachDatabase2W(sesid, path.c_str(), 0, 0), JET_errSuccess);
    JET_DBID dbid = 0;
    // Opened read-only, as is the table below, because this part only inspects the definitions.
    ASSERT_EQ(JetOpenDatabaseW(sesid, path.c_str(), nullptr, &dbid, JET_bitDbReadOnly), JET_errSuccess);
    struct Expected {
        const char* name;
        JET_COLTYP coltyp;
        uint32_t cbMax;
        JET_GRBIT grbit;
    };
    // A column declared without null must carry the NOT NULL bit, and one with null carries no
    // bits. The size is 4 bytes for int32, the 100 of text(100), and 0 where the statement gives
    // no length.
    for (const Expected& e : {Expected{"id", JET_coltypLong, 4, JET_bitColumnNotNULL},
                              Expected{"name", JET_coltypLongText, 100, 0},
                              Expected{"data", JET_coltypLongBinary, 0, JET_bitColumnNotNULL}}) {
        JET_COLUMNDEF definition{};
        ASSERT_EQ(JetGetColumnInfoA(sesid, dbid, "t", e.name, &definition, sizeof definition, JET_ColInfo),
                  JET_errSuccess)
            << e.name;
        EXPECT_EQ(definition.coltyp, e.coltyp) << e.name;
        EXPECT_EQ(definition.cbMax, e.cbMax) << e.name;
        EXPECT_EQ(definition.grbit, e.grbit) << e.name;
    }
    JET_TABLEID table = 0;
    ASSERT_EQ(JetOpenTableA(sesid, dbid, "t", nullptr, 0, JET_bitTableReadOnly, &table), JET_errSuccess);
    EXPECT_EQ(JetSetCurrentIndexA(sesid, table, "id"), JET_errSuccess) << "the index is named after its column";
    // Closed in the reverse order of opening, ending with the instance, before the test goes on
    // with its own db.
    JetCloseTable(sesid, table);
    JetCloseDatabase(sesid, dbid, 0);
    JetEndSession(sesid, 0);
    JetTerm2(instance, JET_bitTermComplete);
    // A NOT NULL column must be given a value.
    EXPECT_EQ(Exec(db, "insert into t (id, name) values (1, 'x')"), E_FAIL);
    // The insert left out data, which is NOT NULL. The failed statement keeps no row, so id 1 is
    // still free for the next one.
    EXPECT_EQ(LastCode(), -1504);
    EXPECT_EQ(Exec(db, "insert into t (id, data) values (1, null)"), S_OK) << "null data is written as zero length";
    // A column named twice is read once.
    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String twice("select id, id from t");
    ASSERT_EQ(db->Execute(twice.Get(), cursor.ReleaseAndGetAddressOf()), S_FALSE);
    ASSERT_EQ(cursor->Next(), S_OK);
    Ko::Variant first, second;
    EXPECT_EQ(cursor->GetValue(0, &first), S_OK);
    // The list "id, id" yields a single column, so index 1 is already out of range.
    EXPECT_EQ(cursor->GetValue(1, &second), E_BOUNDS);
}

}  // namespace ese_provider_test
