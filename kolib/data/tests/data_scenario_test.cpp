// One scenario on all three providers: create a table, insert a parameter of
// every variant type (NULL and Blob included), read the row back, update and
// delete it. Where the providers differ the table says so: SQLite reads a
// NULL in a typed column as that type's zero, integers bound narrower than
// their type keep their bits, and the storage engine writes date-times it
// cannot read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "data_test_support.h"
#include "testsupport/peer.h"

namespace data_scenario_test {

using namespace datatest;

// "type:value" of a variant; blobs in hexadecimal.
std::string Describe(const Ko::Variant& v)
{
    // Scratch space for the two float cases and for one blob byte at a time. Returning it builds a
    // std::string, so the caller never holds a pointer into this frame.
    char text[64];
    switch (v.type) {
    case Ko::VariantTypeEmpty: return "empty";
    case Ko::VariantTypeBool: return std::string("bool:") + (v.value.boolean ? "1" : "0");
    case Ko::VariantTypeInt8: return "int8:" + std::to_string(v.value.int8);
    case Ko::VariantTypeUInt8: return "uint8:" + std::to_string(v.value.uint8);
    case Ko::VariantTypeInt16: return "int16:" + std::to_string(v.value.int16);
    case Ko::VariantTypeUInt16: return "uint16:" + std::to_string(v.value.uint16);
    case Ko::VariantTypeInt32: return "int32:" + std::to_string(v.value.int32);
    case Ko::VariantTypeUInt32: return "uint32:" + std::to_string(v.value.uint32);
    case Ko::VariantTypeInt64: return "int64:" + std::to_string(v.value.int64);
    case Ko::VariantTypeUInt64: return "uint64:" + std::to_string(v.value.uint64);
    case Ko::VariantTypeFloat32: std::snprintf(text, sizeof text, "float32:%g", v.value.float32); return text;
    case Ko::VariantTypeFloat64: std::snprintf(text, sizeof text, "float64:%g", v.value.float64); return text;
    case Ko::VariantTypeString: return "string:" + v.GetString();
    case Ko::VariantTypeDateTime: return "datetime:" + std::to_string(v.value.dateTime);
    case Ko::VariantTypeBlob: {
        std::string out = "blob:";
        // The cast to unsigned char keeps bytes from 0x80 up at two digits: 0xff prints as "ff",
        // where a sign-extended char would print "ffffffff" and break the comparison. The bytes 00
        // 01 ff come out as "blob:0001ff".
        for (char c : BlobBytes(v)) {
            std::snprintf(text, sizeof text, "%02x", static_cast<unsigned char>(c));
            out += text;
        }
        return out;
    }
    // A type without a case still gives readable text with its number, so an unexpected type shows
    // up in the failure message of the comparison.
    default: return "type " + std::to_string(v.type);
    }
}

// One fixed moment, used both as the inserted parameter and, through Ticks, as the expected value
// over ODBC. The braces zero the fields not set here, so repeated calls agree.
Ko::DateTime Moment()
{
    Ko::DateTimeInfo info{};
    info.Year = 2019, info.Month = 3, info.Day = 4, info.Hour = 5, info.Minute = 6, info.Second = 7;
    info.Millisecond = 123;
    Ko::DateTime value;
    Ko_MakeDateTime(&info, &value);
    return value;
}

// One row describes one column of the scenario's table: how to make the parameter, how each
// dialect declares the column, and the text Describe must give for each provider. The row's
// position is also its column number.
struct Case {
    const char* name;
    std::function<Ko::Variant()> make;
    const char* sqlType;  // SQLite and ODBC
    const char* eseType;
    const char* sqlite;
    // Null stands for DateTimeOverOdbc, whose text is computed at start-up and so cannot be a
    // literal in the table. Expected makes the substitution.
    const char* odbc;
    const char* ese;
};

// Turns an init function and a value into a maker that builds a fresh variant on each call. The
// callers name T explicitly, so a plain literal such as 200 takes exactly the parameter type of
// the init function, here uint8_t.
template <class T>
std::function<Ko::Variant()> Of(HRESULT (*init)(Ko::Variant*, T), T value)
{
    return [init, value] {
        Ko::Variant v;
        init(&v, value);
        return v;
    };
}

// Must stay above DateTimeOverOdbc, which is built from it: globals of one source file are
// initialised in the order of their definitions.
const std::string Ticks = std::to_string(Moment().value);

// The order matters, since row i becomes column c<i> and the test later updates c12, the string
// row, by name. The negative results for unsigned values are the same bits read as signed: 200 -
// 256 = -56, 60000 - 65536 = -5536 and 4000000000 - 4294967296 = -294967296. The storage engine
// has no such rows because its columns are wide enough, for example int32 for a uint16.
const Case Cases[] = {
    {"null", [] { return Ko::Variant(); }, "integer", "int32 null", "int64:0", "empty", "empty"},
    {"bool", Of<BOOL>(Ko_InitVariantFromBool, TRUE), "integer", "bool", "int64:1", "int32:1", "bool:1"},
    {"int8", Of<int8_t>(Ko_InitVariantFromInt8, -5), "integer", "int16", "int64:-5", "int32:-5", "int16:-5"},
    {"uint8", Of<uint8_t>(Ko_InitVariantFromUInt8, 200), "integer", "int8", "int64:-56", "int32:-56", "uint8:200"},
    {"int16", Of<int16_t>(Ko_InitVariantFromInt16, -300), "integer", "int16", "int64:-300", "int32:-300", "int16:-300"},
    {"uint16", Of<uint16_t>(Ko_InitVariantFromUInt16, 60000), "integer", "int32", "int64:-5536", "int32:-5536",
     "int32:60000"},
    {"int32", Of<int32_t>(Ko_InitVariantFromInt32, -70000), "integer", "int32", "int64:-70000", "int32:-70000",
     "int32:-70000"},
    {"uint32", Of<uint32_t>(Ko_InitVariantFromUInt32, 4000000000u), "integer", "int64", "int64:-294967296",
     "int32:-294967296", "int64:4000000000"},
    {"int64", Of<int64_t>(Ko_InitVariantFromInt64, -5000000000), "bigint", "int64", "int64:-5000000000",
     "int64:-5000000000", "int64:-5000000000"},
    {"uint64", Of<uint64_t>(Ko_InitVariantFromUInt64, 6000000000u), "bigint", "int64", "int64:6000000000",
     "int64:6000000000", "int64:6000000000"},
    {"float32", Of<float>(Ko_InitVariantFromFloat32, 1.5f), "real", "float32", "float64:1.5", "float64:1.5",
     "float32:1.5"},
    {"float64", Of<double>(Ko_InitVariantFromFloat64, 2.25), "double", "float64", "float64:2.25", "float64:2.25",
     "float64:2.25"},
    {"string", [] { return Ko::Variant("text value"); }, "varchar(40)", "text(40)", "string:text value",
     "string:text value", "string:text value"},
    {"datetime", Of<Ko::DateTime>(Ko_InitVariantFromDateTime, Moment()), "timestamp", "datetime",
     "string:2019-03-04T05:06:07.123", nullptr, "unreadable"},
    {"path",
     [] {
         // A path goes in through its own init function but reads back as an ordinary string from
         // all three providers.
         Ko::Path path("/srv/images/1.dcm");
         Ko::Variant v;
         Ko_InitVariantFromPath(&v, path.Get());
         return v;
     },
     "text", "text", "string:/srv/images/1.dcm", "string:/srv/images/1.dcm", "string:/srv/images/1.dcm"},
    {"blob", [] { return Blob(std::string("\x00\x01\xff", 3)); }, "blob", "blob", "blob:0001ff", "blob:0001ff",
     "blob:0001ff"},
};

const std::string DateTimeOverOdbc = "datetime:" + Ticks;

// The parameter is the provider's name. SetUp opens a database for it and Expected picks the
// matching column of the table, so the test body needs to know the provider only where the
// dialects differ.
class Scenario : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        provider_ = GetParam();
        // Stated before the connection is tried, so a machine without the driver is reported as
        // that and not as a failed open.
        if (provider_ == "odbc")
            QM_REQUIRE_PEER(OdbcDriverInstalled(), "the SQLite ODBC driver (libsqliteodbc)");
        // SQLite and ODBC use the same kind of file, one directly and one through the driver's
        // connection text. The storage engine also gets an instance folder and must be told to
        // create the file.
        const std::string file = (folder / "scenario.db").string();
        if (provider_ == "sqlite")
            db = Open(Provider("sqlite"), file);
        else if (provider_ == "odbc")
            db = Open(Provider("odbc"), OdbcConnection(file));
        else
            db = Open(Provider("ese", (folder / "engine").string()), file + ";mode=createnew");
        // A fatal failure in SetUp keeps the test body from running, so the body can use db
        // without checking it.
        ASSERT_FALSE(!db) << LastMessage();
    }
    std::string Expected(const Case& c) const
    {
        if (provider_ == "sqlite")
            return c.sqlite;
        if (provider_ == "odbc")
            return c.odbc ? c.odbc : DateTimeOverOdbc;
        return c.ese;
    }
    // Declared before db and therefore destroyed after it: the database handle is released while
    // its folder still exists.
    qm::test::TempFolder folder{"qm-scenario"};
    std::string provider_;
    Ko::Handle<Ko::Data::IDatabase> db;
};

TEST_P(Scenario, EveryVariantTypeRoundTrips)
{
    const bool ese = provider_ == "ese";
    // The statement texts grow together in one loop, so columns, markers and select list keep the
    // order of Cases. For the storage engine the text begins "create table s (k int32, c0 int32
    // null, c1 bool".
    std::string create = "create table s (k " + std::string(ese ? "int32" : "integer");
    std::string columns = "k", markers = "?", select;
    for (size_t i = 0; i < std::size(Cases); ++i) {
        // Only the "c" of the literal is kept, so the names run c0, c1, c2 and so on.
        const std::string name = std::string("c_") .substr(0, 1) + std::to_string(i);
        create += ", " + name + " " + (ese ? Cases[i].eseType : Cases[i].sqlType);
        columns += ", " + name;
        markers += ", ?";
        select += (select.empty() ? "" : ", ") + name;
    }
    // The storage engine's dialect declares the index inside CREATE TABLE. The later "where k = 1"
    // needs it, because that provider refuses a condition on a column without an index.
    create += ese ? ") index (k unique)" : ")";
    ASSERT_EQ(Exec(db, create), S_OK) << create << ": " << LastMessage();
    Ko::Data::Statement insert = Prepare(db, "insert into s (" + columns + ") values (" + markers + ")");
    ASSERT_FALSE(!insert) << LastMessage();
    // Parameters fill the markers from left to right, so the key comes first and the cases follow
    // in table order.
    ASSERT_TRUE(insert.Bind(Int32(1)));
    for (const Case& c : Cases)
        ASSERT_TRUE(insert.Bind(c.make())) << c.name;
    ASSERT_TRUE(insert.Run()) << LastMessage();

    Ko::Handle<Ko::Data::ICursor> cursor;
    Ko::String query("select " + select + " from s where k = 1");
    // Success is tested with SUCCEEDED and not S_OK, since the storage engine answers a SELECT
    // with S_FALSE.
    ASSERT_TRUE(SUCCEEDED(db->Execute(query.Get(), cursor.ReleaseAndGetAddressOf()))) << LastMessage();
    ASSERT_EQ(cursor->Next(), S_OK) << LastMessage();
    for (size_t i = 0; i < std::size(Cases); ++i) {
        Ko::Variant value;
        const HRESULT read = cursor->GetValue(static_cast<UINT>(i), &value);
        // Only E_NOTIMPL is turned into "unreadable", which the table expects for the storage
        // engine's date-time. For the other columns the type is compared along with the value, so
        // int32:1 does not pass for int64:1.
        EXPECT_EQ(read == E_NOTIMPL ? std::string("unreadable") : Describe(value), Expected(Cases[i])) << Cases[i].name;
    }
    // S_FALSE marks the end: the key must have matched exactly one row.
    EXPECT_EQ(cursor->Next(), S_FALSE);

    // c12 is the string case, counted from zero in Cases. Inserting a row above it there means
    // changing the name here and in the two queries below.
    Ko::Data::Statement update = Prepare(db, "update s set c12 = ? where k = 1");
    ASSERT_FALSE(!update) << LastMessage();
    update.Bind(Ko::Variant("changed"));
    ASSERT_TRUE(update.Run()) << LastMessage();
    const auto rows = Query(db, "select c12 from s where k = 1", 1);
    // Fatal, because the next line indexes the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Describe(rows[0][0]), "string:changed");

    ASSERT_EQ(Exec(db, "delete from s where k = 1"), S_OK) << LastMessage();
    EXPECT_TRUE(Query(db, "select c12 from s where k = 1", 1).empty());
}

INSTANTIATE_TEST_SUITE_P(Providers, Scenario, ::testing::Values("sqlite", "odbc", "ese"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace data_scenario_test
