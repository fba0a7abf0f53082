// The date-time exports: argument checks, one operation, and the invalid
// value turned into a result code.
#include <optional>

#include "Ko/DateTime.h"
#include "datetime_calendar.h"
#include "datetime_clock.h"
#include "datetime_format.h"
#include "datetime_parse.h"
#include "kocore/error.h"
#include "kocore/strings.h"

namespace {

// The callers have already checked out. A failed allocation leaves *out null.
HRESULT ReturnText(const std::string& text, KoString** out)
{
    *out = Vu::NewString(std::string_view(text));
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

KO_API HRESULT Ko_GetCurrentDateTime(INT utc, Ko::DateTime* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Guarded turns exceptions such as a failed allocation into result codes, so that they do not
    // leave the exported function.
    return Vu::Guarded([&] {
        *out = Vu::CurrentDateTime(utc != 0);
        return S_OK;
    });
}

KO_API HRESULT Ko_MakeDateTime(const Ko::DateTimeInfo* info, Ko::DateTime* out)
{
    if (!info || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        // Held in a local until it is known to be valid, so a bad date such as 30 February leaves
        // *out as it was.
        Ko::DateTime value = Vu::ComposeDateTime(info->Year, info->Month, info->Day, info->Hour, info->Minute,
                                                 info->Second, info->Millisecond);
        if (!value.IsValid())
            return Vu::SetError(E_INVALIDARG);
        // ComposeDateTime returns kind 0, so setting the bit is enough. Only the exact value 1
        // means UTC here, whereas Ko_GetCurrentDateTime takes any nonzero value.
        if (info->IsUtc == 1)
            value.value |= Ko::DateTime::UtcKind;
        *out = value;
        return S_OK;
    });
}

KO_API HRESULT Ko_GetDateTimeInfo(Ko::DateTime value, Ko::DateTimeInfo* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Vu::CalendarFields f;
        if (!Vu::SplitDateTime(value, f))
            return Vu::SetError(E_INVALIDARG);
        Ko::DateTimeInfo info{};
        // The casts lose nothing: a successful split gives years up to 9999, milliseconds up to
        // 999 and other fields up to 59. Ticks below the millisecond have no field, so they are
        // lost when a value goes through here and back through Ko_MakeDateTime.
        info.Year = static_cast<uint16_t>(f.year);
        info.Month = static_cast<uint8_t>(f.month);
        info.Day = static_cast<uint8_t>(f.day);
        info.DayOfWeek = static_cast<uint8_t>(f.dayOfWeek);
        info.Hour = static_cast<uint8_t>(f.hour);
        info.Minute = static_cast<uint8_t>(f.minute);
        info.Second = static_cast<uint8_t>(f.second);
        info.Millisecond = static_cast<uint16_t>(f.millisecond);
        info.IsUtc = f.utc ? 1 : 0;
        *out = info;
        return S_OK;
    });
}

KO_API HRESULT Ko_ParseDateTime(KoString* text, Ko::DateTimeFormat format, Ko::DateTime* out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const Ko::DateTime value = Vu::ParseDateTime(Vu::StringView(text), format);
        // Unreadable text gives E_FAIL and leaves *out unwritten. E_INVALIDARG is kept for a
        // missing out, so callers can tell the two apart.
        if (!value.IsValid())
            return Vu::SetError(E_FAIL);
        *out = value;
        return S_OK;
    });
}

KO_API HRESULT Ko_FormatDateTime(Ko::DateTime value, Ko::DateTimeFormat format, KoString** out)
{
    if (!out || !value.IsValid())
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Vu::CalendarFields f;
        // Serves as a range check only; the fields are not used. Without it the formatter would
        // return an empty text and the export would report success.
        if (!Vu::SplitDateTime(value, f))
            return Vu::SetError(E_INVALIDARG);  // ticks past 9999-12-31
        return ReturnText(Vu::FormatDateTimeNumbered(value, format), out);
    });
}

KO_API HRESULT Ko_FormatCustomDateTime(Ko::DateTime value, KoString* pattern, KoString** out)
{
    if (!out || !value.IsValid())
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        Vu::CalendarFields f;
        if (!Vu::SplitDateTime(value, f))
            return Vu::SetError(E_INVALIDARG);
        // For a null pattern this stays without a value, and FormatDateTime then chooses the
        // pattern by the time of day.
        std::optional<std::string_view> patternText;
        if (pattern)
            patternText = Vu::StringView(pattern);
        return ReturnText(Vu::FormatDateTime(value, patternText, Vu::DateTimeLocale::Default()), out);
    });
}
