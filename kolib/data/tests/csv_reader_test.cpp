// The CSV reader: splitting and trimming, column names from the first line
// or a header text, skipped empty rows, and the lookups' bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ko/Csv.h"
#include "Ko/Ko.h"

namespace csv_reader_test {

using Rows = std::vector<std::vector<std::string>>;

// Takes ownership of the string and frees it. The copy goes by length, so zero bytes survive, and
// a null string reads as empty text.
std::string Text(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

// The text, the names and the options all go out of scope on return, so the tests afterwards work
// with what the reader itself has kept.
Ko::Handle<Ko::ICsvReader> MakeReader(const std::string& text, char separator, uint32_t flags,
                                      const char* header = nullptr)
{
    Ko::String body(text);
    Ko::String names = header ? Ko::String(header) : Ko::String();
    const Ko::CsvOptions options{separator, names.Get(), flags};
    Ko::Handle<Ko::ICsvReader> reader;
    EXPECT_EQ(Ko_CreateCsvReader(body.Get(), &options, reader.ReleaseAndGetAddressOf()), S_OK);
    return reader;
}

// Stops at the first result other than S_OK, which leaves the reader at its end. A row without
// fields becomes an empty list, distinct from a row with one empty field.
Rows ReadAll(Ko::ICsvReader* reader)
{
    Rows rows;
    while (reader->ReadRow() == S_OK) {
        std::vector<std::string> fields;
        for (UINT i = 0; i < reader->GetFieldCount(); ++i) {
            KoString* field = nullptr;
            EXPECT_EQ(reader->GetField(i, &field), S_OK);
            fields.push_back(Text(field));
        }
        rows.push_back(fields);
    }
    return rows;
}

TEST(CsvReader, SplitsAndTrimsAsTheTableSays)
{
    struct Case {
        const char* name;
        std::string text;
        char separator;
        uint32_t flags;
        Rows rows;
    };
    // The fourth and fifth cases show the finer rule: a line with no characters has no fields,
    // while a line of three spaces has one field that is trimmed to nothing. With CsvSkipEmptyRows
    // both kinds disappear. The last case gives its length, 6, because the text contains a zero
    // byte that would otherwise end it.
    const Case cases[] = {
        {"spaces around fields", " a , b ,c\t", ',', 0, {{"a", "b", "c"}}},
        {"an empty middle field", "a;;b", ';', 0, {{"a", "", "b"}}},
        {"quotes are ordinary text", "a,\"b,c\"", ',', 0, {{"a", "\"b", "c\""}}},
        {"empty lines give rows without fields", "a\n\n   \nb", ',', 0, {{"a"}, {}, {""}, {"b"}}},
        {"empty lines skipped", "a\n\n   \nb\n\n", ',', Ko::CsvSkipEmptyRows, {{"a"}, {"b"}}},
        {"no line feed at the end", "1,2\n3,4", ',', 0, {{"1", "2"}, {"3", "4"}}},
        {"a line feed at the end gives no extra row", "1,2\n3,4\n", ',', 0, {{"1", "2"}, {"3", "4"}}},
        {"carriage returns go with the trailing white space", "1,2\r\n3,4\r\n", ',', 0, {{"1", "2"}, {"3", "4"}}},
        {"a line without separator is one field", "whole line here", ',', 0, {{"whole line here"}}},
        {"trailing separator adds an empty field", "a,b,", ',', 0, {{"a", "b", ""}}},
        {"only skipped rows", "\n \n\t\n", ',', Ko::CsvSkipEmptyRows, {}},
        {"empty text", "", ',', 0, {}},
        {"bytes are not interpreted", std::string("\xC3\xA4|\xFF\x00x", 6), '|', 0, {{"\xC3\xA4", std::string("\xFF\x00x", 3)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ko::Handle<Ko::ICsvReader> reader = MakeReader(c.text, c.separator, c.flags);
        ASSERT_TRUE(reader.Get());
        // None of the cases asks for a header, so no column has a name.
        EXPECT_EQ(reader->GetColumnCount(), 0u);
        EXPECT_EQ(ReadAll(reader.Get()), c.rows);
        EXPECT_EQ(reader->ReadRow(), S_FALSE) << "used up stays used up";
    }
}

TEST(CsvReader, ColumnNamesFromTheFirstLineOrTheHeaderText)
{
    // The text starts with an empty line, which is skipped before the header is taken; the names
    // are trimmed like fields, so " Id" becomes "Id".
    Ko::Handle<Ko::ICsvReader> first =
        MakeReader("\n Name , Id\nDoe, 17\nRoe,4\n", ',', Ko::CsvFirstLineIsHeader | Ko::CsvSkipEmptyRows);
    ASSERT_EQ(first->GetColumnCount(), 2u);
    KoString* name = nullptr;
    ASSERT_EQ(first->GetColumnName(1, &name), S_OK);
    EXPECT_EQ(Text(name), "Id");
    ASSERT_EQ(first->ReadRow(), S_OK);
    KoString* field = nullptr;
    ASSERT_EQ(first->GetFieldByName("Id", &field), S_OK);
    EXPECT_EQ(Text(field), "17");
    // Reset so that the check below can show that the failed lookups did not set it.
    field = nullptr;
    EXPECT_EQ(first->GetFieldByName("id", &field), S_FALSE) << "case matters";
    EXPECT_EQ(first->GetFieldByName(nullptr, &field), S_FALSE);
    EXPECT_EQ(field, nullptr);
    // The row with Doe was consumed above, so a single row is left.
    EXPECT_EQ(ReadAll(first.Get()), (Rows{{"Roe", "4"}}));

    // A header text leaves the first line of the text a row; a column beyond
    // the row's fields gives the bounds error of GetField.
    Ko::Handle<Ko::ICsvReader> given = MakeReader("Doe;17\nRoe\n", ';', 0, "Name; Id;Extra");
    ASSERT_EQ(given->GetColumnCount(), 3u);
    ASSERT_EQ(given->ReadRow(), S_OK);
    ASSERT_EQ(given->GetFieldByName("Name", &field), S_OK);
    EXPECT_EQ(Text(field), "Doe");
    field = nullptr;
    // The name is known as column 2, but the row "Doe;17" has only fields 0 and 1. That makes it a
    // bounds error, whereas an unknown name gives S_FALSE.
    EXPECT_EQ(given->GetFieldByName("Extra", &field), E_BOUNDS);
    EXPECT_EQ(field, nullptr);

    // Only a header line: the names, and no row.
    Ko::Handle<Ko::ICsvReader> onlyHeader = MakeReader("a,b,c", ',', Ko::CsvFirstLineIsHeader);
    EXPECT_EQ(onlyHeader->GetColumnCount(), 3u);
    EXPECT_EQ(onlyHeader->ReadRow(), S_FALSE);
}

TEST(CsvReader, IndexesAtOrBeyondTheCountsAreBoundsErrors)
{
    std::string text = "a,b\n";
    Ko::Handle<Ko::ICsvReader> reader = MakeReader(text, ',', Ko::CsvFirstLineIsHeader, nullptr);
    KoString* out = nullptr;
    // The header "a,b" has columns 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(reader->GetColumnName(2, &out), E_BOUNDS);
    EXPECT_EQ(reader->GetField(0, &out), E_BOUNDS) << "no row read yet";
    // Index 0 is out of bounds here as well, so this also shows that the null pointer is reported
    // ahead of the bounds.
    EXPECT_EQ(reader->GetField(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(reader->GetColumnName(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(reader->GetFieldByName("a", nullptr), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);

    // A null text reads as empty.
    const Ko::CsvOptions options{',', nullptr, 0};
    Ko::Handle<Ko::ICsvReader> empty;
    ASSERT_EQ(Ko_CreateCsvReader(nullptr, &options, empty.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(empty->ReadRow(), S_FALSE);
}

}  // namespace csv_reader_test
