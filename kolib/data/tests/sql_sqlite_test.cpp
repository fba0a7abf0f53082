// The SQLite provider through the data-access interfaces: declared column
// types, NULLs, parameters in bind order, and files shared with the sqlite3
// command-line tool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "data_test_support.h"
#include "sql_sqlite.h"
#include "testsupport/peer.h"

namespace sql_sqlite_test {

using namespace datatest;

// Gives each test an empty database file in a folder of its own. The folder is declared first and
// so destroyed last, after the handles on the file are released.
class SqliteProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        provider = Provider("sqlite");
        ASSERT_FALSE(!provider);
        file = (folder / "test.db").string();
        db = Open(provider, file);
        ASSERT_FALSE(!db) << LastMessage();
    }
    qm::test::TempFolder folder{"qm-sqlite"};
    std::string file;
    Ko::Handle<Ko::Data::IProvider> provider;
    Ko::Handle<Ko::Data::IDatabase> db;
};

// Needs no database, only the factory: a name is accepted if it begins with a known word, whatever
// its case and whatever follows.
TEST(DataProviderNames, LeadingWordChoosesTheBackEnd)
{
    struct Case {
        const char* name;
        HRESULT expected;
    };
    // "OdBc32" and "sqlite3" pass because of their beginnings. "sql" and "od" are too short to
    // match, and " sqlite" fails because leading blanks are not skipped.
    const Case cases[] = {
        {"odbc", S_OK},        {"ODBC", S_OK},         {"OdBc32", S_OK},       {"sqlite", S_OK},
        {"SQLite", S_OK},      {"sqlite3", S_OK},      {"sql", E_INVALIDARG},  {"od", E_INVALIDARG},
        {"", E_INVALIDARG},    {"mysql", E_INVALIDARG}, {"es", E_INVALIDARG},  {" sqlite", E_INVALIDARG},
    };
    for (const Case& c : cases) {
        Ko::Handle<Ko::Data::IProvider> provider;
        Ko::String name(c.name);
        EXPECT_EQ(Ko_CreateDataProvider(name.Get(), nullptr, provider.ReleaseAndGetAddressOf()), c.expected) << c.name;
        // The handle must be filled exactly when the call succeeds, so a refused name leaves no
        // object behind.
        EXPECT_EQ(!provider, c.expected != S_OK) << c.name;
    }
    Ko::Handle<Ko::Data::IProvider> provider;
    EXPECT_EQ(Ko_CreateDataProvider(nullptr, nullptr, provider.ReleaseAndGetAddressOf()), E_INVALIDARG);
}

// The variant type follows the column's declaration. A length in parentheses directly after the
// name is ignored, so INT(11) reads as an integer, and DECIMAL(10,2) becomes a double.
TEST_F(SqliteProvider, DeclaredTypesChooseTheValueType)
{
    ASSERT_EQ(Exec(db, "create table t (v varchar(40), i integer, j INT(11), d DECIMAL(10,2), s INT (11), b blob)"),
              S_OK);
    ASSERT_EQ(Exec(db, "insert into t values ('x', 7, 8, 2.5, 9, x'0102')"), S_OK);
    const auto rows = Query(db, "select v, i, j, d, s, b from t", 6);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].type, Ko::VariantTypeString);
    EXPECT_EQ(rows[0][1].type, Ko::VariantTypeInt64);
    EXPECT_EQ(rows[0][1].value.int64, 7);
    EXPECT_EQ(rows[0][2].type, Ko::VariantTypeInt64);
    EXPECT_EQ(rows[0][3].type, Ko::VariantTypeFloat64);
    EXPECT_DOUBLE_EQ(rows[0][3].value.float64, 2.5);
    // The space before the parenthesis stays part of the name: not an integer type.
    EXPECT_EQ(rows[0][4].type, Ko::VariantTypeString);
    EXPECT_EQ(Text(rows[0][4]), "9");
    EXPECT_EQ(BlobBytes(rows[0][5]), std::string("\x01\x02"));
}

// The declared type also decides for NULL, so a caller can't tell a NULL integer from a stored 0
// by the variant. In an expression column NULL stays an empty variant.
TEST_F(SqliteProvider, NullInATypedColumnReadsAsItsZero)
{
    ASSERT_EQ(Exec(db, "create table t (i integer, v text, b blob, r real)"), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values (null, null, null, null)"), S_OK);
    const auto rows = Query(db, "select i, v, b, r from t", 4);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].type, Ko::VariantTypeInt64);
    EXPECT_EQ(rows[0][0].value.int64, 0);
    EXPECT_EQ(rows[0][1].type, Ko::VariantTypeString);
    EXPECT_EQ(Text(rows[0][1]), "");
    EXPECT_EQ(BlobBytes(rows[0][2]), "");
    EXPECT_EQ(rows[0][3].type, Ko::VariantTypeFloat64);
}

// SQLite reports no declared type for an expression, so the type has to be taken from each value
// as it is read.
TEST_F(SqliteProvider, ExpressionColumnsTakeEachValuesStorageClass)
{
    ASSERT_EQ(Exec(db, "create table t (k integer, v integer)"), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values (1, null), (2, 5), (3, 6)"), S_OK);
    const auto count = Query(db, "select count(*) from t", 1);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0][0].type, Ko::VariantTypeInt64);
    EXPECT_EQ(count[0][0].value.int64, 3);
    // A NULL in the first row does not turn the later values of the column into NULL.
    const auto rows = Query(db, "select v + 0 from t order by k", 1);
    // The select adds 0 to make an expression of v. Selecting plain v would use its declared type,
    // and the first row would read as 0 instead of empty.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0].type, Ko::VariantTypeEmpty);
    EXPECT_EQ(rows[1][0].type, Ko::VariantTypeInt64);
    EXPECT_EQ(rows[1][0].value.int64, 5);
    EXPECT_EQ(rows[2][0].value.int64, 6);
}

// Binds carry no index: each one that adds a parameter takes the next marker.
TEST_F(SqliteProvider, ParametersFollowBindOrderAndResetStartsAgain)
{
    ASSERT_EQ(Exec(db, "create table t (a integer, b integer, c integer)"), S_OK);
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?, ?, ?)");
    ASSERT_FALSE(!insert);
    // A null Blob adds no parameter, so the next bind takes its place.
    Ko::Variant nullBlob;
    Ko_InitVariantFromBlob(&nullBlob, nullptr);
    EXPECT_TRUE(insert.Bind(Int32(1)));
    // Succeeds although it adds nothing. The four binds therefore fill three markers: a = 1, b =
    // 2, c = 200.
    EXPECT_TRUE(insert.Bind(nullBlob));
    EXPECT_TRUE(insert.Bind(Int32(2)));
    Ko::Variant u8;
    Ko_InitVariantFromUInt8(&u8, 200);
    EXPECT_TRUE(insert.Bind(u8));
    EXPECT_TRUE(insert.Run()) << LastMessage();
    // Starts the numbering again at the first marker, so the same prepared statement can take a
    // second row.
    EXPECT_TRUE(insert.Reset());
    EXPECT_TRUE(insert.Bind(Int32(4)));
    EXPECT_TRUE(insert.Bind(Int32(5)));
    EXPECT_TRUE(insert.Bind(Int32(6)));
    EXPECT_TRUE(insert.Run()) << LastMessage();
    const auto rows = Query(db, "select a, b, c from t order by a", 3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0].value.int64, 1);
    EXPECT_EQ(rows[0][1].value.int64, 2);
    // 200 has the bits 0xC8, which as a signed 8-bit integer are 200 - 256 = -56. Values above 127
    // therefore don't come back as they were bound.
    EXPECT_EQ(rows[0][2].value.int64, -56) << "UInt8 200 binds the 8-bit integer with the same bits";
    EXPECT_EQ(rows[1][2].value.int64, 6);
}

TEST_F(SqliteProvider, TimestampsBindAsIsoTextWithMilliseconds)
{
    // The column has no declared type, so SQLite stores the text unchanged and the provider reads
    // it by its storage class.
    ASSERT_EQ(Exec(db, "create table t (s)"), S_OK);
    Ko::DateTimeInfo info{};
    info.Year = 2019;
    info.Month = 3;
    info.Day = 4;
    info.Hour = 5;
    info.Minute = 6;
    info.Second = 7;
    Ko::DateTime when;
    ASSERT_EQ(Ko_MakeDateTime(&info, &when), S_OK);
    // At 10000 ticks to the millisecond this adds 123.4567 ms. The text keeps three digits, .123,
    // so the rest is lost in storing.
    when.value += 1234567;
    Ko::Variant v;
    Ko_InitVariantFromDateTime(&v, when);
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?)");
    ASSERT_TRUE(insert.Bind(v));
    ASSERT_TRUE(insert.Run()) << LastMessage();
    const auto rows = Query(db, "select s from t", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Text(rows[0][0]), "2019-03-04T05:06:07.123");
}

TEST_F(SqliteProvider, CursorEdges)
{
    ASSERT_EQ(Exec(db, "create table t (a integer)"), S_OK);
    // A query without rows ends at once.
    Ko::Handle<Ko::Data::ICursor> cursor;
    // Named for the table's state at this point. The same text is executed again below, when the
    // table has a row.
    Ko::String empty("select a from t");
    ASSERT_EQ(db->Execute(empty.Get(), cursor.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(cursor->Next(), S_FALSE);
    // Execute without a cursor still runs the INSERT.
    ASSERT_EQ(Exec(db, "insert into t values (42)"), S_OK);
    // The handle is used again, so the finished cursor is released before the new one is stored.
    ASSERT_EQ(db->Execute(empty.Get(), cursor.ReleaseAndGetAddressOf()), S_OK);
    Ko::Variant before;
    // Reading too early is not an error: the call succeeds and gives an empty variant, so a caller
    // must go by the result of Next.
    EXPECT_EQ(cursor->GetValue(0, &before), S_OK);
    EXPECT_EQ(before.type, Ko::VariantTypeEmpty) << "nothing is read before the first Next";
    EXPECT_EQ(cursor->Next(), S_OK);
    Ko::Variant value;
    EXPECT_EQ(cursor->GetValue(0, &value), S_OK);
    EXPECT_EQ(value.value.int64, 42);
    Ko::Variant beyond;
    // The query has one column, so index 5 is out of range. Unlike reading before the first Next,
    // this is reported as a failure.
    EXPECT_EQ(cursor->GetValue(5, &beyond), E_BOUNDS);
    EXPECT_EQ(cursor->Next(), S_FALSE);
}

TEST_F(SqliteProvider, FailuresCarrySqlitesMessage)
{
    EXPECT_EQ(Exec(db, "select * from missing"), E_FAIL);
    // Compared as a whole: the provider passes on SQLite's text with nothing added.
    EXPECT_EQ(LastMessage(), "no such table: missing");
    EXPECT_EQ(Exec(db, "this is not sql"), E_FAIL);
    // SQLite creates a missing file but not a missing folder, so opening fails here.
    Ko::Handle<Ko::Data::IDatabase> none = Open(provider, (folder / "no-such-folder" / "x.db").string());
    EXPECT_TRUE(!none);
    EXPECT_EQ(LastMessage(), "unable to open database file");
}

TEST_F(SqliteProvider, TransactionsCommitAndRollBack)
{
    ASSERT_EQ(Exec(db, "create table t (a integer)"), S_OK);
    ASSERT_EQ(db->BeginTransaction(), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values (1)"), S_OK);
    ASSERT_EQ(db->Rollback(), S_OK);
    ASSERT_EQ(db->BeginTransaction(), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values (2)"), S_OK);
    ASSERT_EQ(db->Commit(), S_OK);
    const auto rows = Query(db, "select a from t", 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].value.int64, 2);
    // The commit above already ended the transaction. A second one is refused, not passed over.
    EXPECT_EQ(db->Commit(), E_FAIL) << "no transaction is open";
}

TEST_F(SqliteProvider, TheCommandLineToolSharesTheFile)
{
    QM_REQUIRE_PEER(HaveProgram("sqlite3"), "the sqlite3 command-line tool");
    ASSERT_EQ(Exec(db, "create table t (k integer, v text)"), S_OK);
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?, ?)");
    insert.Bind(Int32(1));
    // The quotes need no doubling, since a bound value is never part of the SQL text.
    insert.Bind(Ko::Variant("one, with 'quotes'"));
    ASSERT_TRUE(insert.Run());
    // The insert ran outside a transaction and is already committed, so another process sees it
    // while our connection stays open.
    EXPECT_EQ(Capture("sqlite3 -separator '|' '" + file + "' 'select k, v from t'"), "1|one, with 'quotes'\n");
    // The SQL stands in double quotes for the shell, which leaves the single quotes to mark the
    // SQL string.
    ASSERT_EQ(std::system(("sqlite3 '" + file + "' \"insert into t values (2, 'from the tool')\"").c_str()), 0);
    // Our connection was open before the tool wrote, and it must still see the new row.
    const auto rows = Query(db, "select k, v from t order by k", 2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Text(rows[1][1]), "from the tool");
}

// A second process holds the write lock: our writer waits, and at the bound
// it fails with SQLITE_BUSY; once the lock is gone, writing succeeds.
TEST_F(SqliteProvider, ABusyDatabaseIsWaitedForUpToTheBound)
{
    QM_REQUIRE_PEER(HaveProgram("sqlite3"), "the sqlite3 command-line tool");
    ASSERT_EQ(Exec(db, "create table t (a integer)"), S_OK);
    // The pipe is the tool's standard input. Its session, and with it the lock, lasts while the
    // pipe stays open and no rollback is sent.
    FILE* holder = popen(("sqlite3 '" + file + "' > /dev/null").c_str(), "w");
    ASSERT_NE(holder, nullptr);
    // The holder waits out our probes below: without a busy time-out of its
    // own, a probe holding the lock at that moment would make its "begin
    // exclusive" fail and leave nothing locked.
    std::fputs(".timeout 10000\nbegin exclusive;\ninsert into t values (1);\nselect 'locked';\n", holder);
    // Writes to a pipe are buffered. Without the flush the tool would not get its commands, and
    // the loop below would wait for a lock that never comes.
    std::fflush(holder);
    // A short bound keeps each refused probe, and the insert that has to fail, down to about 50 ms
    // of waiting.
    ko::sql::set_sqlite_busy_bound(std::chrono::milliseconds(50));
    // Wait until the other process holds the lock (no timing is asserted).
    for (int i = 0; i < 5000; ++i) {
        // "begin immediate" asks for the write lock at once, so it fails as soon as the other
        // process holds it. The loop's limit keeps the test from hanging if that never happens.
        if (Exec(db, "begin immediate") == E_FAIL)
            break;
        // The probe got the lock itself and must give it back, or the other process could never
        // take it and our own transaction would stay open.
        Exec(db, "rollback");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Exec(db, "insert into t values (2)"), E_FAIL);
    EXPECT_EQ(LastMessage(), "database is locked");
    // The default has to be back before the next insert, because the lock is released only after
    // 100 ms and a bound of 50 ms would give up first.
    ko::sql::set_sqlite_busy_bound(ko::sql::kDefaultBusyBound);
    // Released while we wait: the insert goes through.
    std::thread release([holder] {
        // Gives the insert below time to start waiting. If the insert starts later, it finds the
        // lock free and succeeds as well.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::fputs("rollback;\n", holder);
        std::fflush(holder);
    });
    EXPECT_EQ(Exec(db, "insert into t values (3)"), S_OK) << LastMessage();
    // The thread writes to the pipe, so it must be finished before pclose ends the stream.
    release.join();
    pclose(holder);
    const auto rows = Query(db, "select a from t", 1);
    ASSERT_EQ(rows.size(), 1u);
    // Of the three inserts only the last remains: 1 was rolled back by the tool and 2 was refused.
    EXPECT_EQ(rows[0][0].value.int64, 3);
}

}  // namespace sql_sqlite_test
