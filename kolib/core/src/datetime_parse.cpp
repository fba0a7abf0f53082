#include "datetime_parse.h"

#include "datetime_calendar.h"
#include "datetime_clock.h"
#include "datetime_tokens.h"

namespace Vu {
namespace {

using Ko::DateTime;
using namespace DateTimeText;

constexpr DateTime kInvalid = DateTime::Invalid();

// Year of a number token: two digits 30 and up are 19xx, below 30 20xx; three
// digits from 100 add 1000, below 100 add 2000; more than four digits: none.
int ExpandYear(const Token& t)
{
    if (t.digits > 4)
        return -1;
    const int v = static_cast<int>(t.value);
    if (t.digits == 4)
        return v;
    if (t.digits == 3)
        return v >= 100 ? v + 1000 : v + 2000;
    return v >= 30 ? v + 1900 : v + 2000;
}

int ClampField(const Token& t)
{
    return t.value > 1000000 ? 1000000 : static_cast<int>(t.value);
}

struct Clock {
    int64_t hour = 0;
    int64_t minute = 0;
    int64_t second = 0;
    uint32_t fraction = 0;
};

DateTime Build(int year, int month, int day, const Clock& clock)
{
    if (year < 0)
        return kInvalid;
    return ComposeDateTime(year, month, day, clock.hour, clock.minute, clock.second, 0, clock.fraction);
}

// Moves a value by a zone offset to UTC: "+" offsets are subtracted, "-" added.
DateTime ApplyZone(DateTime value, bool plus, int64_t offsetMinutes)
{
    if (!value.IsValid())
        return kInvalid;
    const int64_t ticks = static_cast<int64_t>(value.Ticks());
    const int64_t shift = offsetMinutes * static_cast<int64_t>(DateTime::TicksPerMinute);
    const int64_t moved = plus ? ticks - shift : ticks + shift;
    if (moved < 0 || moved > static_cast<int64_t>(kMaxDateTimeTicks))
        return kInvalid;
    return DateTime{static_cast<uint64_t>(moved) | DateTime::UtcKind};
}

class Grammar {
public:
    explicit Grammar(const TokenList& tokens) : t(tokens) {}

    DateTime Iso();
    DateTime Dicom();
    DateTime DicomTime();
    DateTime Rfc1123(bool automatic);
    DateTime MonthNameFirst(bool automatic, bool numberFirst);
    DateTime Numeric(int order);  // 7 month/day/year, 8 day/month/year, 9 year/month/day
    DateTime Automatic();

private:
    bool Is(TokenKind kind) const { return t.Is(i, kind); }
    bool Is(int at, TokenKind kind) const { return t.Is(at, kind); }
    bool Accept(TokenKind kind)
    {
        if (!Is(kind))
            return false;
        ++i;
        return true;
    }
    bool AtEnd() const { return i >= t.Count(); }

    // hour [":" minute [":" second ["." fraction]]] [AM|PM]
    bool ReadTime(Clock& clock);
    // [":" second ["." fraction]], after the minute.
    void ReadSeconds(Clock& clock);
    // A zone offset after "+" or "-": hhmm, or hh [":" mm].
    bool ReadOffset(int64_t& minutes);
    // DateTime with an optional trailing "GMT" that makes it UTC.
    DateTime WithGmt(DateTime value)
    {
        if (value.IsValid() && Accept(TokenKind::GMT))
            value.value |= DateTime::UtcKind;
        return value;
    }

    const TokenList& t;
    int i = 0;
};

void Grammar::ReadSeconds(Clock& clock)
{
    if (Is(TokenKind::Colon) && Is(i + 1, TokenKind::Number)) {
        clock.second = t[i + 1].value;
        i += 2;
        if (Is(TokenKind::Dot) && Is(i + 1, TokenKind::Number)) {
            clock.fraction = t[i + 1].fraction;
            i += 2;
        }
    }
}

bool Grammar::ReadTime(Clock& clock)
{
    if (!Is(TokenKind::Number))
        return false;
    clock.hour = t[i++].value;
    if (Is(TokenKind::Colon) && Is(i + 1, TokenKind::Number)) {
        clock.minute = t[i + 1].value;
        i += 2;
        ReadSeconds(clock);
    }
    if (Accept(TokenKind::AM)) {
        if (clock.hour == 12)
            clock.hour = 0;
        else if (clock.hour > 12)
            clock.hour -= 12;
    } else if (Accept(TokenKind::PM)) {
        if (clock.hour < 12)
            clock.hour += 12;
    }
    return true;
}

bool Grammar::ReadOffset(int64_t& minutes)
{
    if (!Is(TokenKind::Number))
        return false;
    const Token& first = t[i++];
    if (first.digits == 4) {
        minutes = first.value / 100 * 60 + first.value % 100;
        return true;
    }
    if (first.digits > 2)
        return false;
    minutes = first.value * 60;
    if (Is(TokenKind::Colon) && Is(i + 1, TokenKind::Number)) {
        minutes += t[i + 1].value;
        i += 2;
    }
    return true;
}

DateTime Grammar::Iso()
{
    if (t.failed || !Is(TokenKind::Number))
        return kInvalid;
    const int year = ExpandYear(t[i++]);
    int month = 1;
    int day = 1;
    if (Accept(TokenKind::Minus)) {
        if (!Is(TokenKind::Number))
            return kInvalid;
        month = ClampField(t[i++]);
        if (Accept(TokenKind::Minus)) {
            if (!Is(TokenKind::Number))
                return kInvalid;
            day = ClampField(t[i++]);
        }
    }
    Clock clock;
    const bool hasT = Accept(TokenKind::T);
    if (hasT && AtEnd())
        return kInvalid;
    if (!hasT && !Is(TokenKind::Number))
        return Build(year, month, day, clock);
    if (!Is(TokenKind::Number))
        return kInvalid;
    // A number right after the date must be the hour of a time with minutes;
    // one after a month without "-" is a missing separator.
    clock.hour = t[i++].value;
    if (!Accept(TokenKind::Colon) || !Is(TokenKind::Number))
        return kInvalid;
    clock.minute = t[i++].value;
    ReadSeconds(clock);
    DateTime value = Build(year, month, day, clock);
    if (Accept(TokenKind::Z)) {
        if (value.IsValid())
            value.value |= DateTime::UtcKind;
        return value;
    }
    if (Is(TokenKind::Plus) || Is(TokenKind::Minus)) {
        const bool plus = Is(TokenKind::Plus);
        ++i;
        int64_t minutes = 0;
        if (!ReadOffset(minutes))
            return kInvalid;
        return ApplyZone(value, plus, minutes);
    }
    return value;
}

DateTime Grammar::Dicom()
{
    if (t.failed || !Is(TokenKind::Number))
        return kInvalid;
    const int year = ExpandYear(t[i++]);
    int fields[5] = {1, 1, 0, 0, 0};
    int count = 0;
    while (count < 5 && Is(TokenKind::Number))
        fields[count++] = static_cast<int>(t[i++].value);
    Clock clock{fields[2], fields[3], fields[4], 0};
    if (Is(TokenKind::Dot)) {
        if (count < 5)
            return kInvalid;  // a fraction belongs to the seconds
        clock.fraction = t[i + 1].fraction;
        i += 2;
    }
    const DateTime value = Build(year, fields[0], fields[1], clock);
    if (Is(TokenKind::Plus) || Is(TokenKind::Minus)) {
        const bool plus = Is(TokenKind::Plus);
        const int64_t minutes = t[i + 1].value * 60 + t[i + 3].value;
        return ApplyZone(value, plus, minutes);
    }
    return value;
}

DateTime Grammar::DicomTime()
{
    if (t.failed || !Is(TokenKind::Number))
        return kInvalid;
    int64_t fields[3] = {0, 0, 0};
    int count = 0;
    while (count < 3 && Is(TokenKind::Number))
        fields[count++] = t[i++].value;
    Clock clock{fields[0], fields[1], fields[2], 0};
    if (Is(TokenKind::Dot)) {
        if (count < 3)
            return kInvalid;
        clock.fraction = t[i + 1].fraction;
    }
    return Build(1, 1, 1, clock);
}

DateTime Grammar::Rfc1123(bool automatic)
{
    if (t.failed)
        return kInvalid;
    Accept(TokenKind::DayName);
    Clock clock;
    if (automatic && Is(TokenKind::MonthName)) {
        // The "C" form: month name, day, time, year.
        const int month = static_cast<int>(t[i++].value);
        if (!Is(TokenKind::Number))
            return kInvalid;
        const int day = ClampField(t[i++]);
        if (!ReadTime(clock) || !Is(TokenKind::Number))
            return kInvalid;
        const int year = ExpandYear(t[i++]);
        return WithGmt(Build(year, month, day, clock));
    }
    if (!Is(TokenKind::Number))
        return kInvalid;
    const int day = ClampField(t[i++]);
    if (automatic)
        Accept(TokenKind::Minus);
    if (!Is(TokenKind::MonthName))
        return kInvalid;
    const int month = static_cast<int>(t[i++].value);
    if (automatic)
        Accept(TokenKind::Minus);
    if (!Is(TokenKind::Number))
        return kInvalid;
    const int year = ExpandYear(t[i++]);
    ReadTime(clock);
    return WithGmt(Build(year, month, day, clock));
}

DateTime Grammar::MonthNameFirst(bool automatic, bool numberFirst)
{
    if (t.failed)
        return kInvalid;
    int month = 0;
    if (Is(TokenKind::MonthName) || (numberFirst && Is(TokenKind::Number)))
        month = ClampField(t[i++]);
    else
        return kInvalid;
    if (!Is(TokenKind::Number))
        return kInvalid;
    Clock clock;
    if (automatic && !Is(i + 1, TokenKind::Number)) {
        // A month name and a year alone: the first of that month.
        return Build(ExpandYear(t[i]), month, 1, clock);
    }
    if (automatic && Is(i + 2, TokenKind::Colon)) {
        // Month name, day, time, year.
        const int day = ClampField(t[i++]);
        if (!ReadTime(clock) || !Is(TokenKind::Number))
            return kInvalid;
        const int year = ExpandYear(t[i++]);
        return WithGmt(Build(year, month, day, clock));
    }
    const int day = ClampField(t[i++]);
    if (!Is(TokenKind::Number))
        return kInvalid;
    const int year = ExpandYear(t[i++]);
    ReadTime(clock);
    return WithGmt(Build(year, month, day, clock));
}

DateTime Grammar::Numeric(int order)
{
    if (t.failed || !Is(TokenKind::Number))
        return kInvalid;
    const Token first = t[i++];
    auto separator = [&] {
        if (Is(TokenKind::Slash) || Is(TokenKind::Dot))
            ++i;
    };
    const int afterFirst = i;
    separator();
    Token second;
    bool haveSecond = false;
    if (Is(TokenKind::Number) || Is(TokenKind::MonthName)) {
        second = t[i++];
        haveSecond = true;
    } else {
        i = afterFirst;
    }
    Token third;
    bool haveThird = false;
    if (haveSecond) {
        const int afterSecond = i;
        separator();
        // A number followed by ":" is the hour of a time, not a date field.
        if (Is(TokenKind::Number) && !Is(i + 1, TokenKind::Colon)) {
            third = t[i++];
            haveThird = true;
        } else {
            i = afterSecond;
        }
    }
    Clock clock;
    const DateTime now = CurrentDateTime(false);
    CalendarFields today;
    SplitDateTime(now, today);
    if (!haveSecond) {
        switch (order) {
        case 7: return Build(today.year, ClampField(first), 1, clock);
        case 8: return Build(today.year, 1, ClampField(first), clock);
        default: return Build(ExpandYear(first), 1, 1, clock);
        }
    }
    if (!haveThird) {
        if (order == 9)
            return Build(ExpandYear(first), ClampField(second), 1, clock);
        return Build(ExpandYear(second), ClampField(first), 1, clock);
    }
    int year = 0;
    int month = 0;
    int day = 0;
    switch (order) {
    case 7: month = ClampField(first); day = ClampField(second); year = ExpandYear(third); break;
    case 8: day = ClampField(first); month = ClampField(second); year = ExpandYear(third); break;
    default: year = ExpandYear(first); month = ClampField(second); day = ClampField(third); break;
    }
    ReadTime(clock);
    return WithGmt(Build(year, month, day, clock));
}

DateTime Grammar::Automatic()
{
    if (t.Count() == 0)
        return kInvalid;
    const Token& a = t[0];
    if (a.kind == TokenKind::DayName)
        return Rfc1123(true);
    if (a.kind == TokenKind::MonthName)
        return MonthNameFirst(true, false);
    if (a.kind != TokenKind::Number)
        return Numeric(7);  // fails: the first field must be a number
    if (t.Count() == 1 || t.Is(1, TokenKind::Minus))
        return Iso();

    const int bIndex = (t.Is(1, TokenKind::Slash) || t.Is(1, TokenKind::Dot)) ? 2 : 1;
    if (!t.Is(bIndex, TokenKind::Number) && !t.Is(bIndex, TokenKind::MonthName))
        return Numeric(9);
    const Token& b = t[bIndex];
    int cIndex = bIndex + 1;
    if (t.Is(cIndex, TokenKind::Slash) || t.Is(cIndex, TokenKind::Dot))
        ++cIndex;
    const bool hasC = t.Is(cIndex, TokenKind::Number);
    if (!hasC)
        return a.digits <= 2 && a.value <= 12 ? Numeric(8) : Numeric(9);
    const Token& c = t[cIndex];
    if (a.digits > 2)
        return Numeric(9);
    if (c.digits >= 3)
        return Numeric(8);
    if (b.kind == TokenKind::MonthName)
        return a.value < 32 ? Numeric(8) : Numeric(9);
    if (a.value >= 32)
        return Numeric(9);
    if (c.value < 32)
        return a.value > 12 ? Numeric(8) : Numeric(7);
    return b.value > 12 ? Numeric(8) : Numeric(7);
}

}  // namespace

DateTime ParseDateTime(std::string_view text, int number)
{
    switch (number) {
    case 1: return Grammar(ScanIso8601(text)).Iso();
    case 2: {
        const DateTime value = Grammar(ScanDicomDateTime(text)).Dicom();
        if (!value.IsValid())
            return kInvalid;
        return DateTime{value.Ticks() - TimeOfDayTicks(value)};
    }
    case 3: return Grammar(ScanDicomTime(text)).DicomTime();
    case 4: return Grammar(ScanDicomDateTime(text)).Dicom();
    case 5: return Grammar(ScanRfc1123(text)).Rfc1123(false);
    case 6: return Grammar(ScanGeneral(text)).MonthNameFirst(false, true);
    case 7:
    case 8:
    case 9: return Grammar(ScanNumericDate(text)).Numeric(number);
    default: return Grammar(ScanGeneral(text)).Automatic();
    }
}

}  // namespace Vu
