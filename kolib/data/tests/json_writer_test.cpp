// Writing JSON text: numbers, string escapes, and the compact and indented
// layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json_test_support.h"

namespace json_writer_test {

using jsontest::New;
using jsontest::Number;
using jsontest::Text;
using jsontest::Write;

// Builds values in memory and compares the text written for them byte by byte, in the compact and
// the tab-indented layout. Numbers, string escapes, empty slots and nesting each have their own
// test, and most put the value under test inside an array. The last tests cover a value that
// contains itself, which must fail instead of recursing without end, and the holder's own parse
// and text methods.
struct NumberCase {
    double value;
    const char* text;
};

TEST(JsonWriter, Numbers)
{
    // Whole numbers that fit 64 bits are written without decimals, others with six as long as that
    // loses nothing, so 2.5 gives "2.500000". Negative zero loses its sign. The literal
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it is already rounded to ...992
    // before the writer sees it. JSON has no form for NaN or infinity, so both become null.
    const NumberCase cases[] = {
        {3, "3"},
        {2.5, "2.500000"},
        {-0.0, "0"},
        {-17, "-17"},
        {0.1, "0.100000"},
        {1e15, "1000000000000000"},
        {9007199254740993.0, "9007199254740992"},
        {1e20, "1e+20"},  // beyond 64 bits: no wrapped integer
        {-1e19, "-1e+19"},
        // Six decimals would lose these: the shortest exact form instead.
        {1e-7, "1e-07"},
        {3.14159265358979, "3.14159265358979"},
        {0.1234567, "0.1234567"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
        array.Append(Number(c.value));
        EXPECT_EQ(Write(array.Get()), std::string("[") + c.text + "]");
    }
}

TEST(JsonWriter, StringEscapes)
{
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    array.Append(Text("a/b"));
    array.Append(Text("tab\there"));
    array.Append(Text("\"q\" \\ \b\f\n\r"));
    array.Append(Text("\x01\x1f\x7f\xC3\xA9"));  // other control bytes escaped, the rest as it is
    // The slash is escaped although JSON does not demand it, and 0x7f and the bytes from 0x80 up
    // pass through unchanged.
    EXPECT_EQ(Write(array.Get()),
              "[\"a\\/b\",\"tab\\there\",\"\\\"q\\\" \\\\ \\b\\f\\n\\r\",\"\\u0001\\u001f\x7f\xC3\xA9\"]");
    // Reading the text and writing it again must change nothing, so the reader undoes every escape
    // used here.
    EXPECT_EQ(jsontest::RoundTrip(Write(array.Get())), Write(array.Get()));
}

TEST(JsonWriter, StringStartingWithNulIsEmpty)
{
    Ko::Json::Value value = New(Ko::Json::ValueTypeString);
    // The length of 4 is given because the text starts with a NUL. The value accepts all four
    // bytes, but the writer stops at the NUL and leaves an empty string.
    Ko::String text("\0abc", 4);
    ASSERT_EQ(value->SetString(text.Get()), S_OK);
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    array.Append(value);
    EXPECT_EQ(Write(array.Get()), "[\"\"]");
}

// Builds {"a":[1,2],"b":{"c":null}}, shared by both layout tests so that they differ only in the
// indent flag.
Ko::Json::Value Example()
{
    Ko::Json::Value root = New(Ko::Json::ValueTypeObject);
    Ko::Json::Value a = New(Ko::Json::ValueTypeArray);
    a.Append(Number(1));
    a.Append(Number(2));
    Ko::Json::Value b = New(Ko::Json::ValueTypeObject);
    b.SetMember("c", New(Ko::Json::ValueTypeNull));
    root.SetMember("a", a);
    root.SetMember("b", b);
    return root;
}

TEST(JsonWriter, IndentedWithTabs)
{
    // A container that is a member's value starts on its own line at the depth of its key, which
    // leaves a blank after the colon at the line's end. A scalar such as null stays on the key's
    // line.
    EXPECT_EQ(Write(Example().Get(), true),
              "{\n"
              "\t\"a\" : \n"
              "\t[\n"
              "\t\t1,\n"
              "\t\t2\n"
              "\t],\n"
              "\t\"b\" : \n"
              "\t{\n"
              "\t\t\"c\" : null\n"
              "\t}\n"
              "}");
}

TEST(JsonWriter, CompactIsTheSameWithoutLayout)
{
    EXPECT_EQ(Write(Example().Get()), "{\"a\":[1,2],\"b\":{\"c\":null}}");
}

TEST(JsonWriter, EmptyContainersAndNestedArraysIndented)
{
    // One line break follows the opening bracket and one precedes the closing one, so an empty
    // container shows a blank line between them.
    EXPECT_EQ(Write(New(Ko::Json::ValueTypeArray).Get(), true), "[\n\n]");
    EXPECT_EQ(Write(New(Ko::Json::ValueTypeObject).Get(), true), "{\n\n}");
    Ko::Json::Value outer = New(Ko::Json::ValueTypeArray);
    Ko::Json::Value inner = New(Ko::Json::ValueTypeArray);
    inner.Append(Text("x"));
    outer.Append(inner);
    outer.Append(Number(5));
    EXPECT_EQ(Write(outer.Get(), true), "[\n\t[\n\t\t\"x\"\n\t],\n\t5\n]");
}

TEST(JsonWriter, ScalarRootAndEmptySlots)
{
    // The writer takes a bare scalar as the root. The reader does not give one back: it returns
    // the text 8 as an array holding 8.
    EXPECT_EQ(Write(Number(8).Get()), "8");
    EXPECT_EQ(Write(Text("s").Get()), "\"s\"");
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    ASSERT_EQ(array->SetAt(2, Number(1).Get()), S_OK);  // slots 0 and 1 hold nothing
    EXPECT_EQ(Write(array.Get()), "[null,null,1]");
    Ko::Json::Value object = New(Ko::Json::ValueTypeObject);
    ASSERT_EQ(object->Resize(1), S_OK);
    EXPECT_EQ(Write(object.Get()), "{\"\":null}");
}

TEST(JsonWriter, AValueThatHoldsItselfIsRefused)
{
    Ko::Json::Value array = New(Ko::Json::ValueTypeArray);
    // The array now holds a reference to itself, so its count could not reach zero by releasing
    // the holder alone.
    ASSERT_EQ(array->SetAt(0, array.Get()), S_OK);
    Ko::IBuffer* text = reinterpret_cast<Ko::IBuffer*>(uintptr_t{0x50});
    EXPECT_EQ(Ko_WriteJsonValue(array.Get(), FALSE, &text), E_FAIL);
    EXPECT_EQ(text, reinterpret_cast<Ko::IBuffer*>(uintptr_t{0x50}));
    Ko::Json::Value copy;
    // Copying walks the same endless nesting and fails in the same way, leaving the holder empty.
    EXPECT_EQ(array->Clone(copy.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_TRUE(!copy);
    array->Clear();  // breaks the cycle so the value can go
}

TEST(JsonWriter, ClientHolderText)
{
    const Ko::Json::Value value = Ko::Json::Value::Parse("{\"n\": [1, \"two\"]}");
    EXPECT_EQ(value.ToText(), "{\"n\":[1,\"two\"]}");
    EXPECT_EQ(value.ToText(true), "{\n\t\"n\" : \n\t[\n\t\t1,\n\t\t\"two\"\n\t]\n}");
    // A text that cannot be parsed yields an empty holder, so callers of Parse have to test the
    // result.
    EXPECT_TRUE(!Ko::Json::Value::Parse("{1:2}"));
}

}  // namespace json_writer_test
