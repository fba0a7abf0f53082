// Driver replies the SQLite ODBC driver never gives, played through the
// layer's function table over a real connection: data in pieces of unknown
// total length, a failing fetch, and what binding hands the driver manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "odbc_test_setup.h"
#include "sql_backends.h"
#include "sql_odbc.h"
#include "testsupport/peer.h"

namespace sql_odbc_driver_test {

using namespace ko::sql;

// What the fake functions play and record; reset by each test.
struct Script {
    std::string pieces;  // the column-1 text delivered with SQL_NO_TOTAL
    // Bytes already handed out. It lives here and not in the fake because one column read takes
    // several GetData calls, each going on where the last one stopped.
    size_t offset = 0;
    int fetches = 0;
    // Index, counted from 0, of the fetch that fails. The counter never goes below 0, so -1 lets
    // all fetches through.
    int failFetchAt = -1;
    struct Bound {
        SQLSMALLINT cType, sqlType;
        SQLLEN indicator;
    };
    std::vector<Bound> bound;
    // One entry for each PutData call, not for each parameter, so a text sent in two parts would
    // show as two lengths.
    std::vector<SQLLEN> sent;
} script;

// Plays a driver that can't tell how long a text is. With a buffer of 1024 bytes the 3000 bytes of
// the test come as 1023, 1023 and 954. The first two calls answer SQL_NO_TOTAL, and only the last
// one gives a real length.
SQLRETURN NoTotalGetData(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER buffer, SQLLEN capacity,
                         SQLLEN* indicator)
{
    // Other columns and other C types go to the real driver, so the integer column beside the text
    // still reads normally.
    if (column != 1 || cType != SQL_C_CHAR)
        return driver_manager_calls().GetData(stmt, column, cType, buffer, capacity, indicator);
    // A call without room only asks for the length. It must not move the offset, or the text would
    // lose its beginning.
    if (capacity == 0) {
        *indicator = SQL_NO_TOTAL;
        return SQL_SUCCESS_WITH_INFO;
    }
    const size_t left = script.pieces.size() - script.offset;
    // Once all bytes are out, a further call gets SQL_NO_DATA, which is how ODBC ends a read in
    // pieces.
    if (left == 0)
        return SQL_NO_DATA;
    // ODBC ends character data with a NUL inside the buffer, so a piece holds one byte less than
    // the capacity.
    const size_t room = static_cast<size_t>(capacity) - 1;
    const size_t n = std::min(left, room);
    std::memcpy(buffer, script.pieces.data() + script.offset, n);
    static_cast<char*>(buffer)[n] = '\0';
    script.offset += n;
    // Truncation is judged against the room, so a rest that fits exactly counts as the last piece
    // and reports its length.
    if (left > room) {
        *indicator = SQL_NO_TOTAL;
        return SQL_SUCCESS_WITH_INFO;
    }
    *indicator = static_cast<SQLLEN>(n);
    return SQL_SUCCESS;
}

SQLRETURN FailingFetch(SQLHSTMT stmt)
{
    // The count is compared before it is raised. With failFetchAt at 1, the first call compares 0
    // and goes on to the driver, and the second compares 1 and fails without reaching it.
    if (script.fetches++ == script.failFetchAt)
        return SQL_ERROR;
    return driver_manager_calls().Fetch(stmt);
}

// Stands in for the diagnostics of a failure that the driver manager never saw and so has no
// record of.
SQLRETURN FailureDiagnostic(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLCHAR* state, SQLINTEGER* native,
                            SQLCHAR* message, SQLSMALLINT capacity, SQLSMALLINT* length)
{
    // There is one record, so a caller that walks the records from 1 upwards stops at 2.
    if (record != 1)
        return SQL_NO_DATA;
    // Five characters of SQLSTATE and the terminating NUL.
    std::memcpy(state, "08S01", 6);
    *native = 77;
    const char text[] = "communication link failure";
    // The text is cut to the caller's buffer, while the length reported below is the full 26
    // characters without the NUL, as SQLGetDiagRec does it.
    std::snprintf(reinterpret_cast<char*>(message), static_cast<size_t>(capacity), "%s", text);
    *length = static_cast<SQLSMALLINT>(sizeof text - 1);
    return SQL_SUCCESS;
}

SQLRETURN RecordingBind(SQLHSTMT stmt, SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT cType,
                        SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, SQLPOINTER value, SQLLEN length,
                        SQLLEN* indicator)
{
    // The indicator is read during the bind call, so it must be a valid pointer and already hold
    // its value at that moment. The record keeps that value even if the variable changes later.
    script.bound.push_back({cType, sqlType, *indicator});
    return driver_manager_calls().BindParameter(stmt, number, direction, cType, sqlType, size, digits, value, length,
                                                indicator);
}

SQLRETURN RecordingPutData(SQLHSTMT stmt, SQLPOINTER data, SQLLEN length)
{
    script.sent.push_back(length);
    return driver_manager_calls().PutData(stmt, data, length);
}

// Each test replaces single entries in its own copy of the function table and then installs the
// copy with use_odbc_calls. Entries it leaves alone still reach the real driver.
class OdbcDriverReplies : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(datatest::OdbcDriverInstalled(), "the SQLite ODBC driver (libsqliteodbc)");
        // The script is global to the file, so without this the offset and counts of one test
        // would carry over into the next.
        script = Script{};
        calls = driver_manager_calls();
        // Connecting and creating the table happen before a test installs its fakes, so they are
        // neither recorded nor disturbed.
        connection = make_odbc_environment()->connect(
            datatest::OdbcConnection((folder / "replies.db").string()).c_str());
        run("create table t (v text, k integer)");
    }
    // The installed table is a member of the fixture, so the real functions are put back before
    // the fixture is destroyed, also when a test stops early.
    void TearDown() override { use_odbc_calls(nullptr); }

    // The prepared statement is a temporary that the caller never holds, so the returned cursor
    // has to work without it.
    std::shared_ptr<basic_cursor> run(const std::string& sql)
    {
        return connection->prepare(sql)->execute();
    }
    static value text(const std::string& bytes)
    {
        value v;
        v.init(static_cast<int32_t>(value_type::text));
        v.set_block(nullptr);
        v.size = 0;
        v.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return v;
    }

    // Declared before the connection and therefore destroyed after it, so the folder outlasts the
    // fixture's hold on the database file.
    qm::test::TempFolder folder{"qm-odbc-replies"};
    odbc_calls calls{};
    std::shared_ptr<basic_connection> connection;
};

TEST_F(OdbcDriverReplies, DataOfUnknownTotalLengthArrivesWhole)
{
    // Fetch is not replaced here, so a real row must exist for the cursor to stand on. Its stored
    // text is never seen, because the fake answers for column 1.
    run("insert into t values ('placeholder', 1)");
    script.pieces.clear();
    // The running alphabet makes a lost, repeated or swapped piece visible in the comparison,
    // which a single repeated letter would not.
    for (int i = 0; i < 3000; ++i)
        script.pieces.push_back(static_cast<char>('a' + i % 26));
    calls.GetData = NoTotalGetData;
    use_odbc_calls(&calls);
    auto cursor = run("select v, k from t");
    ASSERT_TRUE(cursor->fetch());
    const value& v = cursor->values()[0];
    ASSERT_EQ(v.null, 0);
    ASSERT_EQ(v.size, 3000u);
    EXPECT_EQ(std::string(v.block(), v.size), script.pieces);
    // Each piece arrives with its own NUL. Joining pieces by buffer size instead of by data length
    // would leave those bytes in the text.
    EXPECT_EQ(std::memchr(v.block(), 0, v.size), nullptr) << "no NUL inside the text";
    EXPECT_FALSE(cursor->fetch());
}

TEST_F(OdbcDriverReplies, AFailingFetchIsAnErrorNotTheEndOfTheRows)
{
    run("insert into t values ('a', 1)");
    run("insert into t values ('b', 2)");
    // The inserts above ran with the real functions and are not counted, so index 1 is the second
    // fetch of the select. A second row exists, so the real driver would have delivered it.
    script.failFetchAt = 1;
    calls.Fetch = FailingFetch;
    calls.GetDiagRecA = FailureDiagnostic;
    use_odbc_calls(&calls);
    auto cursor = run("select v, k from t");
    ASSERT_TRUE(cursor->fetch());
    try {
        cursor->fetch();
        FAIL() << "the failing fetch passed for the end of the rows";
    } catch (const odbc_error& e) {
        EXPECT_STREQ(e.what(), "communication link failure");
        EXPECT_STREQ(e.state(), "08S01");
        EXPECT_EQ(e.native(), 77);
    }
}

TEST_F(OdbcDriverReplies, TextParametersChooseTheirTypesAndNullsAreNotSent)
{
    calls.BindParameter = RecordingBind;
    calls.PutData = RecordingPutData;
    use_odbc_calls(&calls);
    // Five markers for three rows: text, integer, text, integer, text. The last k is the literal
    // 3.
    auto statement = connection->prepare("insert into t values (?, ?), (?, ?), (?, 3)");
    // 8000 and 8001 bytes sit on both sides of the limit: the shorter is bound as SQL_VARCHAR, the
    // longer as SQL_LONGVARCHAR.
    value v8000 = text(std::string(8000, 'x'));
    value v8001 = text(std::string(8001, 'y'));
    // Only init is called and the null flag is left alone, which makes this a typed NULL. The
    // integer below clears the flag by hand to count as a value.
    value null;
    null.init(static_cast<int32_t>(value_type::text));
    value one, two;
    one.init(static_cast<int32_t>(value_type::int32));
    one.null = 0;
    two = one;
    statement->bind(v8000);
    statement->bind(one);
    statement->bind(v8001);
    statement->bind(two);
    statement->bind(null);
    statement->execute();
    ASSERT_EQ(script.bound.size(), 5u);
    EXPECT_EQ(script.bound[0].sqlType, SQL_VARCHAR);
    // The macro gives -(8000) - 100, that is -8100: the text is not passed at bind time but asked
    // for during execution.
    EXPECT_EQ(script.bound[0].indicator, SQL_LEN_DATA_AT_EXEC(8000));
    EXPECT_EQ(script.bound[1].sqlType, SQL_INTEGER);
    EXPECT_EQ(script.bound[1].cType, SQL_C_SLONG);
    EXPECT_EQ(script.bound[2].sqlType, SQL_LONGVARCHAR);
    EXPECT_EQ(script.bound[4].indicator, SQL_NULL_DATA);
    EXPECT_EQ(script.sent, (std::vector<SQLLEN>{8000, 8001})) << "only the non-NULL texts are sent at execution";
    // The rows are read back with the real functions, so the check shows what the database holds
    // and not what the fakes recorded.
    use_odbc_calls(nullptr);
    auto cursor = run("select k, length(v) from t order by k");
    std::vector<std::string> lengths;
    while (cursor->fetch()) {
        const value& length = cursor->values()[1];
        // The column is an expression without a declared type, so its length may arrive as text or
        // as an integer. Both forms are turned into the same string.
        if (length.null)
            lengths.emplace_back("null");
        else if (length.type == static_cast<int32_t>(value_type::text))
            lengths.emplace_back(length.block(), length.size);
        else
            lengths.push_back(std::to_string(*reinterpret_cast<const int32_t*>(length.storage)));
    }
    EXPECT_EQ(lengths, (std::vector<std::string>{"8000", "8001", "null"}));
}

}  // namespace sql_odbc_driver_test
