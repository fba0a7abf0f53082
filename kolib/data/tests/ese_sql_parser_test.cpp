// The storage engine's dialect: accepted statements with what they hold, and
// refused ones with their messages, as one table.
#include <gtest/gtest.h>

#include <string>

#include "ese_connection_text.h"
#include "ese_sql_parser.h"

namespace ese_sql_parser_test {

using namespace ko::ese;

// Feeds statement texts and connection texts to the parser and compares what comes back with
// literal expectations. Two tables drive most of it: one pairs a statement with its expected
// parts, flattened to short strings by the helpers here, and the other pairs a statement with its
// exact error message. Each row is parsed on its own under a trace of its text, so a failure names
// the statement. The remaining tests look at what the strings cannot show: column and index
// definitions, where token texts end, and how open options are read from segments.
std::string names(const std::vector<token>& tokens)
{
    // A token without text shows as "?", so a null pointer never reaches std::string.
    std::string out;
    for (const token& t : tokens)
        out += (out.empty() ? "" : ",") + std::string(t.text() ? t.text() : "?");
    return out;
}

// Gives each token as its kind number, with "#" and the marker's number after a parameter. The
// values (? ? null 'x') come out as "5#0,5#1,42,3", which shows that markers are numbered from 0
// in the order they appear.
std::string value_kinds(const std::vector<token>& tokens)
{
    std::string out;
    for (const token& t : tokens)
        out += (out.empty() ? "" : ",") + std::to_string(t.kind) + (t.kind == tk_parameter ? "#" + std::to_string(t.parameter) : "");
    return out;
}

// The kinds in values and where are written as plain numbers, so renumbering the token enumeration
// breaks these rows even when parsing is unchanged. In the rows below, 2 is a number, 3 a string,
// 5 a marker and 42 null, while 10 to 14 are =, <, <=, > and >=.
struct Accepted {
    const char* sql;
    int32_t kind;
    const char* tables;
    const char* columns;
    const char* values;  // kinds, markers with their numbers
    const char* where;   // column op-kind value, or ""
};

// The rows fix how lenient the dialect is: keywords in either case, blanks trimmed inside
// brackets, commas optional between names, values and assignments. Leftover tokens pass after a
// complete where clause or values list, but not directly after a table name, as the refused
// "select a from t u" shows. A "*" leaves the column list empty, and so does create, whose columns
// are kept as definitions instead.
const Accepted AcceptedCases[] = {
    {"SELECT name FROM [My Table] WHERE id = ?", tk_select, "My Table", "name", "", "id 10 ?"},
    {"select name from [  My Table  ] where id = ?", tk_select, "My Table", "name", "", "id 10 ?"},
    {"select a b from t", tk_select, "t", "a,b", "", ""},
    {"select a, b, c from t where k >= 'x' trailing tokens are ignored", tk_select, "t", "a,b,c", "", "k 14 x"},
    {"select * from sys.tables", tk_select, "sys.tables", "", "", ""},
    {"select k from t where k<=3", tk_select, "t", "k", "", "k 12 3"},
    {"insert into t (a, b) values (1, ?)", tk_insert, "t", "a,b", "2,5#0", ""},
    {"insert into t (a b) values (? ? null 'x')) ignored", tk_insert, "t", "a,b", "5#0,5#1,42,3", ""},
    {"insert into t, u values (1)", tk_insert, "t,u", "", "2", ""},
    {"update t set a = 1 b = 2", tk_update, "t", "a,b", "2,2", ""},
    {"upsert t set v = 1 where k = ?", tk_upsert, "t", "v", "2", "k 10 ?"},
    {"UPDATE t SET a = 'its' WHERE k > 2", tk_update, "t", "a", "3", "k 13 2"},
    {"delete from t", tk_delete, "t", "", "", ""},
    {"delete from t where k < 3", tk_delete, "t", "", "", "k 11 3"},
    {"create table t (id int32, name text(100) null, data blob) index (id unique)", tk_create, "t", "", "", ""},
    {"create table t (a int, b float, c bool, d int8, e int16, f int64, g float32, h float64, i datetime, j guid)",
     tk_create, "t", "", "", ""},
};

TEST(EseDialect, AcceptedStatementsHoldTheirParts)
{
    for (const Accepted& c : AcceptedCases) {
        SCOPED_TRACE(c.sql);
        // Declared before s, so the text lives at least as long as the tokens that are read from s
        // below.
        std::string text = c.sql;
        parsed_statement s;
        // A refusal is reported and the loop moves on, so one bad row neither hides the later ones
        // nor gets its empty statement compared.
        try {
            s = parse_sql(text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        EXPECT_EQ(s.kind, c.kind);
        EXPECT_EQ(names(s.tables), c.tables);
        EXPECT_EQ(names(s.columns), c.columns);
        EXPECT_EQ(value_kinds(s.values), c.values);
        // The kind tk_none marks a statement without a where clause, and its column text is then
        // not read. Otherwise the three parts are joined with blanks: "where k<=3" becomes "k 12
        // 3", and a marker is shown as "?" without its number.
        const std::string where = s.whereColumn.kind == tk_none
                                      ? ""
                                      : std::string(s.whereColumn.text()) + " " + std::to_string(s.whereOperator.kind) +
                                            " " + (s.whereValue.kind == tk_parameter ? "?" : s.whereValue.text());
        EXPECT_EQ(where, c.where);
    }
}

TEST(EseDialect, CreateHoldsColumnAndIndexDefinitions)
{
    std::string text = "create table t (id int32, name text(100) null, data blob) index (id unique)";
    const parsed_statement s = parse_sql(text);
    // The size is asserted, not just expected, because the lines after it index into the vector.
    ASSERT_EQ(s.columnDefinitions.size(), 3u);
    EXPECT_STREQ(s.columnDefinitions[1].name.text(), "name");
    EXPECT_EQ(s.columnDefinitions[1].type.kind, tk_text);
    // The length comes from the parentheses in text(100).
    EXPECT_EQ(s.columnDefinitions[1].maxLength, 100u);
    EXPECT_TRUE(s.columnDefinitions[1].nullable);
    // A column is nullable only when the word null follows its type; id has none.
    EXPECT_FALSE(s.columnDefinitions[0].nullable);
    ASSERT_EQ(s.indexDefinitions.size(), 1u);
    EXPECT_STREQ(s.indexDefinitions[0].column.text(), "id");
    EXPECT_TRUE(s.indexDefinitions[0].unique);
    // The index names no direction, so ascending is what a definition holds by default.
    EXPECT_TRUE(s.indexDefinitions[0].ascending);
}

struct Refused {
    const char* sql;
    const char* message;
};

// The message tells which stage gave up. A character the dialect does not know is named in the
// message, which is why ";" is refused even where the statement before it is complete. Otherwise
// the clause or statement being read is named: "select a" lacks its from part and fails as a
// statement, while "select" alone fails as a clause. The length 99999999999 is above 4294967295,
// the largest unsigned 32-bit number, and is refused instead of being cut down.
const Refused RefusedCases[] = {
    {"", "Invalid statement"},
    {"   ", "Invalid statement"},
    {"from t", "Invalid statement"},
    {"drop table t", "Invalid statement"},
    {"select", "Invalid select clause"},
    {"select a", "Invalid select statement"},
    {"select a from", "Invalid select statement"},
    {"select a from t u", "Invalid select statement"},
    {"select a from t where", "Invalid where clause"},
    {"select a from t where a", "Invalid where clause"},
    {"select a from t where a = null", "Invalid where clause"},
    {"select a from t where a = -1", "Invalid token: '-'"},
    {"select a_b from t", "Invalid token: '_'"},
    {"select a from t where a = 'open", "Unexpected end of line"},
    {"select a from t; drop table t", "Invalid token: ';'"},
    {"insert t values (1)", "Invalid insert statement"},
    {"insert into values (1)", "Invalid table"},
    {"insert into t, values (1)", "Invalid table"},
    {"insert into t (a) values (1", "Invalid values clause"},
    {"insert into t (a) values (a)", "Invalid value"},
    {"insert into t (a) values ()", "Invalid value"},
    {"insert into t (a) (1)", "Invalid insert statement"},
    {"update t a = 1", "Invalid update statement"},
    {"update t set", "Invalid set clause"},
    {"update t set a 1", "Invalid set clause"},
    {"update t set a =", "Invalid set clause"},
    {"update t set a = b", "Invalid value"},
    {"update t set a = 1 )", "Invalid update statement"},
    // A quote cannot be doubled inside a literal: the second literal ends the set list.
    {"update t set a = 'it''s'", "Invalid update statement"},
    {"delete t", "Invalid delete statement"},
    {"delete from t t2", "Invalid delete statement"},
    {"create t (a int)", "Invalid create statement"},
    {"create table (a int)", "Invalid create statement"},
    {"create table t a int", "Invalid create statement"},
    {"create table t ()", "Invalid column definition"},
    {"create table t (a)", "Invalid column definition"},
    {"create table t (a int(5))", "Invalid column definition"},
    {"create table t (a text(x))", "Invalid column definition"},
    {"create table t (a text(99999999999))", "Invalid column definition"},
    {"create table t (a int", "Invalid column definition"},
    {"create table t (a int) index a", "Invalid index definition"},
    {"create table t (a int) index (a", "Invalid index definition"},
    {"create table t (a int) index (a), (b)", "Invalid index definition"},
    {"create table t (a int) unique", "Invalid create statement"},
};

TEST(EseDialect, RefusedStatementsSayWhy)
{
    for (const Refused& c : RefusedCases) {
        SCOPED_TRACE(c.sql);
        std::string text = c.sql;
        // Only sql_error is caught. An exception of another type leaves the test and fails it, so
        // the type of the refusal is checked along with its message.
        try {
            parse_sql(text);
            ADD_FAILURE() << "accepted";
        } catch (const sql_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(EseDialect, NamesAndLiteralsEndInsideTheCopy)
{
    // There are no blanks around the names, so each token is directly followed by a comma, a
    // parenthesis or a quote. The string comparisons below read up to a NUL and pass only if each
    // token ends there: without an end after a, the first column would read "a,b)" and so on.
    std::string text = "insert into t (a,b) values ('x y',42)";
    const parsed_statement s = parse_sql(text);
    EXPECT_STREQ(s.tables[0].text(), "t");
    EXPECT_STREQ(s.columns[0].text(), "a");
    EXPECT_STREQ(s.columns[1].text(), "b");
    EXPECT_STREQ(s.values[0].text(), "x y");
    EXPECT_STREQ(s.values[1].text(), "42");
}

TEST(EseConnectionText, SegmentsAndOpenOptions)
{
    // The first segment has no "=", so the whole path becomes its key. The key MODE and its
    // comma-separated words match in any case.
    auto segments = split_connection_text("C:/Data/store.edb;MODE=ReadOnly,Exclusive");
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0].key, "C:/Data/store.edb");
    open_options options = parse_open_options(segments);
    EXPECT_TRUE(options.readOnly);
    EXPECT_TRUE(options.exclusive);
    EXPECT_FALSE(options.createNew);
    // Text after a fourth ";" is ignored, and "mode" without "=" sets nothing.
    segments = split_connection_text("f;mode;x=1;y=2;mode=createnew");
    // The four segments are f, mode, x=1 and y=2. Had the fifth been read, createNew would be true
    // on the next line.
    EXPECT_EQ(segments.size(), 4u);
    EXPECT_FALSE(parse_open_options(segments).createNew);
    EXPECT_TRUE(parse_open_options(split_connection_text("f;mode=createnew")).createNew);
    // Whole words only: a longer key or word does not count.
    EXPECT_FALSE(parse_open_options(split_connection_text("f;modes=readonly")).readOnly);
    EXPECT_FALSE(parse_open_options(split_connection_text("f;mode=readonlyx")).readOnly);
    // An empty text still gives one segment, so front() is valid here.
    EXPECT_EQ(split_connection_text("").front().key, "");
    // Only the first "=" divides key from value; later ones belong to the value.
    EXPECT_EQ(split_connection_text("a=b=c").front().value, "b=c");
}

}  // namespace ese_sql_parser_test
