// Element values by VR through the element interface: value types and kinds,
// typed getters and setters with their conversions, counts, items, fragments
// and byte blocks, and the failures each reports.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dicom_model_support.h"
#include "kodicom/errors.h"

namespace element_values_tests {

using dicom_test::ClearError;
using dicom_test::LastError;
using dicom_test::Make;
using dicom_test::SetText;
using dicom_test::Text;
using dicom_test::TypeMismatchRecorded;
using dicom_test::Vr;
using Ko::Dicom::ValueKind;
using ko::dicom::value_type;

// The tags are chosen for their groups. 0x00280010 is a standard tag, while group 0009 is odd and
// therefore private, so under kAnyTag the VR alone decides the value type.
constexpr uint32_t kRows = 0x00280010;
constexpr uint32_t kAnyTag = 0x00091001;

// Two views of one element: the type is how its values are stored, the kind is what the interface
// tells a caller. They do not map one to one, so each row gives both.
struct KindCase {
    uint32_t tag;
    const char* vr;  // null: no VR
    value_type type;
    ValueKind kind;
};

TEST(ElementValueType, FollowsTagAndVr)
{
    // US and OW are both stored as uint16, yet one is Unsigned and the other Bytes. OD is reported
    // as Float although OF is Bytes. The pixel data tags turn into fragments whatever VR these
    // rows give, even without one. An unknown VR such as XX gets no storage at all.
    const KindCase cases[] = {
        {kAnyTag, "AE", value_type::text, ValueKind::Text},     {kAnyTag, "AS", value_type::text, ValueKind::Text},
        {kAnyTag, "CS", value_type::text, ValueKind::Text},     {kAnyTag, "DA", value_type::text, ValueKind::Text},
        {kAnyTag, "DS", value_type::text, ValueKind::Text},     {kAnyTag, "DT", value_type::text, ValueKind::Text},
        {kAnyTag, "IS", value_type::text, ValueKind::Text},     {kAnyTag, "LO", value_type::text, ValueKind::Text},
        {kAnyTag, "LT", value_type::text, ValueKind::Text},     {kAnyTag, "PN", value_type::text, ValueKind::Text},
        {kAnyTag, "SH", value_type::text, ValueKind::Text},     {kAnyTag, "ST", value_type::text, ValueKind::Text},
        {kAnyTag, "TM", value_type::text, ValueKind::Text},     {kAnyTag, "UC", value_type::text, ValueKind::Text},
        {kAnyTag, "UI", value_type::text, ValueKind::Text},     {kAnyTag, "UR", value_type::text, ValueKind::Text},
        {kAnyTag, "UT", value_type::text, ValueKind::Text},     {kAnyTag, "OB", value_type::uint8, ValueKind::Bytes},
        {kAnyTag, "UN", value_type::uint8, ValueKind::Bytes},   {kAnyTag, nullptr, value_type::int8, ValueKind::None},
        {kAnyTag, "US", value_type::uint16, ValueKind::Unsigned}, {kAnyTag, "OW", value_type::uint16, ValueKind::Bytes},
        {kAnyTag, "SS", value_type::int16, ValueKind::Signed},  {kAnyTag, "UL", value_type::uint32, ValueKind::Unsigned},
        {kAnyTag, "OL", value_type::uint32, ValueKind::Bytes},  {kAnyTag, "AT", value_type::uint32, ValueKind::Bytes},
        {kAnyTag, "SL", value_type::int32, ValueKind::Signed},  {kAnyTag, "UV", value_type::uint64, ValueKind::Unsigned},
        {kAnyTag, "OV", value_type::uint64, ValueKind::Bytes},  {kAnyTag, "SV", value_type::int64, ValueKind::Signed},
        {kAnyTag, "FL", value_type::float32, ValueKind::Float}, {kAnyTag, "OF", value_type::float32, ValueKind::Bytes},
        {kAnyTag, "FD", value_type::float64, ValueKind::Float}, {kAnyTag, "OD", value_type::float64, ValueKind::Float},
        {kAnyTag, "SQ", value_type::items, ValueKind::Sequence}, {kAnyTag, "XX", value_type::none, ValueKind::None},
        {0x7FE00010, "OB", value_type::fragments, ValueKind::Fragments},
        {0x7FE00010, "OW", value_type::fragments, ValueKind::Fragments},
        {0x7FE00008, "OF", value_type::fragments, ValueKind::Fragments},
        {0x7FE00009, "OD", value_type::fragments, ValueKind::Fragments},
        {0x7FE00010, nullptr, value_type::fragments, ValueKind::Fragments},
    };
    for (const KindCase& c : cases) {
        auto element = Make(c.tag, c.vr);
        ASSERT_TRUE(element.Get());
        EXPECT_EQ(element->Value().type(), c.type) << (c.vr ? c.vr : "none");
        EXPECT_EQ(element->GetValueKind(), c.kind) << (c.vr ? c.vr : "none");
        // Type and kind are settled when the element is made, before it holds a value.
        EXPECT_EQ(element->GetCount(), 0u);
        EXPECT_EQ(element->GetTag(), c.tag);
    }
}

TEST(ElementValues, NewUsElementTakesNumbersAndReadsThemAsText)
{
    auto rows = Make(kRows, "US");
    EXPECT_EQ(rows->GetValueKind(), ValueKind::Unsigned);
    // Setting index 0 of an empty element makes the value, so no Resize is needed first.
    EXPECT_EQ(rows->SetInt64(0, 512), S_OK);
    EXPECT_EQ(rows->GetCount(), 1u);
    EXPECT_EQ(Text(rows.Get()), "512");

    auto grown = Make(kRows, "US");
    // Writing past the end grows the element to index + 1 values. Index 3 gives four, and the
    // three skipped ones are zero.
    EXPECT_EQ(grown->SetInt64(3, 7), S_OK);
    ASSERT_EQ(grown->GetCount(), 4u);
    for (UINT i = 0; i < 4; ++i) {
        // Neither 0 nor 7, so a getter that reports success without writing would be noticed.
        uint64_t value = 99;
        EXPECT_EQ(grown->GetUInt64(i, &value), S_OK);
        EXPECT_EQ(value, i == 3 ? 7u : 0u);
    }
}

TEST(ElementValues, GetterFailuresLeaveTheOutputAlone)
{
    auto element = Make(kRows, "US");
    element->SetInt64(0, 5);
    int64_t value = 42;
    // Clears what earlier calls recorded, so the error read below must come from the next call.
    ClearError();
    // One value is present, so index 1 is the first one out of range. The result code and the
    // recorded error must agree, and the 42 must survive.
    EXPECT_EQ(element->GetInt64(1, &value), E_BOUNDS);
    EXPECT_EQ(LastError().code, E_BOUNDS);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(element->GetInt64(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(LastError().code, E_INVALIDARG);

    auto sequence = Make(kAnyTag, "SQ");
    // Gives the sequence one empty slot. Index 0 is then in range, and the getters fail because of
    // the type and not the bounds.
    sequence->Resize(1);
    ClearError();
    EXPECT_EQ(sequence->GetInt64(0, &value), E_FAIL);
    EXPECT_TRUE(TypeMismatchRecorded());
    EXPECT_EQ(LastError().message, "Type mismatch");
    EXPECT_EQ(value, 42);
    double number = 1.5;
    EXPECT_EQ(sequence->GetDouble(0, &number), E_FAIL);
    EXPECT_EQ(number, 1.5);
    KoString* text = nullptr;
    EXPECT_EQ(sequence->GetString(0, &text), E_FAIL);
    EXPECT_EQ(text, nullptr);
}

// Texts read as numbers: from the first character, stopping where the number ends.
struct TextReadCase {
    const char* text;
    // The three flags say whether the matching getter succeeds. Where one is false, the number
    // next to it is a filler and is not compared.
    bool hasInt;
    int64_t asInt;
    bool hasUInt;
    uint64_t asUInt;
    bool hasDouble;
    double asDouble;
};

TEST(ElementValues, TextReadAsNumbers)
{
    // Integer reading stops at the point or the exponent, so "1e3" is 1 as an integer and 1000 as
    // a double. A leading blank or plus sign is refused, as are the words inf and nan.
    // 18446744073709551615 is the largest 64-bit unsigned number, so it fits GetUInt64 but not
    // GetInt64.
    const TextReadCase cases[] = {
        {"2.5", true, 2, true, 2, true, 2.5},
        {"12abc", true, 12, true, 12, true, 12},
        {"-7", true, -7, false, 0, true, -7},
        {"1e3", true, 1, true, 1, true, 1000},
        {".5", false, 0, false, 0, true, 0.5},
        {"-.25", false, 0, false, 0, true, -0.25},
        {" 2", false, 0, false, 0, false, 0},
        {"+3", false, 0, false, 0, false, 0},
        {"", false, 0, false, 0, false, 0},
        {"-", false, 0, false, 0, false, 0},
        {"inf", false, 0, false, 0, false, 0},
        {"nan", false, 0, false, 0, false, 0},
        {"18446744073709551615", false, 0, true, 18446744073709551615ull, true, 1.8446744073709552e19},
        // Beyond 64 bits: refused rather than reported as read.
        {"99999999999999999999", false, 0, false, 0, true, 1e20},
    };
    for (const TextReadCase& c : cases) {
        auto element = Make(kAnyTag, "DS");
        // Text VRs keep the string as given and convert it on reading, so even "-" or an empty
        // string can be stored here.
        ASSERT_EQ(SetText(element.Get(), 0, c.text), S_OK);
        int64_t asInt = -99;
        uint64_t asUInt = 99;
        double asDouble = -99;
        const HRESULT intResult = element->GetInt64(0, &asInt);
        EXPECT_EQ(intResult, c.hasInt ? S_OK : E_FAIL) << c.text;
        if (c.hasInt) {
            EXPECT_EQ(asInt, c.asInt) << c.text;
        } else {
            // Checked before the next getter runs, since that call can record an error of its own.
            EXPECT_TRUE(TypeMismatchRecorded()) << c.text;
        }
        EXPECT_EQ(element->GetUInt64(0, &asUInt), c.hasUInt ? S_OK : E_FAIL) << c.text;
        if (c.hasUInt) {
            EXPECT_EQ(asUInt, c.asUInt) << c.text;
        }
        EXPECT_EQ(element->GetDouble(0, &asDouble), c.hasDouble ? S_OK : E_FAIL) << c.text;
        if (c.hasDouble) {
            EXPECT_DOUBLE_EQ(asDouble, c.asDouble) << c.text;
        }
        // Reading a text as a number must not rewrite it: "12abc" is still "12abc" after three
        // conversions.
        EXPECT_EQ(Text(element.Get()), c.text);
    }
}

// A stored number read back through every getter.
struct NumberCase {
    const char* vr;
    const char* stored;  // set with SetString
    int64_t asInt;
    uint64_t asUInt;
    double asDouble;
    const char* asText;
};

TEST(ElementValues, NumbersReadThroughEveryGetter)
{
    // Negative numbers wrap when read unsigned: -2147483648 becomes 2^64 - 2^31 =
    // 18446744071562067968. In the other direction the largest UV reads as -1. Floating values
    // round to the nearest integer with halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    // Out-of-range ones stop at the limit, as 1e20 does.
    const NumberCase cases[] = {
        {"US", "65535", 65535, 65535, 65535, "65535"},
        {"SS", "-1", -1, 18446744073709551615ull, -1, "-1"},
        {"UL", "4294967295", 4294967295, 4294967295, 4294967295.0, "4294967295"},
        {"SL", "-2147483648", -2147483648ll, 18446744071562067968ull, -2147483648.0, "-2147483648"},
        {"UV", "18446744073709551615", -1, 18446744073709551615ull, 1.8446744073709552e19, "18446744073709551615"},
        {"SV", "-9223372036854775808", std::numeric_limits<int64_t>::min(), 9223372036854775808ull,
         -9.2233720368547758e18, "-9223372036854775808"},
        {"OB", "200", 200, 200, 200, "200"},
        {"OW", "4660", 4660, 4660, 4660, "4660"},
        {"AT", "2621456", 2621456, 2621456, 2621456, "2621456"},  // (0028,0010) as a number
        {"FD", "2.5", 3, 3, 2.5, "2.5"},
        {"FD", "-2.5", -3, static_cast<uint64_t>(-3), -2.5, "-2.5"},
        {"FD", "0.49", 0, 0, 0.49, "0.49"},
        {"FL", "0.1", 0, 0, static_cast<double>(0.1f), "0.1"},
        {"FL", "-1.5", -2, static_cast<uint64_t>(-2), -1.5, "-1.5"},
        {"OF", "3.25", 3, 3, 3.25, "3.25"},
        {"OD", "1e+20", std::numeric_limits<int64_t>::max(), std::numeric_limits<uint64_t>::max(), 1e20, "1e+20"},
    };
    for (const NumberCase& c : cases) {
        auto element = Make(kAnyTag, c.vr);
        // Stores through text, so each row also checks that the string is parsed into the binary
        // form of its VR.
        ASSERT_EQ(SetText(element.Get(), 0, c.stored), S_OK) << c.vr << " " << c.stored;
        int64_t asInt = 0;
        uint64_t asUInt = 0;
        double asDouble = 0;
        EXPECT_EQ(element->GetInt64(0, &asInt), S_OK);
        EXPECT_EQ(asInt, c.asInt) << c.vr << " " << c.stored;
        EXPECT_EQ(element->GetUInt64(0, &asUInt), S_OK);
        EXPECT_EQ(asUInt, c.asUInt) << c.vr << " " << c.stored;
        EXPECT_EQ(element->GetDouble(0, &asDouble), S_OK);
        // Compared exactly. The FL row therefore expects the float 0.1f widened to double, which
        // is not the same number as 0.1, although its text is still "0.1".
        EXPECT_EQ(asDouble, c.asDouble) << c.vr << " " << c.stored;
        EXPECT_EQ(Text(element.Get()), c.asText) << c.vr;
    }
}

// Setters into each stored form, read back as text.
struct SetCase {
    const char* vr;
    // Picks the setter under test, and with it the field that supplies the input.
    enum { Int, UInt, Double, String } setter;
    // Serves both integer setters. For UInt it is cast to unsigned, so -1 stands for
    // 18446744073709551615.
    int64_t number;
    double real;
    const char* text;
    HRESULT result;
    const char* readBack;  // value 0 as text afterwards
};

TEST(ElementValues, SettersConvertIntoTheStoredForm)
{
    // Numbers are cut to the stored width without an error: 300 in a byte is 300 - 256 = 44, and
    // 40000 as SS is 40000 - 65536 = -25536. Doubles are rounded first, so 65536.4 becomes 65536
    // and then 0 in US. Text is stricter: "70000" is refused for US. The refused rows still read
    // back "0", because the slot was created before the text was rejected.
    const SetCase cases[] = {
        {"OB", SetCase::Int, 300, 0, nullptr, S_OK, "44"},
        {"US", SetCase::Int, -1, 0, nullptr, S_OK, "65535"},
        {"SS", SetCase::Int, 40000, 0, nullptr, S_OK, "-25536"},
        {"UL", SetCase::Double, 0, 2.5, nullptr, S_OK, "3"},
        {"SL", SetCase::Double, 0, -2.5, nullptr, S_OK, "-3"},
        {"US", SetCase::Double, 0, 65536.4, nullptr, S_OK, "0"},
        {"UV", SetCase::Double, 0, 1e19, nullptr, S_OK, "10000000000000000000"},
        {"FL", SetCase::Int, 16777217, 0, nullptr, S_OK, "16777216"},
        {"FD", SetCase::UInt, -1, 0, nullptr, S_OK, "1.8446744073709552e+19"},
        {"FL", SetCase::Double, 0, 0.1, nullptr, S_OK, "0.1"},
        {"DS", SetCase::Double, 0, 0.1, nullptr, S_OK, "0.1"},
        {"DS", SetCase::Double, 0, 1.0, nullptr, S_OK, "1"},
        {"DS", SetCase::Double, 0, 1e16, nullptr, S_OK, "1e+16"},
        {"DS", SetCase::Double, 0, 0.0001, nullptr, S_OK, "0.0001"},
        {"DS", SetCase::Double, 0, 0.00001, nullptr, S_OK, "1e-05"},
        {"IS", SetCase::Int, -42, 0, nullptr, S_OK, "-42"},
        {"IS", SetCase::UInt, -1, 0, nullptr, S_OK, "18446744073709551615"},
        {"LO", SetCase::String, 0, 0, "  padded  ", S_OK, "  padded  "},
        {"PN", SetCase::String, 0, 0, "Doe^John^^Dr", S_OK, "Doe^John^^Dr"},
        {"DA", SetCase::String, 0, 0, "20240229", S_OK, "20240229"},
        {"US", SetCase::String, 0, 0, "1234", S_OK, "1234"},
        {"US", SetCase::String, 0, 0, "70000", E_FAIL, "0"},
        {"US", SetCase::String, 0, 0, "abc", E_FAIL, "0"},
        {"SS", SetCase::String, 0, 0, "-5", S_OK, "-5"},
        {"FD", SetCase::String, 0, 0, "2.25", S_OK, "2.25"},
        {"FD", SetCase::String, 0, 0, "x", E_FAIL, "0"},
        {"LT", SetCase::String, 0, 0, nullptr, S_OK, ""},
    };
    for (const SetCase& c : cases) {
        auto element = Make(kAnyTag, c.vr);
        // A result none of the rows expects, so a setter that was not called would fail the
        // comparison.
        HRESULT result = E_UNEXPECTED;
        switch (c.setter) {
        case SetCase::Int: result = element->SetInt64(0, c.number); break;
        case SetCase::UInt: result = element->SetUInt64(0, static_cast<uint64_t>(c.number)); break;
        case SetCase::Double: result = element->SetDouble(0, c.real); break;
        case SetCase::String: result = SetText(element.Get(), 0, c.text); break;
        }
        EXPECT_EQ(result, c.result) << c.vr << " " << (c.text ? c.text : "");
        EXPECT_EQ(Text(element.Get()), c.readBack) << c.vr << " " << (c.text ? c.text : "");
    }
}

// The counterpart to the refused rows above, where the element was empty. Here a value exists, and
// a text that cannot be parsed must not overwrite it with zero.
TEST(ElementValues, RefusedTextLeavesThePresentValue)
{
    auto element = Make(kRows, "US");
    element->SetInt64(0, 5);
    ClearError();
    EXPECT_EQ(SetText(element.Get(), 0, "abc"), E_FAIL);
    EXPECT_TRUE(TypeMismatchRecorded());
    EXPECT_EQ(Text(element.Get()), "5");
    EXPECT_EQ(element->GetCount(), 1u);
}

TEST(ElementValues, SettersOnItemsFragmentsAndNoneFail)
{
    auto sequence = Make(kAnyTag, "SQ");
    ClearError();
    // The sequence first grows to reach index 1 and then finds that an item slot cannot take a
    // number. The call fails, yet two empty slots remain, so failure does not mean the element is
    // unchanged.
    EXPECT_EQ(sequence->SetInt64(1, 3), E_FAIL);
    EXPECT_EQ(LastError().message, "Bad value access");
    EXPECT_EQ(sequence->GetCount(), 2u);  // the growth stays
    auto pixels = Make(0x7FE00010, "OB");
    EXPECT_EQ(pixels->SetDouble(0, 1), E_FAIL);
    EXPECT_EQ(SetText(pixels.Get(), 0, "1"), E_FAIL);
    // An element without a value type has nothing that could grow, so setting and resizing fail
    // and the count stays 0. Clear still succeeds, since there is nothing to remove.
    auto none = Make(kAnyTag, "XX");
    EXPECT_EQ(none->SetInt64(0, 1), E_FAIL);
    EXPECT_EQ(none->GetCount(), 0u);
    EXPECT_EQ(none->Resize(2), E_FAIL);
    EXPECT_EQ(LastError().message, "Bad value access");
    EXPECT_EQ(none->Clear(), S_OK);
}

TEST(ElementValues, TextsKeepMultiplicityAndPadding)
{
    auto names = Make(0x00100010, "PN");
    // Written at index 2 first, so the element grows to three names and index 1 stays an empty
    // string. The non-ASCII characters must come back unchanged.
    ASSERT_EQ(SetText(names.Get(), 2, "Yamada^Tarou=山田^太郎"), S_OK);
    // The trailing blank is kept. Trimming padding is not done by the setter or the getter.
    ASSERT_EQ(SetText(names.Get(), 0, "Doe^Jane "), S_OK);
    EXPECT_EQ(names->GetCount(), 3u);
    EXPECT_EQ(Text(names.Get(), 0), "Doe^Jane ");
    EXPECT_EQ(Text(names.Get(), 1), "");
    EXPECT_EQ(Text(names.Get(), 2), "Yamada^Tarou=山田^太郎");
    // A backslash is part of one value here; splitting is the reader's business.
    auto codes = Make(0x00080008, "CS");
    ASSERT_EQ(SetText(codes.Get(), 0, "ORIGINAL\\PRIMARY"), S_OK);
    EXPECT_EQ(codes->GetCount(), 1u);
    EXPECT_EQ(Text(codes.Get()), "ORIGINAL\\PRIMARY");
    auto time = Make(0x00080030, "TM");
    ASSERT_EQ(SetText(time.Get(), 0, "235959.999999"), S_OK);
    double seconds = 0;
    // The time is read as one decimal number, digit by digit, despite the name of the variable. As
    // seconds since midnight it would be 86399.999999.
    EXPECT_EQ(time->GetDouble(0, &seconds), S_OK);
    EXPECT_DOUBLE_EQ(seconds, 235959.999999);
}

TEST(ElementValues, ResizeRemoveAtAndClear)
{
    auto element = Make(kAnyTag, "SL");
    for (int i = 0; i < 3; ++i)
        element->SetInt64(static_cast<UINT>(i), i + 1);
    // Later values move down: 1, 2, 3 becomes 1, 3.
    EXPECT_EQ(element->RemoveAt(1), S_OK);
    ASSERT_EQ(element->GetCount(), 2u);
    EXPECT_EQ(Text(element.Get(), 0), "1");
    EXPECT_EQ(Text(element.Get(), 1), "3");
    ClearError();
    // An index past the end is not an error. S_FALSE still passes a SUCCEEDED test, so a caller
    // who needs to know whether something was removed must compare with S_OK.
    EXPECT_EQ(element->RemoveAt(5), S_FALSE);
    EXPECT_EQ(LastError().code, 0);  // nothing recorded
    // Growing keeps the two present values and appends zeros. Shrinking, further down, drops
    // values from the end.
    EXPECT_EQ(element->Resize(5), S_OK);
    EXPECT_EQ(Text(element.Get(), 1), "3");
    EXPECT_EQ(Text(element.Get(), 4), "0");
    EXPECT_EQ(element->Resize(1), S_OK);
    EXPECT_EQ(Text(element.Get(), 0), "1");
    EXPECT_EQ(element->RemoveAt(0), S_OK);
    EXPECT_EQ(element->GetCount(), 0u);
    element->SetInt64(1, 9);
    EXPECT_EQ(element->Clear(), S_OK);
    EXPECT_EQ(element->GetCount(), 0u);
    // Clearing removes the values but not the value type, so the element can be filled again with
    // the same kind.
    EXPECT_EQ(element->GetValueKind(), ValueKind::Signed);
}

TEST(ElementValues, ByteBlocksByVr)
{
    auto words = Make(kAnyTag, "OW");
    // Resize counts values while GetBytes reports bytes: three 16-bit words are 6 bytes, and two
    // 32-bit ones below are 8.
    words->Resize(3);
    const uint8_t* data = nullptr;
    UINT length = 0;
    EXPECT_EQ(words->GetBytes(&data, &length), S_OK);
    EXPECT_EQ(length, 6u);
    auto longs = Make(kAnyTag, "OL");
    longs->Resize(2);
    EXPECT_EQ(longs->GetBytes(&data, &length), S_OK);
    EXPECT_EQ(length, 8u);

    // Little-endian words; a trailing odd byte is dropped.
    const uint8_t bytes[] = {0x34, 0x12, 0xCD, 0xAB, 0xEE};
    // The block replaces the three words set before and does not append to them. 34 12 becomes
    // 0x1234 and CD AB becomes 0xABCD; the fifth byte cannot fill a word.
    ASSERT_EQ(words->SetBytes(bytes, 5), S_OK);
    ASSERT_EQ(words->GetCount(), 2u);
    uint64_t first = 0;
    words->GetUInt64(0, &first);
    EXPECT_EQ(first, 0x1234u);
    ASSERT_EQ(words->GetBytes(&data, &length), S_OK);
    ASSERT_EQ(length, 4u);
    // The bytes handed out are in the same little-endian order as those passed in, so a block
    // survives the round trip unchanged.
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);

    auto floats = Make(kAnyTag, "OF");
    const float samples[] = {1.5f, -2.25f};
    ASSERT_EQ(floats->SetBytes(samples, sizeof samples), S_OK);
    double second = 0;
    floats->GetDouble(1, &second);
    EXPECT_EQ(second, -2.25);
    auto doubles = Make(kAnyTag, "OD");
    // The same 8 bytes that made two floats make one double. The count follows from the size of
    // the stored type, and the numeric result has no meaning here.
    ASSERT_EQ(doubles->SetBytes(samples, sizeof samples), S_OK);
    EXPECT_EQ(doubles->GetCount(), 1u);
    auto octets = Make(kAnyTag, "OB");
    ASSERT_EQ(octets->SetBytes(bytes, 5), S_OK);
    EXPECT_EQ(octets->GetCount(), 5u);
    auto verylong = Make(kAnyTag, "OV");
    // Five bytes do not fill one 64-bit value, so the call succeeds and leaves no values. GetBytes
    // then reports a null pointer with length 0, also as a success.
    ASSERT_EQ(verylong->SetBytes(bytes, 5), S_OK);
    EXPECT_EQ(verylong->GetCount(), 0u);
    EXPECT_EQ(verylong->GetBytes(&data, &length), S_OK);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(ElementValues, ByteBlocksRefusedOutsideTheirVrs)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes);
    // An arbitrary marker that shows whether a refused GetBytes touches its length output.
    UINT length = 77;
    // Being stored as plain numbers is not enough. UN holds uint8 like OB, and AT reports the kind
    // Bytes like OW, yet both are refused, so neither the value type nor the kind tells whether
    // byte access is allowed.
    for (const char* vr : {"UN", "AT", "US", "FL", "LO"}) {
        auto element = Make(kAnyTag, vr);
        // One value is present, so the refusal cannot be put down to an empty element.
        element->Resize(1);
        ClearError();
        EXPECT_EQ(element->GetBytes(&data, &length), E_FAIL) << vr;
        EXPECT_TRUE(TypeMismatchRecorded()) << vr;
        EXPECT_EQ(element->SetBytes(bytes, 4), E_FAIL) << vr;
        EXPECT_EQ(length, 77u);
    }
    // Pixel data under OB holds fragments, not numbers.
    auto pixels = Make(0x7FE00010, "OB");
    pixels->SetFragment(0, bytes, 4);
    ClearError();
    EXPECT_EQ(pixels->GetBytes(&data, &length), E_FAIL);
    // OB is a VR that permits byte blocks, so here the stored form is what refuses. That is why
    // the message differs from the type mismatch recorded in the loop.
    EXPECT_EQ(LastError().message, "Bad value access");
    EXPECT_EQ(pixels->SetBytes(bytes, 4), E_FAIL);
    // The refused SetBytes has not cleared the fragment that was there.
    EXPECT_EQ(pixels->GetCount(), 1u);
    auto words = Make(kAnyTag, "OW");
    EXPECT_EQ(words->GetBytes(nullptr, &length), E_INVALIDARG);
    EXPECT_EQ(words->SetBytes(nullptr, 4), E_INVALIDARG);
}

TEST(ElementValues, EmptyByteBlockEmptiesTheElement)
{
    auto words = Make(kAnyTag, "OW");
    words->Resize(4);
    const uint8_t one = 1;
    // One byte is half a word and is dropped, which leaves zero values. The call still replaces
    // the old content, so the four words are gone and the result is S_OK.
    EXPECT_EQ(words->SetBytes(&one, 1), S_OK);
    EXPECT_EQ(words->GetCount(), 0u);
}

TEST(ElementValues, AttributeTagsAreNumbers)
{
    auto pointer = Make(0x00209165, "AT");
    EXPECT_EQ(pointer->GetValueKind(), ValueKind::Bytes);
    // A tag is stored as one 32-bit number with the group in the high half. AT refuses byte
    // blocks, so the numeric getters and setters are the way to its values.
    ASSERT_EQ(pointer->SetUInt64(0, 0x00280010), S_OK);
    ASSERT_EQ(pointer->SetUInt64(1, 0x7FE00010), S_OK);
    uint64_t tag = 0;
    EXPECT_EQ(pointer->GetUInt64(1, &tag), S_OK);
    EXPECT_EQ(tag, 0x7FE00010u);
}

TEST(ElementValues, Fragments)
{
    auto pixels = Make(0x7FE00010, "OB");
    const uint8_t bytes[] = {9, 8, 7, 6};
    // Grows the element to three fragments. The two before it are empty, and reading one succeeds
    // with a null pointer and length 0.
    ASSERT_EQ(pixels->SetFragment(2, bytes, 4), S_OK);
    ASSERT_EQ(pixels->GetCount(), 3u);
    const uint8_t* data = nullptr;
    // Starts at something other than 0, so the length expected for the empty fragment must have
    // been written by the call.
    UINT length = 5;
    EXPECT_EQ(pixels->GetFragment(0, &data, &length), S_OK);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(pixels->GetFragment(2, &data, &length), S_OK);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::memcmp(data, bytes, 4), 0);
    EXPECT_EQ(pixels->GetFragment(3, &data, &length), E_BOUNDS);
    EXPECT_EQ(pixels->GetFragment(0, nullptr, &length), E_INVALIDARG);
    // A null pointer is refused even with length 0. To store an empty fragment, pass a valid
    // pointer and a zero length, as the next call does.
    EXPECT_EQ(pixels->SetFragment(0, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(pixels->SetFragment(0, bytes, 0), S_OK);

    auto other = Make(0x00091010, "OB");
    ClearError();
    // Outside the pixel data tags OB holds numbers. Setting a fragment gives E_NOINTERFACE before
    // any growth, while reading one gives E_FAIL with a type mismatch, so the two directions
    // report different codes.
    EXPECT_EQ(other->SetFragment(0, bytes, 4), E_NOINTERFACE);
    EXPECT_EQ(LastError().code, E_NOINTERFACE);
    EXPECT_EQ(other->GetCount(), 0u);
    EXPECT_EQ(other->GetFragment(0, &data, &length), E_FAIL);
    EXPECT_TRUE(TypeMismatchRecorded());
}

TEST(ElementValues, FragmentsCompareIgnoringOnePadByte)
{
    // The last byte is zero, so the first seven bytes and all eight differ by one pad byte alone.
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 0};
    auto a = Make(0x7FE00010, "OB");
    auto b = Make(0x7FE00010, "OB");
    a->SetFragment(0, bytes, 7);
    b->SetFragment(0, bytes, 8);
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 0);
    a->SetFragment(0, bytes, 6);
    // Six bytes against eight is more than one byte of padding, so the fragments differ. The
    // result 1 means unequal here and says nothing about order.
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 1);
    const uint8_t changed[] = {1, 2, 3, 4, 5, 9, 7, 0};
    // Equal lengths with one byte changed in the middle, so the tolerance for padding cannot hide
    // a difference in the data itself.
    a->SetFragment(0, changed, 8);
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 1);
}

TEST(ElementValues, ItemsAreSharedNotCopied)
{
    auto sequence = Make(0x00081115, "SQ");
    auto item = Vu::Dicom::Dataset::Create();
    // Setting index 1 of an empty sequence also creates slot 0, which holds no dataset. GetItem on
    // that slot returns S_OK with a null pointer, so a caller must test the pointer as well as the
    // result.
    ASSERT_EQ(sequence->SetItem(1, item.Get()), S_OK);
    ASSERT_EQ(sequence->GetCount(), 2u);
    Ko::Handle<Ko::Dicom::IDataset> read;
    ASSERT_EQ(sequence->GetItem(0, read.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(read.Get(), nullptr);  // the slot made by growing is empty
    ASSERT_EQ(sequence->GetItem(1, read.ReleaseAndGetAddressOf()), S_OK);
    // The very same object comes back. A change made through the returned dataset is therefore a
    // change to the one that was stored.
    EXPECT_EQ(read.Get(), static_cast<Ko::Dicom::IDataset*>(item.Get()));
    EXPECT_EQ(sequence->GetItem(2, read.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_EQ(sequence->GetItem(0, nullptr), E_INVALIDARG);
    // Null is refused, so SetItem cannot be used to empty a slot.
    EXPECT_EQ(sequence->SetItem(0, nullptr), E_INVALIDARG);

    auto text = Make(0x00100010, "PN");
    ClearError();
    EXPECT_EQ(text->GetItem(0, read.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_TRUE(TypeMismatchRecorded());
    EXPECT_EQ(text->SetItem(0, item.Get()), E_FAIL);
    // Unlike a number set on a sequence, an item set on a text element is refused before the
    // element grows.
    EXPECT_EQ(text->GetCount(), 0u);
}

TEST(ElementValues, ItemOfAnotherImplementationIsRefused)
{
    auto sequence = Make(0x00081115, "SQ");
    // An element answers QueryInterface like any object, but is no dataset.
    auto stranger = Make(0x00100010, "PN");
    ClearError();
    // The cast passes an element where a dataset is declared. This works only as long as SetItem
    // asks the object for its identity through QueryInterface first; a dataset method called on it
    // would go through the wrong function table.
    EXPECT_EQ(sequence->SetItem(0, reinterpret_cast<Ko::Dicom::IDataset*>(static_cast<Ko::Dicom::IElement*>(
                                       stranger.Get()))),
              E_NOINTERFACE);
    EXPECT_EQ(LastError().code, E_NOINTERFACE);
}

TEST(ElementValues, FloatingPointEqualityIsNumeric)
{
    auto a = Make(kAnyTag, "FD");
    auto b = Make(kAnyTag, "FD");
    a->SetDouble(0, 0.0);
    // The two zeros differ in their sign bit, so a comparison of raw bytes would call them
    // unequal.
    b->SetDouble(0, -0.0);
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 0);
    a->SetDouble(0, std::nan(""));
    b->SetDouble(0, std::nan(""));
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(b)), 1);
    EXPECT_EQ(a->CompareTo(dicom_test::Unknown(a)), 1);  // NaN equals nothing, itself included

    // The same numbers under another value type are different.
    auto words = Make(kAnyTag, "OW");
    auto longs = Make(kAnyTag, "OL");
    words->SetInt64(0, 1);
    longs->SetInt64(0, 1);
    // Both hold the number 1, one as 16 bits and the other as 32. Equality of values requires the
    // same value type first.
    EXPECT_FALSE(words->Value().equals(longs->Value()));
    auto octets = Make(kAnyTag, "OB");
    auto unknown = Make(kAnyTag, "UN");
    octets->SetInt64(0, 1);
    unknown->SetInt64(0, 1);
    // OB and UN share the uint8 type, so their values are equal. CompareTo works on the whole
    // element and takes the VR into account as well.
    EXPECT_TRUE(octets->Value().equals(unknown->Value()));
    EXPECT_EQ(octets->CompareTo(dicom_test::Unknown(unknown)), 1);  // the VR differs
}

TEST(ElementValues, CloneCopiesDeeply)
{
    auto sequence = Make(0x00081115, "SQ");
    auto item = Vu::Dicom::Dataset::Create();
    auto uid = Make(0x00081155, "UI");
    SetText(uid.Get(), 0, "1.2.3");
    // Builds three levels, a sequence holding a dataset holding a UID, so that a copy stopping at
    // the first or second level would be caught.
    item->Put(uid);
    sequence->SetItem(0, item.Get());

    Ko::Handle<Ko::Dicom::IElement> copy;
    ASSERT_EQ(sequence->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
    // Items are compared by content: the clone holds other objects and still counts as equal.
    EXPECT_EQ(sequence->CompareTo(dicom_test::Unknown(copy)), 0);
    Ko::Handle<Ko::Dicom::IDataset> copiedItem;
    ASSERT_EQ(copy->GetItem(0, copiedItem.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(copiedItem.Get(), static_cast<Ko::Dicom::IDataset*>(item.Get()));
    Ko::Handle<Ko::Dicom::IElement> copiedUid;
    ASSERT_EQ(copiedItem->Find(0x00081155, copiedUid.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(copiedUid.Get(), static_cast<Ko::Dicom::IElement*>(uid.Get()));
    // Writing to the copied UID must leave the original alone. A copy that shared its nested
    // elements would change both, and the comparison below would still give 0.
    SetText(copiedUid.Get(), 0, "9.9");
    EXPECT_EQ(Text(uid.Get()), "1.2.3");
    EXPECT_EQ(sequence->CompareTo(dicom_test::Unknown(copy)), 1);

    // The typed Clone answers E_NOINTERFACE for a null output, while the ICloneable one further
    // down answers E_INVALIDARG.
    EXPECT_EQ(sequence->Clone(nullptr), E_NOINTERFACE);
    Ko::Cloneable cloneable;
    ASSERT_EQ(sequence->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf())),
              S_OK);
    Ko::Handle<Ko::Dicom::IElement> viaCloneable;
    // Goes through the generic interface, where the caller names the wanted interface by its
    // identifier. The tag confirms that a copy of the same element comes back.
    EXPECT_EQ(cloneable.Clone(Ko::Dicom::IElement::IID, reinterpret_cast<void**>(viaCloneable.ReleaseAndGetAddressOf())),
              S_OK);
    EXPECT_EQ(viaCloneable->GetTag(), 0x00081115u);
    EXPECT_EQ(cloneable->Clone(Ko::Dicom::IElement::IID, nullptr), E_INVALIDARG);
}

TEST(ElementValues, EmptyItemSlotCannotBeCopied)
{
    auto sequence = Make(0x00081115, "SQ");
    // Leaves one slot without a dataset, the same state that growing through SetItem leaves in the
    // skipped slots.
    sequence->Resize(1);
    Ko::Handle<Ko::Dicom::IElement> copy;
    ClearError();
    // A deep copy needs a dataset to clone in each slot, so one empty slot makes the whole call
    // fail. The output stays null and no half-made copy is handed out.
    EXPECT_EQ(sequence->Clone(copy.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(copy.Get(), nullptr);
    EXPECT_EQ(LastError().message, "Bad value access");
    // Comparing empty slots answers without failing.
    auto other = Make(0x00081115, "SQ");
    other->Resize(1);
    EXPECT_EQ(sequence->CompareTo(dicom_test::Unknown(other)), 0);
    // The handle returned by Create is a temporary that ends with this statement. The slot must
    // hold a reference of its own for the comparison that follows.
    other->SetItem(0, Vu::Dicom::Dataset::Create().Get());
    EXPECT_EQ(sequence->CompareTo(dicom_test::Unknown(other)), 1);
}

TEST(ElementValues, InterfaceIdentifiers)
{
    auto element = Make(kRows, "US");
    void* found = nullptr;
    // The class identifier lets code find out whether an interface pointer belongs to this
    // implementation.
    ASSERT_EQ(element->QueryInterface(Vu::Dicom::Element::ClassId, &found), S_OK);
    EXPECT_EQ(found, static_cast<Ko::Dicom::IElement*>(element.Get()));
    // A successful QueryInterface adds a reference that the raw pointer does not give back by
    // itself, so it is released by hand here and in the loop.
    element->Release();
    for (const GUID& iid : {Ko::Dicom::IElement::IID, IUnknown::IID, Ko::ICloneable::IID, Ko::IComparable::IID}) {
        ASSERT_EQ(element->QueryInterface(iid, &found), S_OK);
        // Each COM interface starts with the IUnknown methods, so Release can be called without
        // knowing which interface was returned.
        static_cast<IUnknown*>(found)->Release();
    }
    EXPECT_EQ(element->QueryInterface(Ko::Dicom::IDataset::IID, &found), E_NOINTERFACE);
    // Asking for the dataset's class identifier fails too, so an element cannot be mistaken for a
    // dataset by either route.
    EXPECT_EQ(element->QueryInterface(Vu::Dicom::Dataset::ClassId, &found), E_NOINTERFACE);
    EXPECT_EQ(element->QueryInterface(Ko::Dicom::IElement::IID, nullptr), E_INVALIDARG);
    ASSERT_EQ(element->QueryInterface(Ko::ObjectIdentityId, &found), S_OK);
    // Compared as a plain address: the identity query yields the object itself, not one of its
    // interface pointers.
    EXPECT_EQ(found, static_cast<void*>(element.Get()));
}

// An array of values against a vector doing the same: every way in and out of
// holding one value, several and none (the one value and the several share
// their room), with texts too long to be kept inside a string, and copies and
// moves taken between the steps.
TEST(ElementValues, ValueArraysHoldWhatAVectorWouldThroughEveryChange)
{
    using Array = ko::dicom::value_array<std::string>;
    // The size is asserted before the values are read, since indexing would otherwise run past the
    // shorter side. A failed assertion leaves this lambda but not the test, so the step number in
    // the message helps to find the first difference.
    const auto expectSame = [](const Array& array, const std::vector<std::string>& model, int step) {
        ASSERT_EQ(array.size(), model.size()) << "step " << step;
        for (size_t i = 0; i < model.size(); ++i)
            EXPECT_EQ(array[i], model[i]) << "step " << step << " value " << i;
    };
    Array array;
    std::vector<std::string> model;
    // A fixed seed makes each run take the same steps, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&](uint32_t below) {
        // Unsigned arithmetic wraps by definition, which the generator relies on. The upper bits
        // are used because the low bits of such a generator repeat after few steps. The bound must
        // not be zero, so the callers that pass a size check for an empty model first.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    for (int step = 0; step < 4000; ++step) {
        // Long enough to be allocated on the heap in the usual string implementations, so a value
        // lost or destroyed twice can show under a memory checker. The step number makes the text
        // different each time.
        const std::string text = "a value long enough to be kept outside the string " + std::to_string(step);
        switch (next(9)) {
        case 0:
        case 1:
            array.push_back(text);
            model.push_back(text);
            break;
        case 2: {
            // The count runs from 0 to 3. With 0 the vector's data pointer may be null, and append
            // must accept that and change nothing.
            const size_t count = next(4);
            const std::vector<std::string> values(count, text);
            array.append(values.data(), values.size());
            model.insert(model.end(), values.begin(), values.end());
            break;
        }
        case 3: {
            // Sizes 0 to 3 go back and forth between none, one and several values. Growing adds
            // empty strings and shrinking drops from the end, as in the vector.
            const size_t count = next(4);
            array.resize(count);
            model.resize(count);
            break;
        }
        case 4:
            if (!model.empty()) {
                const size_t at = next(static_cast<uint32_t>(model.size()));
                array.erase(at);
                model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
            }
            break;
        case 5:
            // Clears in one of three draws, so the array often keeps several values for the other
            // steps to work on.
            if (next(3) == 0) {
                array.clear();
                model.clear();
            }
            break;
        case 6: {
            const Array copy(array);
            expectSame(copy, model, step);
            Array assigned;
            // The target already holds two values, so the assignment has to let go of its own
            // strings before taking over the copies. That the source is unharmed is checked after
            // the switch.
            assigned.push_back(text);
            assigned.push_back(text);
            assigned = copy;
            expectSame(assigned, model, step);
            break;
        }
        case 7: {
            Array moved(std::move(array));
            // A moved-from array must be empty, not just valid. Otherwise both objects could claim
            // the same storage.
            EXPECT_TRUE(array.empty());
            expectSame(moved, model, step);
            // Moves the content back, so the array matches the model again for the next step. This
            // also covers assigning to an array that has just been emptied.
            array = std::move(moved);
            EXPECT_TRUE(moved.empty());
            break;
        }
        default:
            if (!model.empty()) {
                // Overwrites the first value in place through the index operator, whether it is
                // the only one or one of several.
                array[0] = text;
                model[0] = text;
            }
            break;
        }
        // Runs after each step, also when nothing was done because the model was empty, so a
        // difference is reported at the step that caused it.
        expectSame(array, model, step);
        EXPECT_EQ(array.span().size(), model.size());
    }
}

}  // namespace element_values_tests
