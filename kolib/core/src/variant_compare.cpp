// Ordering of variants: a second value of another type is first converted to
// the first value's type.
#include "Ko/Path.h"
#include "variant_ops.h"

namespace Vu::Variants {
namespace {

// Compares instead of subtracting, because the difference of two 32-bit or 64-bit values may not
// fit an INT.
template <class T>
INT Order(T first, T second) noexcept
{
    return first < second ? -1 : (second < first ? 1 : 0);
}

// A null string sorts before every other string, the empty one included.
INT CompareStrings(const KoString* first, const KoString* second) noexcept
{
    if (first == second)
        return 0;
    if (!first)
        return -1;
    if (!second)
        return 1;
    // Byte by byte up to a NUL that ends both; lengths are not used.
    const auto* a = reinterpret_cast<const unsigned char*>(first->data);
    const auto* b = reinterpret_cast<const unsigned char*>(second->data);
    for (std::size_t i = 0;; ++i) {
        // Bytes are unsigned here, so 0x80 and above sort after ASCII. "ab" sorts before "abc"
        // because its NUL is less than "c".
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
        if (a[i] == 0)
            return 0;
    }
}

// The value with all bits set sorts before every other date and time. It is tested on the raw
// values, since masking would make it look like ordinary ticks.
INT CompareDateTimes(uint64_t first, uint64_t second) noexcept
{
    if (first == second)
        return 0;
    if (second == ~uint64_t{0})
        return 1;
    if (first == ~uint64_t{0})
        return -1;
    const uint64_t a = first & Ko::DateTime::TicksMask;
    const uint64_t b = second & Ko::DateTime::TicksMask;
    return a > b ? 1 : -1;  // equal ticks of different kinds order first before second
}

// Paths have equality but no order: two different paths give 1 whichever comes first.
INT ComparePaths(Ko::IPath* first, Ko::IPath* second) noexcept
{
    if (first == second)
        return 0;
    if (!first)
        return -1;
    if (!second)
        return 1;
    return first->Equals(second) ? 0 : 1;
}

// The first object decides through its IComparable and may be handed a null second. An object
// without that interface gives -1.
INT CompareObjects(IUnknown* first, IUnknown* second) noexcept
{
    if (first == second)
        return 0;
    if (!first)
        return -1;
    Ko::IComparable* comparable = nullptr;
    if (FAILED(first->QueryInterface(Ko::IComparable::IID, reinterpret_cast<void**>(&comparable))))
        return -1;
    const INT result = comparable->CompareTo(second);
    comparable->Release();
    return result;
}

// Both variants must already have the same type, as only a.type is examined.
INT CompareSameType(const Ko::Variant& a, const Ko::Variant& b) noexcept
{
    switch (a.type) {
    case Ko::VariantTypeBool:
        if (a.value.boolean == b.value.boolean)
            return 0;
        return a.value.boolean != 0 ? 1 : -1;
    case Ko::VariantTypeInt8:
        // Up to 16 bits the difference always fits an INT. It is not reduced to -1, 0 or 1: UInt8
        // 200 against 5 gives 195, so callers may rely on the sign only.
        return INT{a.value.int8} - INT{b.value.int8};
    case Ko::VariantTypeUInt8:
        return INT{a.value.uint8} - INT{b.value.uint8};
    case Ko::VariantTypeInt16:
        return INT{a.value.int16} - INT{b.value.int16};
    case Ko::VariantTypeUInt16:
        return INT{a.value.uint16} - INT{b.value.uint16};
    case Ko::VariantTypeInt32:
        return Order(a.value.int32, b.value.int32);
    case Ko::VariantTypeUInt32:
        return Order(a.value.uint32, b.value.uint32);
    case Ko::VariantTypeInt64:
        return Order(a.value.int64, b.value.int64);
    case Ko::VariantTypeUInt64:
        return Order(a.value.uint64, b.value.uint64);
    case Ko::VariantTypeFloat32:
        // NaN is neither equal nor greater, so a comparison involving it gives -1, even against
        // another NaN.
        return a.value.float32 == b.value.float32 ? 0 : (a.value.float32 > b.value.float32 ? 1 : -1);
    case Ko::VariantTypeFloat64:
        return a.value.float64 == b.value.float64 ? 0 : (a.value.float64 > b.value.float64 ? 1 : -1);
    case Ko::VariantTypeString:
        return CompareStrings(a.value.string, b.value.string);
    case Ko::VariantTypeDateTime:
        return CompareDateTimes(a.value.dateTime, b.value.dateTime);
    case Ko::VariantTypePath:
        return ComparePaths(a.value.path, b.value.path);
    case Ko::VariantTypeUnknown:
        return CompareObjects(a.value.unknown, b.value.unknown);
    default:
        return -1;  // Empty, Blob, Props, HWND and Vector have no order
    }
}

}  // namespace

// A null pointer sorts before a variant, and one variant compared with itself gives 0 whatever its
// type.
INT Compare(const Ko::Variant* first, const Ko::Variant* second, HRESULT* conversion) noexcept
{
    if (conversion)
        *conversion = S_OK;
    if (first == second)
        return 0;
    if (!first)
        return -1;
    if (!second)
        return 1;
    if (first->type == second->type)
        return CompareSameType(*first, *second);
    Ko::Variant converted;
    // S_FALSE does not count as failure, so an altered value is still compared. Int8 44 against
    // Int32 300 gives 0, because 300 is stored as 44; only *conversion tells of the loss.
    const HRESULT result = Convert(converted, *second, first->type);
    if (conversion)
        *conversion = result;
    // This -1 looks like "less"; the caller needs *conversion to tell the two apart.
    if (FAILED(result))
        return -1;
    return CompareSameType(*first, converted);  // `converted` is released when it goes
}

}  // namespace Vu::Variants
