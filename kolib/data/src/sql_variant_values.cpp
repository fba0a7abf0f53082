/*
 * Converts in both directions between variants and the SQL layer's value records. The binding
 * direction first initialises a record with its SQL type, which leaves it NULL, and then fills it,
 * so a path that returns early with true binds a typed NULL. The reading direction zeroes the
 * variant first and sets its type only once the payload exists, so a failure or a NULL column
 * leaves an empty variant. Fixed-size values sit in the record's inline storage, while text and
 * binary go through its block.
 */
#include "sql_variant_values.h"

#include <cstring>
#include <string>

#include "code_page.h"
#include "datetime_calendar.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "sql_layer.h"
#include "variant_ops.h"

namespace ko::sql {
namespace {

// Copies the number's own bytes into the inline storage, so T must have exactly the width that the
// type is read back with: variant_from_value copies 1, 2, 4 or 8 bytes by type alone. The null
// flag is cleared last because init sets the record to NULL.
template <class T>
void set_fixed(value& out, value_type type, T number) noexcept
{
    out.init(static_cast<int32_t>(type));
    std::memcpy(out.storage, &number, sizeof number);
    out.null = 0;
}

}  // namespace

// Unsigned variants share the signed record of their width and keep only their bits: a UInt32 of
// 4294967295 is stored as the int32 -1 and reads back as an Int32. False means that there is
// nothing to bind, which differs from true with a NULL record.
bool value_from_variant(const Ko::Variant& variant, value& out)
{
    switch (variant.type) {
    case Ko::VariantTypeEmpty: out.init(static_cast<int32_t>(value_type::text)); return true;
    // The comparison yields a bool, so T is named to store one byte holding 0 or 1, whatever
    // non-zero value the variant carried.
    case Ko::VariantTypeBool: set_fixed<uint8_t>(out, value_type::boolean, variant.value.boolean != 0); return true;
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeUInt8: set_fixed(out, value_type::int8, variant.value.int8); return true;
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeUInt16: set_fixed(out, value_type::int16, variant.value.int16); return true;
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt32: set_fixed(out, value_type::int32, variant.value.int32); return true;
    case Ko::VariantTypeInt64:
    case Ko::VariantTypeUInt64: set_fixed(out, value_type::int64, variant.value.int64); return true;
    case Ko::VariantTypeFloat32: set_fixed(out, value_type::float32, variant.value.float32); return true;
    case Ko::VariantTypeFloat64: set_fixed(out, value_type::float64, variant.value.float64); return true;
    case Ko::VariantTypeString: {
        out.init(static_cast<int32_t>(value_type::text));
        const KoString* s = variant.value.string;
        const char* text = s && s->data ? s->data : "";
        // Text ends at its first NUL or at the string's length, whichever comes first: the five
        // bytes "ab\0cd" bind as the two bytes "ab". A missing string is assigned as zero bytes of
        // text, unlike an Empty variant, which never reaches assign.
        out.assign(text, static_cast<uint32_t>(s && s->data ? strnlen(text, s->length) : 0));
        return true;
    }
    case Ko::VariantTypeDateTime: {
        out.init(static_cast<int32_t>(value_type::timestamp));
        Vu::CalendarFields fields;
        if (!Vu::SplitDateTime(Ko::DateTime{variant.value.dateTime}, fields))
            return true;  // an invalid date-time binds NULL
        fields_of<timestamp_fields>(out) = {static_cast<int16_t>(fields.year),   static_cast<uint8_t>(fields.month),
                                            static_cast<uint8_t>(fields.day),    static_cast<uint8_t>(fields.hour),
                                            static_cast<uint8_t>(fields.minute), static_cast<uint8_t>(fields.second),
                                            fields.fraction};
        // The fields were written straight into the record rather than through assign, so the flag
        // has to be cleared by hand or the timestamp would still bind as NULL.
        out.null = 0;
        return true;
    }
    // A path binds as its text. When there is no path object or its text cannot be obtained,
    // assign is skipped and the record stays a text NULL.
    case Ko::VariantTypePath: {
        out.init(static_cast<int32_t>(value_type::text));
        Vu::StringHolder text;
        if (variant.value.path && SUCCEEDED(Vu::Variants::PathText(variant.value.path, text.ReleaseAndGetAddressOf())) &&
            text.Get())
            out.assign(text.View().data(), static_cast<uint32_t>(text.View().size()));
        return true;
    }
    case Ko::VariantTypeBlob: {
        // Checked before init, so a null Blob leaves the record untouched and the caller can skip
        // the bind.
        Ko::IBuffer* buffer = variant.value.blob;
        if (!buffer)
            return false;
        out.init(static_cast<int32_t>(value_type::binary));
        out.assign(buffer->GetData(), buffer->GetSize());
        return true;
    }
    default: return false;
    }
}

// Nothing may be thrown from here, so allocation failures come back as E_OUTOFMEMORY. A NULL
// column of whatever type succeeds with the zeroed variant.
HRESULT variant_from_value(const value& v, Ko::Variant& out) noexcept
{
    Vu::Variants::Zero(out);
    if (v.null)
        return S_OK;
    switch (static_cast<value_type>(v.type)) {
    case value_type::text: {
        // A value without a block becomes an empty string with length 0, so v.size is trusted only
        // when there are bytes behind it.
        KoString* s = Vu::NewString(std::string_view(v.block() ? v.block() : "", v.block() ? v.size : 0));
        if (!s)
            return E_OUTOFMEMORY;
        out.type = Ko::VariantTypeString;
        out.value.string = s;
        return S_OK;
    }
    case value_type::wide_text: {
        std::string text;
        const auto* units = reinterpret_cast<const char16_t*>(v.block());
        try {
            // The size counts bytes, so it is halved to get UTF-16 units: 6 bytes give 3 units. A
            // missing block, fewer than 2 bytes or a leading zero unit skips the conversion and
            // reads as an empty string. Code page 65001 is UTF-8.
            if (units && v.size >= 2 && units[0] != 0)
                Vu::EncodeCodePage(65001, std::u16string_view(units, v.size / 2), text);
        } catch (...) {
            return Vu::SetError(E_OUTOFMEMORY);
        }
        KoString* s = Vu::NewString(std::string_view(text));
        if (!s)
            return E_OUTOFMEMORY;
        out.type = Ko::VariantTypeString;
        out.value.string = s;
        return S_OK;
    }
    case value_type::binary: {
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(v.block(), v.block() ? v.size : 0);
        if (!buffer)
            return E_OUTOFMEMORY;
        out.type = Ko::VariantTypeBlob;
        out.value.blob = buffer;
        return S_OK;
    }
    case value_type::boolean:
        out.type = Ko::VariantTypeBool;
        out.value.boolean = v.storage[0] ? 1 : 0;
        return S_OK;
    case value_type::int8: out.type = Ko::VariantTypeInt8; std::memcpy(&out.value.int8, v.storage, 1); return S_OK;
    case value_type::int16: out.type = Ko::VariantTypeInt16; std::memcpy(&out.value.int16, v.storage, 2); return S_OK;
    case value_type::int32: out.type = Ko::VariantTypeInt32; std::memcpy(&out.value.int32, v.storage, 4); return S_OK;
    case value_type::int64: out.type = Ko::VariantTypeInt64; std::memcpy(&out.value.int64, v.storage, 8); return S_OK;
    case value_type::float32:
        out.type = Ko::VariantTypeFloat32;
        std::memcpy(&out.value.float32, v.storage, 4);
        return S_OK;
    case value_type::float64:
        out.type = Ko::VariantTypeFloat64;
        std::memcpy(&out.value.float64, v.storage, 8);
        return S_OK;
    case value_type::date: {
        const auto& f = fields_of<date_fields>(v);
        out.type = Ko::VariantTypeDateTime;
        // A date has no time of day, so it reads as midnight.
        out.value.dateTime = Vu::ComposeDateTime(f.year, f.month, f.day, 0, 0, 0, 0).value;
        return S_OK;
    }
    case value_type::timestamp: {
        const auto& f = fields_of<timestamp_fields>(v);
        out.type = Ko::VariantTypeDateTime;
        // The part below one second travels whole in the fraction, as SplitDateTime delivered it
        // when binding, so the argument before it stays 0.
        out.value.dateTime = Vu::ComposeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, 0, f.fraction).value;
        return S_OK;
    }
    case value_type::time:
    case value_type::guid: return Vu::SetError(E_FAIL);
    // A type without a case here succeeds and reads as an empty variant.
    default: return S_OK;
    }
}

}  // namespace ko::sql
