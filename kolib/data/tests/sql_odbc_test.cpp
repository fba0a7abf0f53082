// The ODBC provider through unixODBC and the SQLite ODBC driver: the same rows
// as the SQLite provider, and files that isql reads.
#include <gtest/gtest.h>

#include "data_test_support.h"
#include "testsupport/peer.h"

namespace sql_odbc_test {

using namespace datatest;

// Gives each test an empty database file in a folder of its own, opened through the provider with
// a connection string that names the privately registered driver.
class OdbcProvider : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(OdbcDriverInstalled(), "the SQLite ODBC driver (libsqliteodbc)");
        provider = Provider("odbc");
        // The handles are tested through their operator!, hence the double negation. The message
        // text shows why a step failed.
        ASSERT_FALSE(!provider) << LastMessage();
        file = (folder / "odbc.db").string();
        db = Open(provider, OdbcConnection(file));
        ASSERT_FALSE(!db) << LastMessage();
    }
    // Members are destroyed in reverse order, so the database handle is released before the
    // provider and both before the folder.
    qm::test::TempFolder folder{"qm-odbc-db"};
    std::string file;
    Ko::Handle<Ko::Data::IProvider> provider;
    Ko::Handle<Ko::Data::IDatabase> db;
};

// Writes through ODBC, then reads the same file once through ODBC and once through the SQLite
// provider, and compares value by value.
TEST_F(OdbcProvider, GivesTheSameRowsAsTheSqliteProvider)
{
    ASSERT_EQ(Exec(db, "create table t (k integer, v varchar(40), r double, b blob)"), S_OK) << LastMessage();
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?, ?, ?, ?)");
    for (int k = 1; k <= 3; ++k) {
        insert.Bind(Int32(k));
        insert.Bind(Ko::Variant(("text " + std::to_string(k)).c_str()));
        Ko::Variant r;
        // Gives 1.5, 3.0 and 4.5, which binary floating point holds exactly.
        Ko_InitVariantFromFloat64(&r, k * 1.5);
        insert.Bind(r);
        // The blob grows with k, to 1, 2 and 3 bytes, so a length kept from an earlier row would
        // show.
        insert.Bind(Blob(std::string(static_cast<size_t>(k), '\x07')));
        ASSERT_TRUE(insert.Run()) << LastMessage();
        // The statement is prepared once. Reset makes the next round's binds start again at the
        // first marker.
        insert.Reset();
    }
    const auto odbcRows = Query(db, "select k, v, r, b from t order by k", 4);
    // A second connection to the file while the first is still open. No transaction is pending, so
    // the inserted rows are visible to it.
    Ko::Handle<Ko::Data::IDatabase> direct = Open(Provider("sqlite"), file);
    ASSERT_FALSE(!direct);
    const auto sqliteRows = Query(direct, "select k, v, r, b from t order by k", 4);
    ASSERT_EQ(odbcRows.size(), 3u);
    ASSERT_EQ(sqliteRows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        int32_t k = 0;
        // The ODBC integer is read through a conversion and the SQLite one directly as 64 bits, so
        // the comparison is of values and doesn't ask for the same variant type.
        EXPECT_TRUE(odbcRows[i][0].TryGetInt32(k));
        EXPECT_EQ(k, sqliteRows[i][0].value.int64);
        EXPECT_EQ(Text(odbcRows[i][1]), Text(sqliteRows[i][1]));
        EXPECT_DOUBLE_EQ(odbcRows[i][2].value.float64, sqliteRows[i][2].value.float64);
        EXPECT_EQ(BlobBytes(odbcRows[i][3]), BlobBytes(sqliteRows[i][3]));
    }
}

TEST_F(OdbcProvider, NullsLongTextsAndTimestampsRoundTrip)
{
    ASSERT_EQ(Exec(db, "create table t (k integer, i integer, v text, s timestamp, u timestamp)"), S_OK);
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?, ?, ?, ?, ?)");
    insert.Bind(Int32(1));
    insert.Bind(Ko::Variant());  // NULL
    // One byte more than the 8000 up to which the driver layer binds a text as SQL_VARCHAR, so
    // this one takes the long form.
    const std::string longText(8001, 'x');
    insert.Bind(Ko::Variant(longText.c_str()));
    Ko::DateTimeInfo info{};
    info.Year = 2019, info.Month = 3, info.Day = 4, info.Hour = 5, info.Minute = 6, info.Second = 7;
    Ko::DateTime first;
    Ko_MakeDateTime(&info, &first);
    Ko::DateTime second = first;
    // 10000 ticks make a millisecond, so the second value is 2019-03-05 05:06:07.123. Whole
    // milliseconds leave nothing to be rounded on the way.
    second.value += Ko::DateTime::TicksPerDay + 1230000;  // a day and 123 ms later
    Ko::Variant a, b;
    Ko_InitVariantFromDateTime(&a, first);
    Ko_InitVariantFromDateTime(&b, second);
    // Both timestamps are bound before the statement runs. If they shared one buffer, both columns
    // would come back with the later value.
    insert.Bind(a);
    insert.Bind(b);
    ASSERT_TRUE(insert.Run()) << LastMessage();
    const auto rows = Query(db, "select i, v, s, u from t", 4);
    ASSERT_EQ(rows.size(), 1u);
    // The SQLite provider differs here: for a column declared integer it gives an Int64 of 0
    // instead of an empty variant.
    EXPECT_EQ(rows[0][0].type, Ko::VariantTypeEmpty) << "a NULL integer reads as NULL";
    EXPECT_EQ(Text(rows[0][1]), longText);
    ASSERT_EQ(rows[0][2].type, Ko::VariantTypeDateTime);
    EXPECT_EQ(rows[0][2].value.dateTime, first.value);
    EXPECT_EQ(rows[0][3].value.dateTime, second.value) << "each timestamp parameter sends its own value";
}

TEST_F(OdbcProvider, StatementsWithoutColumnsAndErrors)
{
    ASSERT_EQ(Exec(db, "create table t (k integer)"), S_OK);
    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String update("update t set k = 2 where k = 1");
    // An UPDATE asked for with a cursor still succeeds and hands one out. That cursor has no rows,
    // so its first Next reports the end.
    ASSERT_EQ(db->Execute(update.Get(), cursor.ReleaseAndGetAddressOf()), S_OK) << LastMessage();
    EXPECT_EQ(cursor->Next(), S_FALSE);
    Ko::Data::Statement textUpdate = Prepare(db, "update t set k = 3 where k = ?");
    // ODBC may answer SQL_NO_DATA when an UPDATE touches no row. That answer has to count as
    // success and not as an error.
    textUpdate.Bind(Ko::Variant("no such row"));
    EXPECT_TRUE(textUpdate.Run()) << "an UPDATE that meets no row succeeds: " << LastMessage();
    EXPECT_EQ(Exec(db, "select * from missing"), E_FAIL);
    // Searches for a part of the message, since a driver may put words of its own around SQLite's
    // text.
    EXPECT_NE(LastMessage().find("no such table"), std::string::npos) << LastMessage();
    // The driver name is not registered, so connecting fails while the connection string carries a
    // PWD entry. The check below makes sure that its value is not repeated in the error.
    Ko::Handle<Ko::Data::IDatabase> none = Open(provider, "Driver=NoSuchDriver;PWD=secret");
    EXPECT_TRUE(!none);
    EXPECT_EQ(LastMessage().find("secret"), std::string::npos) << "a password never reaches the message";
}

TEST_F(OdbcProvider, TimesHaveNoVariantAndDatesReadAsMidnight)
{
    ASSERT_EQ(Exec(db, "create table t (a time, d date)"), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values ('05:06:07', '2019-03-04')"), S_OK);
    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String sql("select a, d from t");
    ASSERT_EQ(db->Execute(sql.Get(), cursor.ReleaseAndGetAddressOf()), S_OK) << LastMessage();
    ASSERT_EQ(cursor->Next(), S_OK) << LastMessage();
    Ko::Variant time, date;
    // Only this value fails. The variant stays empty, and the cursor still gives the next column
    // of the same row.
    EXPECT_EQ(cursor->GetValue(0, &time), E_FAIL);
    EXPECT_EQ(time.type, Ko::VariantTypeEmpty);
    ASSERT_EQ(cursor->GetValue(1, &date), S_OK);
    Ko::DateTimeInfo info{};
    // The time fields stay zero from the initialiser, so this is the start of the day.
    info.Year = 2019, info.Month = 3, info.Day = 4;
    Ko::DateTime midnight;
    Ko_MakeDateTime(&info, &midnight);
    EXPECT_EQ(date.type, Ko::VariantTypeDateTime);
    EXPECT_EQ(date.value.dateTime, midnight.value);
}

TEST_F(OdbcProvider, TransactionsCommitAndRollBack)
{
    ASSERT_EQ(Exec(db, "create table t (k integer)"), S_OK);
    ASSERT_EQ(db->BeginTransaction(), S_OK) << LastMessage();
    ASSERT_EQ(Exec(db, "insert into t values (1)"), S_OK);
    ASSERT_EQ(db->Rollback(), S_OK) << LastMessage();
    // A new transaction must be possible on the same connection right after the rollback. In the
    // end only the row 2 is left.
    ASSERT_EQ(db->BeginTransaction(), S_OK);
    ASSERT_EQ(Exec(db, "insert into t values (2)"), S_OK);
    ASSERT_EQ(db->Commit(), S_OK) << LastMessage();
    const auto rows = Query(db, "select k from t", 1);
    ASSERT_EQ(rows.size(), 1u);
    int32_t k = 0;
    EXPECT_TRUE(rows[0][0].TryGetInt32(k));
    EXPECT_EQ(k, 2);
}

TEST_F(OdbcProvider, IsqlReadsWhatWeWrote)
{
    QM_REQUIRE_PEER(HaveProgram("isql"), "isql (unixodbc)");
    ASSERT_EQ(Exec(db, "create table t (k integer, v text)"), S_OK);
    Ko::Data::Statement insert = Prepare(db, "insert into t values (?, ?)");
    insert.Bind(Int32(7));
    insert.Bind(Ko::Variant("seven"));
    ASSERT_TRUE(insert.Run()) << LastMessage();
    // Replaces the empty odbc.ini with a data source for this file. The child process inherits
    // ODBCSYSINI and finds the driver name in the odbcinst.ini beside it. The temporary stream
    // closes at the end of the statement, so the file is complete before isql starts.
    std::ofstream(OdbcFolder() / "odbc.ini") << "[qmtest]\nDriver=SQLite3\nDatabase=" << file << "\n";
    // Errors are joined to the output, so a failing check prints the reason isql gave.
    const std::string out = Capture("echo 'select k, v from t' | isql -b -d'|' qmtest 2>&1");
    EXPECT_NE(out.find("7|seven"), std::string::npos) << out;
}

}  // namespace sql_odbc_test
