// The element interface's number and text getters and setters: each value
// type converted to and from signed and unsigned 64-bit numbers, doubles and
// text.
#include <optional>
#include <string>
#include <type_traits>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/errors.h"
#include "kodicom/value_conversion.h"

namespace Vu::Dicom {

namespace {

using ko::dicom::element_value;
using ko::dicom::item_slot;

// The value type that indexing an array gives, without const or reference. std::declval is never
// evaluated, so no value has to exist.
template <class Array>
using ValueOf = std::remove_cvref_t<decltype(std::declval<Array&>()[0])>;

// True for the none type, whose std::monostate cannot be indexed. It has to be tested with if
// constexpr before ValueOf is named, or the visiting lambdas would not compile for that
// alternative.
template <class Array>
constexpr bool IsNone = std::is_same_v<std::remove_cvref_t<Array>, std::monostate>;

[[noreturn]] void ThrowTypeMismatch()
{
    ko::dicom::throw_error(ko::dicom::errc::type_mismatch);
}

// An empty result means that the value has no number form. The index is not checked here; Read has
// done so. An unsigned 64-bit value above the signed range wraps, so 18446744073709551615 reads as
// -1.
std::optional<int64_t> AsInt64(const element_value& value, size_t index)
{
    return value.visit([&](const auto& array) -> std::optional<int64_t> {
        if constexpr (IsNone<decltype(array)>) {
            return std::nullopt;
        } else {
            using T = ValueOf<decltype(array)>;
            if constexpr (std::is_same_v<T, std::string>)
                return ko::dicom::parse_int64(array[index]);
            else if constexpr (std::is_floating_point_v<T>)
                return ko::dicom::round_to_int64(array[index]);
            else if constexpr (std::is_integral_v<T>)
                return static_cast<int64_t>(array[index]);
            else
                return std::nullopt;
        }
    });
}

// The mirror image of AsInt64: an int16 value of -1 reads as 18446744073709551615, since the sign
// is extended to 64 bits before the result is taken as unsigned.
std::optional<uint64_t> AsUInt64(const element_value& value, size_t index)
{
    return value.visit([&](const auto& array) -> std::optional<uint64_t> {
        if constexpr (IsNone<decltype(array)>) {
            return std::nullopt;
        } else {
            using T = ValueOf<decltype(array)>;
            if constexpr (std::is_same_v<T, std::string>)
                return ko::dicom::parse_uint64(array[index]);
            else if constexpr (std::is_floating_point_v<T>)
                return ko::dicom::round_to_uint64(array[index]);
            else if constexpr (std::is_integral_v<T>)
                return static_cast<uint64_t>(array[index]);  // signed values sign-extend first
            else
                return std::nullopt;
        }
    });
}

// Integers beyond 2^53 may be rounded, as a double has 53 bits of precision: 9007199254740993
// reads as 9007199254740992.
std::optional<double> AsDouble(const element_value& value, size_t index)
{
    return value.visit([&](const auto& array) -> std::optional<double> {
        if constexpr (IsNone<decltype(array)>) {
            return std::nullopt;
        } else {
            using T = ValueOf<decltype(array)>;
            if constexpr (std::is_same_v<T, std::string>)
                return ko::dicom::parse_double(array[index]);
            else if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(array[index]);
            else
                return std::nullopt;
        }
    });
}

std::optional<std::string> AsText(const element_value& value, size_t index)
{
    return value.visit([&](const auto& array) -> std::optional<std::string> {
        if constexpr (IsNone<decltype(array)>) {
            return std::nullopt;
        } else {
            using T = ValueOf<decltype(array)>;
            // The order of the tests matters: std::is_signed_v is also true for floating-point
            // types, so they must be caught before it or 0.5 would be cast to an integer and read
            // as "0".
            if constexpr (std::is_same_v<T, std::string>)
                return array[index];
            else if constexpr (std::is_floating_point_v<T>)
                return ko::dicom::shortest_text(array[index]);
            else if constexpr (std::is_signed_v<T>)
                return std::to_string(static_cast<int64_t>(array[index]));
            else if constexpr (std::is_integral_v<T>)
                return std::to_string(static_cast<uint64_t>(array[index]));
            else
                return std::nullopt;
        }
    });
}

// Reads value `index` through a conversion; E_INVALIDARG, E_BOUNDS or
// "Type mismatch", each leaving out untouched.
template <class Result, class Convert>
HRESULT Read(const element_value& value, UINT index, Result* out, Convert convert) noexcept
{
    // The pointer is tested before the index, so a null out gives E_INVALIDARG even when the index
    // is wrong as well.
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= value.count())
        return Vu::SetError(E_BOUNDS);
    // The conversion may throw, and Read is noexcept, so an exception that got past Guarded would
    // end the program.
    return Vu::Guarded([&] {
        std::optional<Result> converted = convert(value, index);
        if (!converted)
            ThrowTypeMismatch();
        *out = *converted;
        return S_OK;
    });
}

// Stores `number` (a signed or unsigned 64-bit integer) into a value slot.
template <class T, class Number>
void StoreInteger(T& slot, Number number)
{
    // The slot's type decides the form. 70000 stored in a uint16 slot leaves 4464, which is 70000
    // - 65536. Number keeps its signedness up to this point so that the largest unsigned value
    // becomes the text "18446744073709551615" and not "-1".
    if constexpr (std::is_same_v<T, std::string>)
        slot = std::to_string(number);
    else if constexpr (std::is_arithmetic_v<T>)
        slot = static_cast<T>(number);  // the low-order bits, or the nearest floating-point value
    else
        throw ko::dicom::bad_value_access();
}

template <class T>
void StoreText(T& slot, std::string_view text)
{
    // The text becomes one value as it stands; backslashes in it are not split into several
    // values.
    if constexpr (std::is_same_v<T, std::string>) {
        slot.assign(text);
    } else if constexpr (std::is_floating_point_v<T>) {
        // The condition is an ordinary one, so both arms are compiled for either type and must
        // share the type optional<T>. A float slot gets the result of parse_float, without a
        // detour through double.
        const auto parsed = std::is_same_v<T, float> ? std::optional<T>(ko::dicom::parse_float(text))
                                                     : std::optional<T>(ko::dicom::parse_double(text));
        if (!parsed)
            ThrowTypeMismatch();  // the value stays as it was
        slot = *parsed;
    } else if constexpr (std::is_integral_v<T>) {
        // Parsed as the slot's own type, so no cast follows that could drop high bits, unlike in
        // StoreInteger.
        const std::optional<T> parsed = ko::dicom::parse_integer<T>(text);
        if (!parsed)
            ThrowTypeMismatch();  // the value stays as it was
        slot = *parsed;
    } else {
        // Reached for items and fragments, which have no text form. The branch must compile
        // because the setters instantiate this template for each array type.
        throw ko::dicom::bad_value_access();
    }
}

template <class T>
void StoreDouble(T& slot, double number)
{
    // uint64_t has its own branch ahead of the general integer one, because a number such as 1e19
    // fits it but not int64_t. Narrower integers take the low-order bits of the rounded number:
    // 70000.4 becomes 70000 and then 4464 in a uint16 slot.
    if constexpr (std::is_same_v<T, std::string>)
        slot = ko::dicom::shortest_text(number);
    else if constexpr (std::is_floating_point_v<T>)
        slot = static_cast<T>(number);
    else if constexpr (std::is_same_v<T, uint64_t>)
        slot = ko::dicom::round_to_uint64(number);
    else if constexpr (std::is_integral_v<T>)
        slot = static_cast<T>(ko::dicom::round_to_int64(number));
    else
        throw ko::dicom::bad_value_access();
}

// Applies store(slot) to value `index` of whatever type is held.
template <class Store>
void StoreAt(element_value& value, size_t index, Store store)
{
    // The array is indexed without a range check, so callers must make sure that the slot exists
    // first.
    value.visit([&](auto& array) {
        if constexpr (IsNone<decltype(array)>)
            throw ko::dicom::bad_value_access();
        else
            store(array[index]);
    });
}

}  // namespace

HRESULT Element::GetInt64(UINT index, int64_t* out)
{
    return Read(m_value, index, out, AsInt64);
}

HRESULT Element::GetUInt64(UINT index, uint64_t* out)
{
    return Read(m_value, index, out, AsUInt64);
}

HRESULT Element::GetDouble(UINT index, double* out)
{
    return Read(m_value, index, out, AsDouble);
}

// Repeats the checks of Read instead of calling it, since the converted std::string still has to
// be turned into a KoString before it can be handed out.
HRESULT Element::GetString(UINT index, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (index >= m_value.count())
        return Vu::SetError(E_BOUNDS);
    return Vu::Guarded([&] {
        const std::optional<std::string> text = AsText(m_value, index);
        if (!text)
            ThrowTypeMismatch();
        // Held in a local until it is known to exist, so out is written only on success. The new
        // string is not released here; it goes to the caller.
        KoString* string = Vu::NewString(std::string_view(*text));
        if (!string)
            return Vu::SetError(E_OUTOFMEMORY);
        *out = string;
        return S_OK;
    });
}

HRESULT Element::SetInt64(UINT index, int64_t value)
{
    return Vu::Guarded([&] {
        // Must come before StoreAt, which expects slot `index` to be there.
        GrowTo(index);
        StoreAt(m_value, index, [&](auto& slot) { StoreInteger(slot, value); });
        return S_OK;
    });
}

HRESULT Element::SetUInt64(UINT index, uint64_t value)
{
    return Vu::Guarded([&] {
        GrowTo(index);
        StoreAt(m_value, index, [&](auto& slot) { StoreInteger(slot, value); });
        return S_OK;
    });
}

HRESULT Element::SetString(UINT index, KoString* value)
{
    return Vu::Guarded([&] {
        // A view, not a copy, so the string behind it has to outlive the store below.
        const std::string_view text = Vu::StringView(value);
        GrowTo(index);
        StoreAt(m_value, index, [&](auto& slot) { StoreText(slot, text); });
        return S_OK;
    });
}

HRESULT Element::SetDouble(UINT index, double value)
{
    return Vu::Guarded([&] {
        // The stored form follows the element's type, not the argument: a text element gets the
        // shortest text, an integer element the rounded number.
        GrowTo(index);
        StoreAt(m_value, index, [&](auto& slot) { StoreDouble(slot, value); });
        return S_OK;
    });
}

}  // namespace Vu::Dicom

namespace ko::dicom {

std::optional<int32_t> element_value::first_int32() const noexcept
{
    // Guards the uses of array[0] below, which have no check of their own.
    if (empty())
        return std::nullopt;
    return visit([&](const auto& array) -> std::optional<int32_t> {
        using Array = std::remove_cvref_t<decltype(array)>;
        if constexpr (std::is_same_v<Array, std::monostate>) {
            return std::nullopt;
        } else {
            using T = Vu::Dicom::ValueOf<decltype(array)>;
            if constexpr (std::is_same_v<T, std::string>) {
                // Text goes through 64 bits and then keeps the low-order 32, so "4294967297" gives
                // 1. Text that does not parse gives no value.
                const std::optional<int64_t> parsed = parse_int64(array[0]);
                return parsed ? std::optional<int32_t>(static_cast<int32_t>(*parsed)) : std::nullopt;
            } else if constexpr (std::is_floating_point_v<T>) {
                return static_cast<int32_t>(round_to_int64(array[0]));
            } else if constexpr (std::is_integral_v<T>) {
                return static_cast<int32_t>(array[0]);
            } else {
                return std::nullopt;
            }
        }
    });
}

element_value element_value::convert_to(value_type type) const
{
    // Starts with as many default values as the source has, so each StoreAt below finds its slot
    // and the count is kept.
    element_value result(type, count());
    visit([&](const auto& source) {
        using Array = std::remove_cvref_t<decltype(source)>;
        if constexpr (!std::is_same_v<Array, std::monostate>) {
            using T = Vu::Dicom::ValueOf<decltype(source)>;
            // Uses the same store functions as the setters, so the same rules hold: text that does
            // not parse for a numeric target throws and abandons the whole result, while this
            // element stays unchanged. A target that cannot take numbers or text throws at the
            // first value, but an empty source converts without error.
            for (size_t i = 0; i < source.size(); ++i) {
                if constexpr (std::is_same_v<T, std::string>) {
                    Vu::Dicom::StoreAt(result, i, [&](auto& slot) { Vu::Dicom::StoreText(slot, source[i]); });
                } else if constexpr (std::is_floating_point_v<T>) {
                    Vu::Dicom::StoreAt(result, i, [&](auto& slot) { Vu::Dicom::StoreDouble(slot, source[i]); });
                } else if constexpr (std::is_signed_v<T>) {
                    // Widened by signedness before storing, so that -1 becomes the text "-1" and a
                    // large unsigned value keeps its magnitude.
                    const auto number = static_cast<int64_t>(source[i]);
                    Vu::Dicom::StoreAt(result, i, [&](auto& slot) { Vu::Dicom::StoreInteger(slot, number); });
                } else if constexpr (std::is_integral_v<T>) {
                    const auto number = static_cast<uint64_t>(source[i]);
                    Vu::Dicom::StoreAt(result, i, [&](auto& slot) { Vu::Dicom::StoreInteger(slot, number); });
                }
                // items and fragments: the default values stay
            }
        }
    });
    return result;
}

}  // namespace ko::dicom
