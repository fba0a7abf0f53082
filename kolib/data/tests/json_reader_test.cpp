// Parsing JSON text: the accepted forms, the refused ones with their codes
// in the "json" category, escapes and nesting.
#include <gtest/gtest.h>
#include "testsupport/peer.h"

#include <memory>
#include <string>

#include "json_category.h"
#include "json_reader.h"
#include "json_writer.h"
#include "json_test_support.h"

namespace json_reader_test {

using jsontest::Read;
using jsontest::RoundTrip;

struct ParseCase {
    const char* text;
    const char* written;  // compact output, "<null>" or "<error N>"
};

const ParseCase kCases[] = {
    {"", "<null>"},
    {" \t\r\n\v\f ", "<null>"},
    {"[1, 2", "<null>"},                       // never closed: no value
    {"{\"a\": [1, {\"b\": 2", "<null>"},
    {"[1][2]", "[1]"},                         // the rest is not examined
    {"[1] garbage }", "[1]"},
    {"\"hi\"", "[\"hi\"]"},                    // a scalar comes back in an array
    {"true", "[true]"},
    {"null", "[null]"},
    {"42", "[42]"},                            // the end of the text ends the number
    {"-0.5e1 ", "[-5]"},
    {"+7", "[7]"},
    {"[007, 1., 2e, 3E+2, -4.25]", "[7,1,2,300,-4.250000]"},  // lenient number forms
    {"{\"a\":1,\"a\":2}", "{\"a\":1,\"a\":2}"},                // duplicate keys kept in order
    {"[1 2]", "[1,2]"},                        // commas are not checked
    {"[1,,,2]", "[1,2]"},
    {"{\"a\" 1}", "{\"a\":1}"},                // a missing colon is tolerated
    {"[1:2]", "[1,2]"},
    {"{}", "{}"},
    {"[]", "[]"},
    {"[[],{}]", "[[],{}]"},
    {"{\"k\":{\"n\":[true,false,null]}}", "{\"k\":{\"n\":[true,false,null]}}"},
    {"{1:2}", "<error 1>"},                    // a number where a key belongs
    {"{true:2}", "<error 1>"},
    {"{[]:2}", "<error 1>"},
    {"{\"a\"}", "<error 1>"},                  // a key without a value
    {"{\"a\"::1}", "{\"a\":1}"},
    {"{:1}", "<error 1>"},
    {":", "<error 1>"},
    {"]", "<error 1>"},
    {"[}", "<error 1>"},
    {"{]", "<error 1>"},
    {"[True]", "<error 2>"},                   // literals are lower case after the first letter
    {"[nul]", "<error 2>"},
    {"[tru", "<error 2>"},
    {"[.5]", "<error 2>"},
    {"[x]", "<error 2>"},
    {"[\x01]", "<error 2>"},
    {"[\xC3\xA9]", "<error 2>"},
    {"[\"open", "<error 1>"},                  // the text ends inside a string
    {"[\"\\u12\"]", "<error 2>"},
    {"[\"\\u12", "<error 1>"},
};

TEST(JsonReader, FormsAndRefusals)
{
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundTrip(c.text), c.written);
    }
}

// Found by fuzzing: a "+" that is the text's last byte was followed by a read
// past the end. The texts sit in buffers of their exact size, so that a read
// beyond them is caught by the address checks.
TEST(JsonReader, ASignAtTheVeryEndOfTheTextReadsNothingBeyondIt)
{
    const auto read = [](const std::string& text) {
        std::unique_ptr<char[]> exact(new char[text.size()]);
        std::copy(text.begin(), text.end(), exact.get());
        Ko::Handle<Vu::Json::Value> value = ko::json::read({exact.get(), text.size()});
        return value.Get() ? ko::json::write(value.Get(), false) : std::string("<null>");
    };
    EXPECT_EQ(read("+"), "[0]");
    EXPECT_EQ(read("-"), "[0]");
    EXPECT_EQ(read("[+"), "<null>");
    EXPECT_EQ(read("[1,+"), "<null>");
}

TEST(JsonReader, ParseErrorsAreRecordedInTheJsonCategory)
{
    Ko::String text("{1:2}");
    Ko::Json::IValue* value = reinterpret_cast<Ko::Json::IValue*>(uintptr_t{0x50});
    EXPECT_EQ(Ko_ReadJsonValue(text.Get(), &value), E_FAIL);
    EXPECT_EQ(value, reinterpret_cast<Ko::Json::IValue*>(uintptr_t{0x50})) << "out written on failure";
    Ko::Error error;
    ASSERT_TRUE(!!error);
    EXPECT_EQ(error->GetCode(), 1);
    EXPECT_EQ(error->GetCategory(), Ko::ErrorCategoryPlain);
    Ko::String message;
    error->GetMessage(message.ReleaseAndGetAddressOf());
    EXPECT_STREQ(message.c_str(), "Parse error");

    Ko::String token("[Nope]");
    EXPECT_EQ(Ko_ReadJsonValue(token.Get(), &value), E_FAIL);
    Ko::Error second;
    EXPECT_EQ(second->GetCode(), 2);
    second->GetMessage(message.ReleaseAndGetAddressOf());
    EXPECT_STREQ(message.c_str(), "Invalid token");
}

TEST(JsonReader, CategoryMessages)
{
    const std::error_category& category = ko::json::json_category();
    EXPECT_STREQ(category.name(), "json");
    EXPECT_EQ(category.message(0), "Ok");
    EXPECT_EQ(category.message(1), "Parse error");
    EXPECT_EQ(category.message(2), "Invalid token");
    EXPECT_EQ(category.message(3), "Invalid cast");
    EXPECT_EQ(category.message(4), "Unexpected JSON error");
    EXPECT_EQ(category.message(-1), "Unexpected JSON error");
    EXPECT_EQ(&category, &ko::json::json_category());
}

TEST(JsonReader, NullTextIsEmpty)
{
    Ko::Json::IValue* value = reinterpret_cast<Ko::Json::IValue*>(uintptr_t{0x50});
    EXPECT_EQ(Ko_ReadJsonValue(nullptr, &value), S_OK);
    EXPECT_EQ(value, nullptr);
}

std::string StringOf(const std::string& text)
{
    auto read = Read(text);
    EXPECT_EQ(read.result, S_OK) << text;
    if (!read.value)
        return "<none>";
    return read.value.GetAt(0).GetString().ToStdString();
}

TEST(JsonReader, StringEscapes)
{
    EXPECT_EQ(StringOf("[\"\\u00e9\"]"), "\xC3\xA9");
    EXPECT_EQ(StringOf("[\"\\u00E9\"]"), "\xC3\xA9");
    EXPECT_EQ(StringOf("[\"\\q\"]"), "q");  // the backslash is dropped
    EXPECT_EQ(StringOf("[\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"]"), "\"/\\\b\f\n\r\t");
    EXPECT_EQ(StringOf("[\"a\tb\x01\xff\"]"), "a\tb\x01\xff");  // raw bytes are taken as they are
    EXPECT_EQ(StringOf("[\"\\u20AC\"]"), "\xE2\x82\xAC");
    EXPECT_EQ(StringOf("[\"\\u0041\"]"), "A");
}

// A pair of surrogate escapes is one character; either half alone is no
// character at all and becomes the replacement character.
TEST(JsonReader, SurrogatePairsAndLoneSurrogates)
{
    EXPECT_EQ(StringOf("[\"\\ud83d\\ude00\"]"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(StringOf("[\"\\uD834\\uDD1E!\"]"), "\xF0\x9D\x84\x9E!");
    EXPECT_EQ(StringOf("[\"\\ud83dx\"]"), "\xEF\xBF\xBDx");
    EXPECT_EQ(StringOf("[\"\\ude00\"]"), "\xEF\xBF\xBD");
    EXPECT_EQ(StringOf("[\"\\ud83d\\u0041\"]"), "\xEF\xBF\xBD" "A");  // the second escape stands alone
    EXPECT_EQ(StringOf("[\"\\ud83d\\ud83d\\ude00\"]"), "\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(StringOf("[\"\\ud83d\"]"), "\xEF\xBF\xBD");
}

TEST(JsonReader, ObjectsKeepMembersInOrderAndFindTheFirst)
{
    auto read = Read("{\"a\": 1, \"b\": \"x\", \"a\": 2}");
    ASSERT_EQ(read.result, S_OK);
    const Ko::Json::Value& object = read.value;
    ASSERT_EQ(object.GetType(), Ko::Json::ValueTypeObject);
    ASSERT_EQ(object.GetCount(), 3u);
    Ko::String name;
    double number = 0;
    EXPECT_TRUE(object.GetMemberAt(2, name).TryGetNumber(number));
    EXPECT_STREQ(name.c_str(), "a");
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(object.Find("a").TryGetNumber(number));
    EXPECT_EQ(number, 1);
}

TEST(JsonReader, NestingUpToTheLimitAndRefusedBeyond)
{
    const auto nested = [](size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_EQ(RoundTrip(nested(512)), nested(512));
    EXPECT_EQ(RoundTrip(nested(513)), "<error 1>");
    // Far deeper input fails the same way instead of exhausting the stack.
    EXPECT_EQ(RoundTrip(std::string(1000000, '[')), "<error 1>");
    std::string members;
    for (int i = 0; i < 100000; ++i)
        members += "{\"a\":";
    EXPECT_EQ(RoundTrip(members), "<error 1>");
}

TEST(JsonReader, NumbersAreReadInTheClassicLocaleWhateverTheProgramSet)
{
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    QM_REQUIRE_PEER(setlocale(LC_NUMERIC, "de_DE.UTF-8") || setlocale(LC_NUMERIC, "fr_FR.UTF-8"),
                    "a locale with a decimal comma");
    const std::string written = RoundTrip("[2.5, 0.125]");
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(written, "[2.500000,0.125000]");
}

}  // namespace json_reader_test
