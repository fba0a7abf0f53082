#include "ese_values.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "datetime_calendar.h"
#include "datetime_parse.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "variant_ops.h"

namespace ko::ese {
namespace {

using namespace qm::platform;

[[noreturn]] void type_mismatch()
{
    throw std::runtime_error("Type mismatch");
}

// Digits from the first character to the first non-digit; 0 when there are
// none or the number leaves [low, high].
int64_t decimal(const char* text, int64_t low, int64_t high, bool takesSign)
{
    const char* p = text;
    bool negative = false;
    if (takesSign && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return 0;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > high + 1)
            return 0;
    }
    if (negative)
        value = -value;
    return value < low || value > high ? 0 : value;
}

template <class T>
void put(jet::column& column, T value)
{
    column.assign(&value, sizeof value);
}

void mark_set(jet::column& column, bool isNull)
{
    column.flags |= jet::column::set;
    if (isNull)
        column.flags |= jet::column::null;
    else
        column.flags &= ~static_cast<uint32_t>(jet::column::null);
}

// Days since 1899-12-30 with the time of day as the fraction; before that
// day the fraction still counts forward from midnight.
double ole_date(Ko::DateTime value)
{
    const int64_t epoch = Vu::DayNumber(1899, 12, 30);
    const auto ticks = static_cast<int64_t>(value.Ticks());
    const int64_t day = ticks / static_cast<int64_t>(Ko::DateTime::TicksPerDay) - epoch;
    const double fraction = static_cast<double>(ticks % static_cast<int64_t>(Ko::DateTime::TicksPerDay)) /
                            static_cast<double>(Ko::DateTime::TicksPerDay);
    return day >= 0 ? static_cast<double>(day) + fraction : static_cast<double>(day) - fraction;
}

bool is_text(JET_COLTYP coltyp) noexcept
{
    return coltyp == JET_coltypText || coltyp == JET_coltypLongText;
}
bool is_binary(JET_COLTYP coltyp) noexcept
{
    return coltyp == JET_coltypBinary || coltyp == JET_coltypLongBinary;
}

// The parameter converted to `type`; false (and an empty variant) when it does not convert.
bool converted(const Ko::Variant& parameter, UINT type, Ko::Variant& out)
{
    return SUCCEEDED(Vu::Variants::Convert(out, parameter, type)) && out.type == type;
}

}  // namespace

void set_null(jet::column& column)
{
    if (is_text(column.definition().coltyp) || is_binary(column.definition().coltyp))
        column.resize(0);
    mark_set(column, true);
}

void set_from_literal(jet::column& column, const char* text, bool isString)
{
    const JET_COLTYP coltyp = column.definition().coltyp;
    switch (coltyp) {
    case JET_coltypBit: put<uint8_t>(column, text[0] == '0' ? 0 : 1); break;
    case JET_coltypUnsignedByte: put(column, static_cast<uint8_t>(decimal(text, 0, 255, false))); break;
    case JET_coltypShort: put(column, static_cast<int16_t>(decimal(text, INT16_MIN, INT16_MAX, true))); break;
    case JET_coltypLong: put(column, static_cast<int32_t>(decimal(text, INT32_MIN, INT32_MAX, true))); break;
    case JET_coltypUnsignedLong: put(column, static_cast<uint32_t>(decimal(text, 0, UINT32_MAX, false))); break;
    case JET_coltypUnsignedShort: put(column, static_cast<uint16_t>(decimal(text, 0, UINT16_MAX, false))); break;
    case JET_coltypLongLong: put<int64_t>(column, std::atoll(text)); break;
    case JET_coltypIEEESingle: put(column, static_cast<float>(std::atof(text))); break;
    case JET_coltypIEEEDouble: put(column, std::strtod(text, nullptr)); break;
    case JET_coltypDateTime: {
        if (!isString)
            type_mismatch();
        const Ko::DateTime value = Vu::ParseDateTime(text, 0);
        put(column, value.IsValid() ? ole_date(value) : 0.0);
        break;
    }
    case JET_coltypText:
    case JET_coltypLongText:
        if (!isString)
            type_mismatch();
        column.assign(text, static_cast<uint32_t>(std::strlen(text)));
        break;
    default: type_mismatch();
    }
    mark_set(column, false);
}

void set_from_parameter(jet::column& column, const Ko::Variant& parameter)
{
    const JET_COLTYP coltyp = column.definition().coltyp;
    if (parameter.type == Ko::VariantTypeEmpty) {
        set_null(column);
        return;
    }
    if (is_binary(coltyp)) {
        if (parameter.type != Ko::VariantTypeBlob || !parameter.value.blob) {
            column.flags &= ~static_cast<uint32_t>(jet::column::set);
            return;
        }
        column.assign(parameter.value.blob->GetData(), parameter.value.blob->GetSize());
        mark_set(column, false);
        return;
    }
    Ko::Variant value;
    switch (coltyp) {
    case JET_coltypBit:
        put<uint8_t>(column, converted(parameter, Ko::VariantTypeBool, value) && value.value.boolean ? 1 : 0);
        break;
    case JET_coltypUnsignedByte:
        put<uint8_t>(column, converted(parameter, Ko::VariantTypeUInt8, value) ? value.value.uint8 : 0);
        break;
    case JET_coltypShort:
        put<int16_t>(column, converted(parameter, Ko::VariantTypeInt16, value) ? value.value.int16 : 0);
        break;
    case JET_coltypLong:
        put<int32_t>(column, converted(parameter, Ko::VariantTypeInt32, value) ? value.value.int32 : 0);
        break;
    case JET_coltypIEEESingle:
        put<float>(column, converted(parameter, Ko::VariantTypeFloat32, value) ? value.value.float32 : 0.0f);
        break;
    case JET_coltypIEEEDouble:
        put<double>(column, converted(parameter, Ko::VariantTypeFloat64, value) ? value.value.float64 : 0.0);
        break;
    case JET_coltypDateTime: {
        double date = 0;
        if (converted(parameter, Ko::VariantTypeDateTime, value)) {
            // The calendar fields to the millisecond, as the system conversion takes them.
            Vu::CalendarFields f;
            if (Vu::SplitDateTime(Ko::DateTime{value.value.dateTime}, f))
                date = ole_date(Vu::ComposeDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond));
        }
        put(column, date);
        break;
    }
    case JET_coltypText:
    case JET_coltypLongText: {
        const KoString* s = converted(parameter, Ko::VariantTypeString, value) ? value.value.string : nullptr;
        const char* text = s && s->data ? s->data : "";
        column.assign(text, static_cast<uint32_t>(s && s->data ? strnlen(text, s->length) : 0));
        break;
    }
    case JET_coltypUnsignedLong:
        put<uint32_t>(column, converted(parameter, Ko::VariantTypeUInt32, value) ? value.value.uint32 : 0);
        break;
    case JET_coltypLongLong:
        put<int64_t>(column, converted(parameter, Ko::VariantTypeInt64, value) ? value.value.int64 : 0);
        break;
    case JET_coltypUnsignedShort:
        put<uint16_t>(column, converted(parameter, Ko::VariantTypeUInt16, value) ? value.value.uint16 : 0);
        break;
    default: type_mismatch();
    }
    mark_set(column, false);
}

HRESULT variant_of(const jet::column& column, Ko::Variant& out) noexcept
{
    Vu::Variants::Zero(out);
    if (column.flags & jet::column::null)
        return S_OK;
    const unsigned char* data = column.data();
    auto copy = [&](auto& field, UINT type) {
        std::memcpy(&field, data, sizeof field);
        out.type = type;
        return S_OK;
    };
    switch (column.definition().coltyp) {
    case JET_coltypBit:
        out.type = Ko::VariantTypeBool;
        out.value.boolean = data[0] ? 1 : 0;
        return S_OK;
    case JET_coltypUnsignedByte: return copy(out.value.uint8, Ko::VariantTypeUInt8);
    case JET_coltypShort: return copy(out.value.int16, Ko::VariantTypeInt16);
    case JET_coltypLong: return copy(out.value.int32, Ko::VariantTypeInt32);
    case JET_coltypIEEESingle: return copy(out.value.float32, Ko::VariantTypeFloat32);
    case JET_coltypIEEEDouble: return copy(out.value.float64, Ko::VariantTypeFloat64);
    case JET_coltypUnsignedLong: return copy(out.value.uint32, Ko::VariantTypeUInt32);
    case JET_coltypLongLong: return copy(out.value.int64, Ko::VariantTypeInt64);
    case JET_coltypUnsignedShort: return copy(out.value.uint16, Ko::VariantTypeUInt16);
    case JET_coltypBinary:
    case JET_coltypLongBinary: {
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(data, column.length());
        if (!buffer)
            return E_OUTOFMEMORY;
        out.type = Ko::VariantTypeBlob;
        out.value.blob = buffer;
        return S_OK;
    }
    case JET_coltypText:
    case JET_coltypLongText: {
        KoString* s = Vu::NewString(std::string_view(reinterpret_cast<const char*>(data), column.length()));
        if (!s)
            return E_OUTOFMEMORY;
        out.type = Ko::VariantTypeString;
        out.value.string = s;
        return S_OK;
    }
    default: return Vu::SetError(E_NOTIMPL);
    }
}

}  // namespace ko::ese
