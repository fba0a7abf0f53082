// The conversion matrix between variant types. Result 0 is exact; 1 means the
// value is stored but did not fit the target (out of range, NaN, rounded).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "Ko/PropertySet.h"
#include "datetime_parse.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "variant_ops.h"

namespace Vu::Variants {
namespace {

using Int128 = __int128;

// Relies on the integer types being numbered without gaps from Int8 to UInt64.
bool IsInteger(UINT type) noexcept { return type >= Ko::VariantTypeInt8 && type <= Ko::VariantTypeUInt64; }
bool IsFloat(UINT type) noexcept { return type == Ko::VariantTypeFloat32 || type == Ko::VariantTypeFloat64; }
bool IsSigned(UINT type) noexcept { return type % 2 == 0; }  // Int8, Int16, Int32, Int64 are even

// Meant for integer types only; Int64 and UInt64 take the default branch.
int Bits(UINT type) noexcept
{
    switch (type) {
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
        return 8;
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
        return 16;
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32:
        return 32;
    default:
        return 64;
    }
}

// 128 bits hold both the Int64 minimum and the UInt64 maximum, so one signed comparison serves all
// source and target pairs. Int8 gives -128, UInt8 gives 0.
Int128 MinOf(UINT type) noexcept { return IsSigned(type) ? -(Int128{1} << (Bits(type) - 1)) : 0; }
Int128 MaxOf(UINT type) noexcept
{
    return IsSigned(type) ? (Int128{1} << (Bits(type) - 1)) - 1 : (Int128{1} << Bits(type)) - 1;
}

// An integer source widened without loss (signed types sign-extended).
Int128 IntegerValue(const Ko::Variant& v) noexcept
{
    // The default branch reads the UInt64 member, so callers check IsInteger first.
    switch (v.type) {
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
    case Ko::VariantTypeInt64:
        return v.value.int64;
    default:
        return v.value.uint64;
    }
}

double FloatValue(const Ko::Variant& v) noexcept
{
    return v.type == Ko::VariantTypeFloat32 ? static_cast<double>(v.value.float32) : v.value.float64;
}

// Stores the low bits of a two's-complement value in the target's width.
void StoreInteger(Ko::Variant& destination, UINT type, uint64_t bits) noexcept
{
    Zero(destination);
    destination.type = type;
    // The signed member of the same width shares these bytes: 0xFF stored for an Int8 target reads
    // back as -1.
    switch (Bits(type)) {
    case 8:
        destination.value.uint8 = static_cast<uint8_t>(bits);
        break;
    case 16:
        destination.value.uint16 = static_cast<uint16_t>(bits);
        break;
    case 32:
        destination.value.uint32 = static_cast<uint32_t>(bits);
        break;
    default:
        destination.value.uint64 = bits;
        break;
    }
}

// Decimal text: optional white space, optional sign, digits up to the first
// other character. The magnitude saturates at `limit`.
struct ParsedInteger {
    bool negative = false;
    // Equals the limit once overflow is set.
    uint64_t magnitude = 0;
    bool overflow = false;
};

// Text without digits gives 0 and is not reported as an error.
ParsedInteger ParseDecimal(std::string_view text, uint64_t limit) noexcept
{
    ParsedInteger parsed;
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        parsed.negative = text[i++] == '-';
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        // Tests before multiplying, so the arithmetic itself cannot overflow. With limit 255 and
        // magnitude 25, digit 5 passes as (255 - 5) / 10 is 25, while digit 6 gives 24 and
        // saturates. Once set, overflow stays set for the remaining digits.
        if (parsed.overflow || parsed.magnitude > (limit - digit) / 10) {
            parsed.overflow = true;
            parsed.magnitude = limit;
        } else {
            parsed.magnitude = parsed.magnitude * 10 + digit;
        }
    }
    return parsed;
}

// A signed number of `bits` bits that saturates at its limits.
int64_t ParseSigned(std::string_view text, int bits) noexcept
{
    const uint64_t positiveLimit = (uint64_t{1} << (bits - 1)) - 1;
    // The limit is one above the positive maximum, so that the magnitude of the most negative
    // number still fits: 2147483648 for 32 bits.
    const ParsedInteger parsed = ParseDecimal(text, positiveLimit + 1);
    // The minimum is built as -positiveLimit - 1, because for 64 bits its magnitude does not fit
    // an int64_t and could not be negated.
    if (parsed.negative)
        return parsed.magnitude > positiveLimit ? -static_cast<int64_t>(positiveLimit) - 1
                                                : -static_cast<int64_t>(parsed.magnitude);
    return static_cast<int64_t>(parsed.magnitude > positiveLimit ? positiveLimit : parsed.magnitude);
}

// An unsigned number whose minus sign negates modulo 2^bits; overflow
// saturates at the largest value.
uint64_t ParseUnsigned(std::string_view text, int bits) noexcept
{
    // Shifting a 64-bit value by 64 is undefined, so the full width has its own case.
    const uint64_t limit = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    const ParsedInteger parsed = ParseDecimal(text, limit);
    // Overflow is tested before the sign, so "-99999999999" gives 4294967295 for 32 bits, the same
    // as without the minus.
    if (parsed.overflow)
        return limit;
    // For 32 bits "-1" gives 4294967295; the mask removes the upper half of the 64-bit negation.
    return parsed.negative ? (0 - parsed.magnitude) & limit : parsed.magnitude;
}

// With S_FALSE the destination still receives a value, usually the low bits of the source. With
// E_NOTIMPL it is left untouched.
HRESULT ToInteger(Ko::Variant& destination, const Ko::Variant& source, UINT target) noexcept
{
    const UINT from = source.type;
    if (from == Ko::VariantTypeBool) {
        StoreInteger(destination, target, source.value.boolean != 0 ? 1 : 0);
        // Reported as inexact although 0 and 1 fit every integer type.
        return S_FALSE;
    }
    if (IsInteger(from)) {
        Int128 value = IntegerValue(source);
        HRESULT result = (value < MinOf(target) || value > MaxOf(target)) ? S_FALSE : S_OK;
        // UInt32 5 to Int32 therefore gives S_FALSE with 5 stored, while Int64, which holds every
        // UInt32, keeps the S_OK of the range test.
        if (from == Ko::VariantTypeUInt32 && IsSigned(target) && Bits(target) <= 32) {
            result = S_FALSE;  // always reported as lossy
        } else if (from == Ko::VariantTypeUInt64 && IsSigned(target)) {
            // A UInt64 with all bits set becomes -1 here, so even an Int8 target receives -1 with
            // S_OK.
            value = source.value.int64;  // the bits read as signed
            result = Bits(target) == 64 ? S_OK : ((value < MinOf(target) || value > MaxOf(target)) ? S_FALSE : S_OK);
        }
        // The cast keeps the low 64 bits and StoreInteger narrows them further: Int32 -1 to UInt16
        // stores 65535 with S_FALSE.
        StoreInteger(destination, target, static_cast<uint64_t>(value));
        return result;
    }
    if (IsFloat(from)) {
        const double value = FloatValue(source);
        if (!std::isfinite(value)) {
            StoreInteger(destination, target, 0);  // NaN and infinities fit no integer
            return S_FALSE;
        }
        // Range tests on the untruncated value; every bound is exact in a double.
        constexpr double twoTo63 = 9223372036854775808.0;
        constexpr double twoTo64 = 18446744073709551616.0;
        bool outside;
        // The 64-bit upper bounds are exclusive, because 2^63 - 1 and 2^64 - 1 have no exact
        // double. Narrower limits are exact and inclusive. Since the fraction still counts, 127.5
        // to Int8 stores 127 but reports S_FALSE, whereas 3.7 stores 3 with S_OK.
        if (Bits(target) == 64)
            outside = IsSigned(target) ? (value < -twoTo63 || value >= twoTo63) : (value < 0 || value >= twoTo64);
        else
            outside = value < static_cast<double>(MinOf(target)) || value > static_cast<double>(MaxOf(target));
        // Keep the low 64 bits of the truncated value, whatever its size
        // (the remainder is exact and below 2^64 in magnitude).
        const double reduced = std::fmod(std::trunc(value), twoTo64);
        // Converting a negative double to an unsigned type is undefined, so the magnitude is
        // converted and then negated modulo 2^64: -1.0 becomes all ones, which a signed target
        // reads as -1.
        const uint64_t bits = reduced < 0 ? 0 - static_cast<uint64_t>(-reduced) : static_cast<uint64_t>(reduced);
        StoreInteger(destination, target, bits);
        return outside ? S_FALSE : S_OK;
    }
    if (from == Ko::VariantTypeString) {
        const std::string_view text = StringView(source.value.string);
        // Numbers beyond the range saturate and still give S_OK, so the result code does not
        // reveal it.
        if (target == Ko::VariantTypeUInt32 || target == Ko::VariantTypeUInt64) {
            StoreInteger(destination, target, ParseUnsigned(text, Bits(target)));
            return S_OK;
        }
        if (target == Ko::VariantTypeInt64) {
            StoreInteger(destination, target, static_cast<uint64_t>(ParseSigned(text, 64)));
            return S_OK;
        }
        // Int32 and all 8-bit and 16-bit targets parse as a signed 32-bit number first. "300" to
        // UInt8 stores 44 with S_FALSE, but "3000000000" to Int32 saturates at 2147483647 and
        // gives S_OK, since the range test sees the saturated value.
        const int64_t value = ParseSigned(text, 32);
        const bool outside = value < MinOf(target) || value > MaxOf(target);
        StoreInteger(destination, target, static_cast<uint64_t>(value));
        return outside ? S_FALSE : S_OK;
    }
    // The whole 64-bit value is stored, not just the ticks, so ToDateTime can restore it from an
    // Int64.
    if (from == Ko::VariantTypeDateTime && target == Ko::VariantTypeInt64) {
        StoreInteger(destination, target, source.value.dateTime);
        return S_OK;
    }
    return E_NOTIMPL;
}

// Only integers and floats convert; a string gives E_NOTIMPL, whatever it says.
HRESULT ToBool(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    bool truth;
    if (IsInteger(source.type))
        truth = IntegerValue(source) != 0;
    else if (IsFloat(source.type))
        truth = !(FloatValue(source) == 0.0);  // NaN is true
    else
        return E_NOTIMPL;
    Zero(destination);
    destination.type = Ko::VariantTypeBool;
    destination.value.boolean = truth ? 1 : 0;
    return S_OK;
}

// The copy may throw when memory runs out, which is why ToFloat, being noexcept, calls it within a
// try block.
std::string TextOf(const KoString* string)
{
    return std::string(StringView(string));  // NUL-terminated for the C parsers
}

// The result code depends on the source and target types, not on whether this particular value was
// exact.
HRESULT ToFloat(Ko::Variant& destination, const Ko::Variant& source, UINT target) noexcept
{
    const bool single = target == Ko::VariantTypeFloat32;
    const UINT from = source.type;
    double value;
    HRESULT result;
    if (from == Ko::VariantTypeBool) {
        value = source.value.boolean != 0 ? 1.0 : 0.0;
        result = S_FALSE;
    } else if (from >= Ko::VariantTypeInt8 && from <= Ko::VariantTypeUInt16) {
        // Up to 16 bits fit the 24-bit precision of a float, so both targets are exact.
        value = static_cast<double>(IntegerValue(source));
        result = S_OK;
    } else if (from == Ko::VariantTypeInt32 || from == Ko::VariantTypeUInt32) {
        value = static_cast<double>(IntegerValue(source));
        // A double holds every 32-bit integer, a float only those that fit 24 bits of precision; a
        // Float32 target thus reports S_FALSE even for 5.
        result = single ? S_FALSE : S_OK;
    } else if (from == Ko::VariantTypeInt64 || from == Ko::VariantTypeUInt64) {
        // Rounded straight to the target's precision, never twice.
        Zero(destination);
        destination.type = target;
        if (single)
            destination.value.float32 = from == Ko::VariantTypeInt64 ? static_cast<float>(source.value.int64)
                                                                     : static_cast<float>(source.value.uint64);
        else
            destination.value.float64 = from == Ko::VariantTypeInt64 ? static_cast<double>(source.value.int64)
                                                                     : static_cast<double>(source.value.uint64);
        // Given for every 64-bit source, small values that convert exactly included.
        return S_FALSE;
    } else if (from == Ko::VariantTypeFloat32) {
        value = source.value.float32;
        result = S_OK;
    } else if (from == Ko::VariantTypeFloat64) {
        // Only reached for a Float32 target (same types are copies).
        Zero(destination);
        destination.type = target;
        destination.value.float32 = static_cast<float>(source.value.float64);
        return S_FALSE;
    } else if (from == Ko::VariantTypeString) {
        try {
            // The text is copied before the destination is cleared, so a failed allocation leaves
            // the destination as it was.
            const std::string text = TextOf(source.value.string);
            Zero(destination);
            destination.type = target;
            if (single)
                destination.value.float32 = std::strtof(text.c_str(), nullptr);
            else
                destination.value.float64 = std::strtod(text.c_str(), nullptr);
            // Parsing problems are not reported: text without a number gives 0, characters after
            // the number are ignored, and a number too large gives infinity.
            return S_OK;
        } catch (...) {
            return SetError(E_OUTOFMEMORY);
        }
    } else {
        return E_NOTIMPL;
    }
    // The sources that get here fit a double exactly, so narrowing to Float32 below is the only
    // rounding.
    Zero(destination);
    destination.type = target;
    if (single)
        destination.value.float32 = static_cast<float>(value);
    else
        destination.value.float64 = value;
    return result;
}

// The string is created first, so the destination stays unchanged when memory runs out; afterwards
// the variant holds the new string.
HRESULT StoreText(Ko::Variant& destination, const char* text) noexcept
{
    KoString* string = NewString(text);
    if (!string)
        return E_OUTOFMEMORY;
    Zero(destination);
    destination.type = Ko::VariantTypeString;
    destination.value.string = string;
    return S_OK;
}

HRESULT ToString(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    char text[64];
    switch (source.type) {
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8:
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16:
    case Ko::VariantTypeInt32:
        std::snprintf(text, sizeof text, "%d", static_cast<int>(IntegerValue(source)));
        return StoreText(destination, text);
    // UInt32 is kept apart from the smaller types because values above 2147483647 do not fit the
    // int that "%d" takes.
    case Ko::VariantTypeUInt32:
        std::snprintf(text, sizeof text, "%u", source.value.uint32);
        return StoreText(destination, text);
    case Ko::VariantTypeInt64:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(source.value.int64));
        return StoreText(destination, text);
    case Ko::VariantTypeUInt64:
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(source.value.uint64));
        return StoreText(destination, text);
    case Ko::VariantTypeFloat32:
    case Ko::VariantTypeFloat64:
        // "%g" keeps six significant digits, so 1234567 becomes "1.23457e+06"; the result is S_OK
        // all the same.
        std::snprintf(text, sizeof text, "%g", FloatValue(source));
        return StoreText(destination, text);
    case Ko::VariantTypeDateTime: {
        KoString* formatted = nullptr;
        const HRESULT result =
            Ko_FormatDateTime(Ko::DateTime{source.value.dateTime}, Ko::DateTimeFormatIso8601, &formatted);
        if (FAILED(result))
            return result;
        // The formatted string passes to the destination without a copy, and only after formatting
        // has succeeded.
        Zero(destination);
        destination.type = Ko::VariantTypeString;
        destination.value.string = formatted;
        return S_OK;
    }
    case Ko::VariantTypePath: {
        KoString* pathText = nullptr;
        const HRESULT result = PathText(source.value.path, &pathText);
        if (FAILED(result))
            return result;
        Zero(destination);
        destination.type = Ko::VariantTypeString;
        destination.value.string = pathText;
        return S_OK;
    }
    // Bool ends here too: it has no text form.
    default:
        return E_NOTIMPL;
    }
}

HRESULT ToDateTime(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    if (source.type == Ko::VariantTypeInt64) {
        // The Int64 bits are taken over as they are, without a validity check, the reverse of what
        // ToInteger does for a DateTime.
        Zero(destination);
        destination.type = Ko::VariantTypeDateTime;
        destination.value.dateTime = source.value.uint64;
        return S_OK;
    }
    if (source.type != Ko::VariantTypeString)
        return E_NOTIMPL;
    return Guarded([&] {
        const Ko::DateTime parsed = ParseDateTime(StringView(source.value.string), Ko::DateTimeFormatGeneralLong);
        // Text that gives no valid date is an error rather than a stored value, and the
        // destination is not changed.
        if (!parsed.IsValid())
            return SetError(E_FAIL);
        Zero(destination);
        destination.type = Ko::VariantTypeDateTime;
        destination.value.dateTime = parsed.value;
        return S_OK;
    });
}

// The path from PathFromText goes straight into the destination; a failure is returned before the
// destination is cleared.
HRESULT ToPath(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    if (source.type != Ko::VariantTypeString)
        return E_NOTIMPL;
    Ko::IPath* path = nullptr;
    const HRESULT result = PathFromText(StringView(source.value.string), &path);
    if (FAILED(result))
        return result;
    Zero(destination);
    destination.type = Ko::VariantTypePath;
    destination.value.path = path;
    return S_OK;
}

HRESULT ToProps(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    if (source.type != Ko::VariantTypeUnknown)
        return E_NOTIMPL;
    // A null object gets the same kind of answer as an object that lacks the interface.
    if (!source.value.unknown)
        return E_NOINTERFACE;
    Ko::IPropertySet* set = nullptr;
    const HRESULT result = source.value.unknown->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(&set));
    if (FAILED(result))
        return result;
    // The reference obtained by QueryInterface becomes the destination's own, so no AddRef
    // follows.
    Zero(destination);
    destination.type = Ko::VariantTypeProps;
    destination.value.props = set;
    return S_OK;
}

HRESULT ToUnknown(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    if (source.type != Ko::VariantTypePath && source.type != Ko::VariantTypeBlob &&
        source.type != Ko::VariantTypeProps)
        return E_NOTIMPL;
    // Source and destination will both hold the object, so the destination needs its own
    // reference. A null object is accepted and gives a null Unknown with S_OK, unlike in ToProps.
    IUnknown* object = ObjectOf(source);
    if (object)
        object->AddRef();
    Zero(destination);
    destination.type = Ko::VariantTypeUnknown;
    destination.value.unknown = object;
    return S_OK;
}

}  // namespace

// The target type picks the helper, which then checks the source type. Callers should test with
// FAILED, since S_FALSE means a value was stored. Source and destination must be different
// variants, because some helpers clear the destination before they read the source.
HRESULT Convert(Ko::Variant& destination, const Ko::Variant& source, UINT type) noexcept
{
    // Must come first: ToFloat takes a Float64 source to mean a Float32 target, and a Blob, HWND
    // or Vector target is served nowhere else.
    if (type == source.type)
        return Copy(destination, source);
    // Any source converts to Empty; its value is dropped and the result is still S_OK.
    if (type == Ko::VariantTypeEmpty) {
        Zero(destination);
        return S_OK;
    }
    if (IsInteger(type))
        return ToInteger(destination, source, type);
    switch (type) {
    case Ko::VariantTypeBool:
        return ToBool(destination, source);
    case Ko::VariantTypeFloat32:
    case Ko::VariantTypeFloat64:
        return ToFloat(destination, source, type);
    case Ko::VariantTypeString:
        return ToString(destination, source);
    case Ko::VariantTypeDateTime:
        return ToDateTime(destination, source);
    case Ko::VariantTypePath:
        return ToPath(destination, source);
    case Ko::VariantTypeProps:
        return ToProps(destination, source);
    case Ko::VariantTypeUnknown:
        return ToUnknown(destination, source);
    default:
        return E_NOTIMPL;  // Blob, HWND and Vector convert only from themselves
    }
}

}  // namespace Vu::Variants
