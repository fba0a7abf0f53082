// The conversion matrix of Ko_ConvertVariant and the order of Ko_CompareVariant.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "kocore/object.h"
#include "variant_test_support.h"

namespace variant_conversion_tests {

using kotest::StringVariant;
using kotest::Text;

// Fills all 64 bits of the value, whatever the type. A narrow negative is given by its own bits,
// so Int8 -1 is 0xFF with zeros above it, and a conversion must read only the member that the type
// names. For String and Blob the tables pass only 0, not a made-up pointer.
Ko::Variant Raw(UINT type, uint64_t bits)
{
    Ko::Variant v;
    v.type = type;
    v.value.uint64 = bits;
    return v;
}

Ko::Variant F64(double value)
{
    Ko::Variant v;
    Ko_InitVariantFromFloat64(&v, value);
    return v;
}

Ko::Variant F32(float value)
{
    Ko::Variant v;
    Ko_InitVariantFromFloat32(&v, value);
    return v;
}

// The value bits of an integer variant, sign-extended for the signed types.
int64_t IntegerOf(const Ko::Variant& v)
{
    switch (v.type) {
    case Ko::VariantTypeBool:
        return v.value.boolean;
    case Ko::VariantTypeInt8:
        return v.value.int8;
    case Ko::VariantTypeUInt8:
        return v.value.uint8;
    case Ko::VariantTypeInt16:
        return v.value.int16;
    case Ko::VariantTypeUInt16:
        return v.value.uint16;
    case Ko::VariantTypeInt32:
        return v.value.int32;
    case Ko::VariantTypeUInt32:
        return v.value.uint32;
    // Int64 and UInt64 both end here, so a UInt64 of all ones reads as -1 and one signed column
    // can hold the expected values of every target.
    default:
        return v.value.int64;
    }
}

struct IntegerCase {
    const char* what;
    // A function, not a value, so each variant is made when its row runs and is gone at the end of
    // that row.
    Ko::Variant (*source)();
    UINT target;
    // 0 is S_OK and 1 is S_FALSE. The code does not simply say whether this one value changed:
    // UInt32 5 to Int32 gives 1 although 5 survives, and Float64 -3.9 to Int32 gives 0 although
    // the fraction goes.
    HRESULT result;
    // Bit pattern as a signed number: for UInt64 targets -1 stands for all ones.
    int64_t value;
};

// Integers keep their low bits: UInt8 200 becomes 200 - 256 = -56, Int32 70000 becomes 70000 -
// 65536 = 4464, UInt64 300 becomes 300 - 256 = 44. Floating values lose the fraction toward zero,
// so -0.5 gives 0 and 127.5 gives 127. Strings are read as a leading number after blanks, and the
// text behind it is ignored. String -129 to Int8 keeps the low byte of -129, 0x7F, which is 127,
// while text too large for Int32 stops at 2147483647.
const IntegerCase kIntegerCases[] = {
    {"UInt8 200 to Int8", [] { return Raw(Ko::VariantTypeUInt8, 200); }, Ko::VariantTypeInt8, 1, -56},
    {"Int16 -1 to UInt16", [] { return Raw(Ko::VariantTypeInt16, 0xFFFF); }, Ko::VariantTypeUInt16, 1, 65535},
    {"UInt32 5 to Int32 is always lossy", [] { return Raw(Ko::VariantTypeUInt32, 5); }, Ko::VariantTypeInt32, 1, 5},
    {"UInt32 5 to UInt8", [] { return Raw(Ko::VariantTypeUInt32, 5); }, Ko::VariantTypeUInt8, 0, 5},
    {"UInt32 to Int64", [] { return Raw(Ko::VariantTypeUInt32, 0xFFFFFFFF); }, Ko::VariantTypeInt64, 0, 0xFFFFFFFF},
    {"Int8 -1 to UInt64", [] { return Raw(Ko::VariantTypeInt8, 0xFF); }, Ko::VariantTypeUInt64, 1, -1},
    {"Int8 -1 to Int64", [] { return Raw(Ko::VariantTypeInt8, 0xFF); }, Ko::VariantTypeInt64, 0, -1},
    {"Int32 70000 to Int16", [] { return Raw(Ko::VariantTypeInt32, 70000); }, Ko::VariantTypeInt16, 1, 4464},
    {"Int64 2^32 to UInt32", [] { return Raw(Ko::VariantTypeInt64, 1ull << 32); }, Ko::VariantTypeUInt32, 1, 0},
    {"UInt64 all ones to Int64 keeps the bits", [] { return Raw(Ko::VariantTypeUInt64, ~0ull); }, Ko::VariantTypeInt64,
     0, -1},
    {"UInt64 all ones to Int8 reads signed", [] { return Raw(Ko::VariantTypeUInt64, ~0ull); }, Ko::VariantTypeInt8, 0,
     -1},
    {"UInt64 300 to UInt8", [] { return Raw(Ko::VariantTypeUInt64, 300); }, Ko::VariantTypeUInt8, 1, 44},
    {"Bool 5 to Int32", [] { return Raw(Ko::VariantTypeBool, 5); }, Ko::VariantTypeInt32, 1, 1},
    {"Float64 -0.5 to UInt8", [] { return F64(-0.5); }, Ko::VariantTypeUInt8, 1, 0},
    {"Float64 255.0 to UInt8", [] { return F64(255.0); }, Ko::VariantTypeUInt8, 0, 255},
    {"Float64 127.5 to Int8", [] { return F64(127.5); }, Ko::VariantTypeInt8, 1, 127},
    {"Float64 -3.9 to Int32", [] { return F64(-3.9); }, Ko::VariantTypeInt32, 0, -3},
    {"Float32 NaN to Int16", [] { return F32(std::numeric_limits<float>::quiet_NaN()); }, Ko::VariantTypeInt16, 1, 0},
    {"Float64 2^63 to Int64", [] { return F64(9223372036854775808.0); }, Ko::VariantTypeInt64, 1,
     std::numeric_limits<int64_t>::min()},
    {"Float64 2^64 to UInt64", [] { return F64(18446744073709551616.0); }, Ko::VariantTypeUInt64, 1, 0},
    {"Float64 1e300 to Int32", [] { return F64(1e300); }, Ko::VariantTypeInt32, 1, 0},
    {"String 300 to UInt8", [] { return StringVariant("300"); }, Ko::VariantTypeUInt8, 1, 44},
    {"String blank 42abc to Int32", [] { return StringVariant(" 42abc"); }, Ko::VariantTypeInt32, 0, 42},
    {"String -129 to Int8", [] { return StringVariant("-129"); }, Ko::VariantTypeInt8, 1, 127},
    {"String saturates Int32", [] { return StringVariant("99999999999"); }, Ko::VariantTypeInt32, 0, 2147483647},
    {"String -1 to UInt32", [] { return StringVariant("-1"); }, Ko::VariantTypeUInt32, 0, 0xFFFFFFFF},
    {"String overflow to UInt64", [] { return StringVariant("99999999999999999999999"); }, Ko::VariantTypeUInt64, 0,
     -1},
    {"String -9223372036854775808 to Int64", [] { return StringVariant("-9223372036854775808"); },
     Ko::VariantTypeInt64, 0, std::numeric_limits<int64_t>::min()},
    {"String without digits", [] { return StringVariant("abc"); }, Ko::VariantTypeInt16, 0, 0},
    {"Null string", [] { return Raw(Ko::VariantTypeString, 0); }, Ko::VariantTypeInt32, 0, 0},
    {"DateTime to Int64 keeps the bits", [] { return Raw(Ko::VariantTypeDateTime, 0x4000000000000123ull); },
     Ko::VariantTypeInt64, 0, 0x4000000000000123ll},
    {"Int32 7 to Bool", [] { return Raw(Ko::VariantTypeInt32, 7); }, Ko::VariantTypeBool, 0, 1},
    {"UInt64 high half to Bool", [] { return Raw(Ko::VariantTypeUInt64, 1ull << 40); }, Ko::VariantTypeBool, 0, 1},
    {"Float64 NaN to Bool is true", [] { return F64(std::nan("")); }, Ko::VariantTypeBool, 0, 1},
    {"Float64 0.0 to Bool", [] { return F64(0.0); }, Ko::VariantTypeBool, 0, 0},
};

TEST(VariantConversion, IntegerAndBoolTargets)
{
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(c.what);
        const Ko::Variant source = c.source();
        Ko::Variant converted;
        ASSERT_EQ(Ko_ConvertVariant(&converted, &source, c.target), c.result);
        EXPECT_EQ(converted.type, c.target);
        // The casts let an expected -1 stand for the largest value of an unsigned target, for
        // UInt8 255. The whole expression has type int64_t, so a signed target keeps its negative
        // value.
        EXPECT_EQ(IntegerOf(converted), c.target == Ko::VariantTypeUInt32 ? static_cast<uint32_t>(c.value)
                                         : c.target == Ko::VariantTypeUInt16 ? static_cast<uint16_t>(c.value)
                                         : c.target == Ko::VariantTypeUInt8  ? static_cast<uint8_t>(c.value)
                                                                              : c.value);
    }
}

struct FloatCase {
    const char* what;
    Ko::Variant (*source)();
    UINT target;
    HRESULT result;
    double value;
};

// 2^53 + 1 is 9007199254740993, which no double can hold, so it rounds to 9007199254740992 and is
// reported as 1. Float32 has 24 significant bits: each Int16 fits, but an Int32 may not, so Int32
// to Float32 gives 1 even for 3, and Float64 to Float32 gives 1 even for 0.5. 0xFFFB as Int16 is
// 65531 - 65536 = -5. In " -2.5e3x" the blank is skipped and reading stops at the x.
const FloatCase kFloatCases[] = {
    {"Int64 2^53+1 to Float64", [] { return Raw(Ko::VariantTypeInt64, (1ull << 53) + 1); }, Ko::VariantTypeFloat64, 1,
     9007199254740992.0},
    {"UInt32 to Float64 is exact", [] { return Raw(Ko::VariantTypeUInt32, 4000000000u); }, Ko::VariantTypeFloat64, 0,
     4000000000.0},
    {"Int16 to Float32 is exact", [] { return Raw(Ko::VariantTypeInt16, 0xFFFB); }, Ko::VariantTypeFloat32, 0, -5.0},
    {"Int32 to Float32 is reported lossy", [] { return Raw(Ko::VariantTypeInt32, 3); }, Ko::VariantTypeFloat32, 1, 3.0},
    {"Float64 to Float32", [] { return F64(0.5); }, Ko::VariantTypeFloat32, 1, 0.5},
    {"Float32 to Float64", [] { return F32(0.25f); }, Ko::VariantTypeFloat64, 0, 0.25},
    {"Bool to Float64", [] { return Raw(Ko::VariantTypeBool, 9); }, Ko::VariantTypeFloat64, 1, 1.0},
    {"Empty String to Float64", [] { return StringVariant(""); }, Ko::VariantTypeFloat64, 0, 0.0},
    {"String to Float64", [] { return StringVariant(" -2.5e3x"); }, Ko::VariantTypeFloat64, 0, -2500.0},
    {"String to Float32", [] { return StringVariant("1.5"); }, Ko::VariantTypeFloat32, 0, 1.5},
};

TEST(VariantConversion, FloatTargets)
{
    for (const FloatCase& c : kFloatCases) {
        SCOPED_TRACE(c.what);
        const Ko::Variant source = c.source();
        Ko::Variant converted;
        ASSERT_EQ(Ko_ConvertVariant(&converted, &source, c.target), c.result);
        ASSERT_EQ(converted.type, c.target);
        const double value = c.target == Ko::VariantTypeFloat32 ? converted.value.float32 : converted.value.float64;
        EXPECT_EQ(value, c.value);
    }
}

struct TextCase {
    const char* what;
    Ko::Variant (*source)();
    const char* text;
};

// Int32 -7 goes in as 0xFFFFFFF9 with zeros above, so the sign must come from the 32-bit member.
// Float64 0.1 must print as 0.1, without the further digits of the double nearest to it.
const TextCase kTextCases[] = {
    {"Int32 -7", [] { return Raw(Ko::VariantTypeInt32, static_cast<uint32_t>(-7)); }, "-7"},
    {"Int8 -1", [] { return Raw(Ko::VariantTypeInt8, 0xFF); }, "-1"},
    {"UInt32", [] { return Raw(Ko::VariantTypeUInt32, 4000000000u); }, "4000000000"},
    {"Int64", [] { return Raw(Ko::VariantTypeInt64, static_cast<uint64_t>(-9000000000ll)); }, "-9000000000"},
    {"UInt64", [] { return Raw(Ko::VariantTypeUInt64, ~0ull); }, "18446744073709551615"},
    {"Float64 0.1", [] { return F64(0.1); }, "0.1"},
    {"Float32 widened", [] { return F32(0.5f); }, "0.5"},
    {"Float64 large", [] { return F64(1e20); }, "1e+20"},
};

TEST(VariantConversion, StringTarget)
{
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(c.what);
        const Ko::Variant source = c.source();
        Ko::Variant converted;
        ASSERT_EQ(Ko_ConvertVariant(&converted, &source, Ko::VariantTypeString), S_OK);
        ASSERT_EQ(converted.type, Ko::VariantTypeString);
        EXPECT_EQ(Text(converted.value.string), c.text);
    }
}

TEST(VariantConversion, DateTimeRoundTripsThroughText)
{
    Ko::DateTimeInfo info{2024, 3, 5, 0, 10, 15, 30, 500, 1, 0};
    Ko::DateTime when;
    ASSERT_EQ(Ko_MakeDateTime(&info, &when), S_OK);
    Ko::Variant source;
    Ko_InitVariantFromDateTime(&source, when);
    Ko::Variant text;
    ASSERT_EQ(Ko_ConvertVariant(&text, &source, Ko::VariantTypeString), S_OK);
    // The expected text is made by the formatter from the same time, so the test ties the
    // conversion to the ISO 8601 format without fixing the text. This raw string has no owning
    // holder and is freed by hand, after the comparison.
    KoString* expected = nullptr;
    ASSERT_EQ(Ko_FormatDateTime(when, Ko::DateTimeFormatIso8601, &expected), S_OK);
    EXPECT_EQ(Text(text.value.string), Text(expected));
    Ko_FreeString(expected);

    Ko::Variant back;
    ASSERT_EQ(Ko_ConvertVariant(&back, &text, Ko::VariantTypeDateTime), S_OK);
    // Compares all 64 bits, so whatever the time carries beside its ticks must survive the text
    // too.
    EXPECT_EQ(back.value.dateTime, when.value);
}

TEST(VariantConversion, UnreadableDateTimeTextFailsAndLeavesTheDestination)
{
    const Ko::Variant source = StringVariant("no date here");
    Ko::Variant destination = Raw(Ko::VariantTypeInt32, 0x1234);
    // Clears the error record first; the E_FAIL found below can then only come from this
    // conversion.
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(Ko_ConvertVariant(&destination, &source, Ko::VariantTypeDateTime), E_FAIL);
    EXPECT_EQ(kotest::RecordedCode(), E_FAIL);
    EXPECT_EQ(destination.type, Ko::VariantTypeInt32);
    EXPECT_EQ(destination.value.uint64, 0x1234u);
}

TEST(VariantConversion, Int64AndDateTimeKeepTheirBits)
{
    const Ko::Variant source = Raw(Ko::VariantTypeInt64, 0x123456789ull);
    Ko::Variant when;
    ASSERT_EQ(Ko_ConvertVariant(&when, &source, Ko::VariantTypeDateTime), S_OK);
    EXPECT_EQ(when.value.dateTime, 0x123456789ull);
    Ko::Variant unsignedTarget;
    // Of the two 64-bit integers only Int64 can take a DateTime, as a row of the integer table
    // shows; UInt64 is refused although it has the same width.
    EXPECT_EQ(Ko_ConvertVariant(&unsignedTarget, &when, Ko::VariantTypeUInt64), E_NOTIMPL);
}

TEST(VariantConversion, PairsWithoutConversionAreRefusedWithoutRecording)
{
    struct Pair {
        UINT from;
        UINT to;
    };
    // Related pairs may differ: String converts to Int32 but not to Bool, Int32 converts to String
    // but Bool does not, and DateTime converts to Int64 but not to Int32.
    const Pair refused[] = {
        {Ko::VariantTypeString, Ko::VariantTypeBool},   {Ko::VariantTypeBool, Ko::VariantTypeString},
        {Ko::VariantTypeEmpty, Ko::VariantTypeInt32},   {Ko::VariantTypeBlob, Ko::VariantTypeInt32},
        {Ko::VariantTypeHWND, Ko::VariantTypeString},   {Ko::VariantTypeInt32, Ko::VariantTypeBlob},
        {Ko::VariantTypeInt32, Ko::VariantTypeHWND},    {Ko::VariantTypeInt32, Ko::VariantTypeVector},
        {Ko::VariantTypeDateTime, Ko::VariantTypeInt32}, {Ko::VariantTypeInt32, Ko::VariantTypeProps},
        {Ko::VariantTypeInt32, Ko::VariantTypeUnknown}, {Ko::VariantTypeVector, Ko::VariantTypeString},
    };
    for (const Pair& p : refused) {
        SCOPED_TRACE(testing::Message() << p.from << " to " << p.to);
        Ko::Variant source;
        Ko_InitVariant(&source, p.from);
        Ko::Variant destination = Raw(Ko::VariantTypeUInt16, 77);
        Ko_SetError(S_OK, nullptr);
        EXPECT_EQ(Ko_ConvertVariant(&destination, &source, p.to), E_NOTIMPL);
        // Unlike unreadable date text, a refused pair returns its code and leaves the error record
        // alone.
        EXPECT_EQ(kotest::RecordedCode(), S_OK);
        EXPECT_EQ(destination.type, Ko::VariantTypeUInt16);
        EXPECT_EQ(destination.value.uint16, 77);
    }
}

TEST(VariantConversion, EmptyTargetEmptiesTheDestination)
{
    const Ko::Variant source = StringVariant("x");
    // The old value must go as well as the type: 5 left behind in the value bits would fail the
    // last check.
    Ko::Variant destination = Raw(Ko::VariantTypeInt32, 5);
    EXPECT_EQ(Ko_ConvertVariant(&destination, &source, Ko::VariantTypeEmpty), S_OK);
    EXPECT_EQ(destination.type, Ko::VariantTypeEmpty);
    EXPECT_EQ(destination.value.uint64, 0u);
}

TEST(VariantConversion, ObjectsBetweenUnknownAndProps)
{
    Ko::PropertySet set;
    ASSERT_FALSE(!set);
    Ko::Variant unknown;
    Ko_InitVariantFromUnknown(&unknown, set.Get());
    Ko::Variant props;
    ASSERT_EQ(Ko_ConvertVariant(&props, &unknown, Ko::VariantTypeProps), S_OK);
    EXPECT_EQ(props.value.props, set.Get());

    Ko::Variant back;
    ASSERT_EQ(Ko_ConvertVariant(&back, &props, Ko::VariantTypeUnknown), S_OK);
    // Equal IUnknown pointers are COM's test of identity, so this shows that the trip through
    // Props ends at the same object.
    EXPECT_EQ(back.value.unknown, static_cast<IUnknown*>(set.Get()));

    // A buffer is a real object that has no property set interface; the next case gives the same
    // code for no object at all.
    Ko::Buffer buffer;
    ASSERT_EQ(Ko_AllocBuffer(nullptr, 4, buffer.ReleaseAndGetAddressOf()), S_OK);
    Ko::Variant notASet;
    Ko_InitVariantFromUnknown(&notASet, buffer.Get());
    Ko::Variant refused;
    EXPECT_EQ(Ko_ConvertVariant(&refused, &notASet, Ko::VariantTypeProps), E_NOINTERFACE);

    Ko::Variant nullUnknown;
    Ko_InitVariantFromUnknown(&nullUnknown, nullptr);
    Ko_SetError(S_OK, nullptr);
    EXPECT_EQ(Ko_ConvertVariant(&refused, &nullUnknown, Ko::VariantTypeProps), E_NOINTERFACE);
    EXPECT_EQ(kotest::RecordedCode(), S_OK);
    EXPECT_EQ(refused.type, Ko::VariantTypeEmpty);
}

// An object ordering itself by CompareTo's answer.
class Comparable final : public Ko::Object<Comparable, Ko::IComparable> {
public:
    explicit Comparable(LONG answer) : m_answer(answer) {}
    LONG CompareTo(IUnknown*) override { return m_answer; }

private:
    LONG m_answer;
};

struct CompareCase {
    const char* what;
    Ko::Variant (*first)();
    Ko::Variant (*second)();
    int sign;
    // Result of bringing the second value to the first one's type; 0 when the types are already
    // equal. For UInt8 10 with Int32 300, 300 becomes 300 - 256 = 44 with S_FALSE, and 10 < 44
    // gives -1. Bool has no conversion to String, so that row gives E_NOTIMPL and -1.
    HRESULT conversion;
};

// Int32 minimum with 1 must not be ordered by subtraction, which would overflow, and UInt32
// 4000000000 must not be read as signed, where it would be negative. C3 is 195 and comes after a,
// which is 97; as a signed char it would come before. Two Empty records and two Blobs give -1
// whichever comes first, so -1 does not always mean smaller, and swapping such arguments does not
// turn the sign.
const CompareCase kCompareCases[] = {
    {"Int32 5 with String 5", [] { return Raw(Ko::VariantTypeInt32, 5); }, [] { return StringVariant("5"); }, 0, 0},
    {"String 5 with Int32 5", [] { return StringVariant("5"); }, [] { return Raw(Ko::VariantTypeInt32, 5); }, 0, 0},
    {"String a with Bool", [] { return StringVariant("a"); }, [] { return Raw(Ko::VariantTypeBool, 1); }, -1,
     E_NOTIMPL},
    {"UInt32 4000000000 with 1", [] { return Raw(Ko::VariantTypeUInt32, 4000000000u); },
     [] { return Raw(Ko::VariantTypeUInt32, 1); }, 1, 0},
    {"Int32 min with 1", [] { return Raw(Ko::VariantTypeInt32, 0x80000000u); },
     [] { return Raw(Ko::VariantTypeInt32, 1); }, -1, 0},
    {"UInt8 10 with Int32 300 converted lossily", [] { return Raw(Ko::VariantTypeUInt8, 10); },
     [] { return Raw(Ko::VariantTypeInt32, 300); }, -1, 1},
    {"Bool values", [] { return Raw(Ko::VariantTypeBool, 2); }, [] { return Raw(Ko::VariantTypeBool, 1); }, 1, 0},
    {"Float64 NaN", [] { return F64(std::nan("")); }, [] { return F64(1.0); }, -1, 0},
    {"Float64 equal", [] { return F64(2.0); }, [] { return F64(2.0); }, 0, 0},
    {"Two Empty records", [] { return Ko::Variant(); }, [] { return Ko::Variant(); }, -1, 0},
    {"Strings by bytes", [] { return StringVariant("abc"); }, [] { return StringVariant("abd"); }, -1, 0},
    {"Strings end at an inner NUL", [] { return StringVariant(std::string("ab\0x", 4)); },
     [] { return StringVariant(std::string("ab\0y", 4)); }, 0, 0},
    {"High bytes are unsigned", [] { return StringVariant("\xC3"); }, [] { return StringVariant("a"); }, 1, 0},
    {"Null string first", [] { return Raw(Ko::VariantTypeString, 0); }, [] { return StringVariant(""); }, -1, 0},
    {"DateTime invalid second", [] { return Raw(Ko::VariantTypeDateTime, 5); },
     [] { return Raw(Ko::VariantTypeDateTime, ~0ull); }, 1, 0},
    {"DateTime equal ticks, other kind", [] { return Raw(Ko::VariantTypeDateTime, 5); },
     [] { return Raw(Ko::VariantTypeDateTime, (1ull << 62) | 5); }, -1, 0},
    {"DateTime by ticks", [] { return Raw(Ko::VariantTypeDateTime, (1ull << 62) | 9); },
     [] { return Raw(Ko::VariantTypeDateTime, 5); }, 1, 0},
    {"Blobs have no order", [] { return Raw(Ko::VariantTypeBlob, 0); }, [] { return Raw(Ko::VariantTypeBlob, 0); },
     -1, 0},
};

int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(VariantCompare, OrderOfValues)
{
    for (const CompareCase& c : kCompareCases) {
        SCOPED_TRACE(c.what);
        const Ko::Variant first = c.first();
        const Ko::Variant second = c.second();
        // No row expects 12345, so a call that leaves the result unset is caught.
        HRESULT conversion = 12345;
        EXPECT_EQ(Sign(Ko_CompareVariantEx(&first, &second, &conversion)), c.sign);
        EXPECT_EQ(conversion, c.conversion);
        EXPECT_EQ(Sign(Ko_CompareVariant(&first, &second)), c.sign);
    }
}

TEST(VariantCompare, SameRecordAndMissingArguments)
{
    const Ko::Variant empty;
    // One record compared with itself is equal, while two separate Empty records give -1 in the
    // table: identity is settled before the values. A missing record comes before a present one.
    EXPECT_EQ(Ko_CompareVariant(&empty, &empty), 0);
    EXPECT_EQ(Ko_CompareVariant(nullptr, nullptr), 0);
    EXPECT_EQ(Ko_CompareVariant(nullptr, &empty), -1);
    EXPECT_EQ(Ko_CompareVariant(&empty, nullptr), 1);
}

TEST(VariantCompare, UnknownObjectsAskTheFirstForComparable)
{
    Ko::Handle<Ko::IComparable> says3;
    *says3.ReleaseAndGetAddressOf() = new Comparable(3);
    Ko::PropertySet plain;
    Ko::Variant first;
    Ko::Variant second;
    Ko_InitVariantFromUnknown(&first, says3.Get());
    Ko_InitVariantFromUnknown(&second, plain.Get());
    // Exactly 3, not just positive: CompareTo's answer comes back unchanged.
    EXPECT_EQ(Ko_CompareVariant(&first, &second), 3);
    // Swapped, the answer is -1 and not -3, because the Comparable is now second and is not asked.
    EXPECT_EQ(Ko_CompareVariant(&second, &first), -1);  // a set offers no comparison
    EXPECT_EQ(Ko_CompareVariant(&second, &second), 0);
    // A second record that holds the same object. The set has no comparison to offer, so 0 must
    // come from the equal pointers.
    Ko::Variant sameObject(second);
    EXPECT_EQ(Ko_CompareVariant(&second, &sameObject), 0);
}

}  // namespace variant_conversion_tests
