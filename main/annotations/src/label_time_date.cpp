/*
 * Builds a text label whose text is generated from a stored moment and a set of format options.
 * Pressing the mouse takes the current time, dragging moves the label, and releasing formats the
 * text into the inherited text record, which the base class then draws. FormatText also requests a
 * new fit, so the box follows the text at the next draw. In stored form the options follow the two
 * base records, and an older version holding a style number is still accepted.
 */
#include "annotations/label_time_date.h"

#include <cstring>
#include <ctime>

#include "annotations/label_properties.h"
#include "platform/ui/wnd.h"
#include "utility/date_time_text.h"

namespace {

constexpr int kTimeDateTotal =
    sizeof(LabelCommonRecord) + sizeof(LabelTextRecord) + sizeof(LabelTimeDateRecord);

const char* TimePattern(const LabelTimeDateRecord& o)
{
    static const char* const patterns[8] = {"%#I:%M%p",    "%I:%M%p",    "%#I:%M:%S%p", "%I:%M:%S%p",
                                            "%#H:%M",      "%H:%M",      "%#H:%M:%S",   "%H:%M:%S"};
    // The flags form a three-bit index: 24-hour without padding but with seconds is 4 + 2 = 6,
    // "%#H:%M:%S". The # drops the leading zero.
    return patterns[(o.hours24 ? 4 : 0) + (o.seconds ? 2 : 0) + (o.zeroPadHour ? 1 : 0)];
}

// The weekday affects long dates only; zero padding and the full year affect short dates only.
const char* DatePattern(const LabelTimeDateRecord& o)
{
    if (o.longDate) {
        if (o.weekday)
            return o.dayFirst ? "%A, %d %B, %Y" : "%A, %B %d, %Y";
        return o.dayFirst ? "%d %B, %Y" : "%B %d, %Y";
    }
    static const char* const patterns[8] = {"%#m/%#d/%y", "%#m/%#d/%Y", "%m/%d/%y", "%m/%d/%Y",
                                            "%#d/%#m/%y", "%#d/%#m/%Y", "%d/%m/%y", "%d/%m/%Y"};
    return patterns[(o.dayFirst ? 4 : 0) + (o.zeroPadDate ? 2 : 0) + (o.fullYear ? 1 : 0)];
}

std::string Formatted(const char* pattern, uint32_t moment)
{
    // Moment 0 means no time has been taken yet and gives empty text.
    if (moment == 0)
        return {};
    const std::time_t t = static_cast<std::time_t>(moment);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return {};
    return OSPFormatTm(pattern, local).GetString();
}

}  // namespace

std::string FormatLabelMoment(uint32_t moment, const LabelTimeDateRecord& options)
{
    const std::string time = Formatted(TimePattern(options), moment);
    const std::string date = Formatted(DatePattern(options), moment);
    if (options.parts == kTimeDateBoth)
        return date + "  " + time;
    if (options.parts == kTimeDateDateOnly)
        return date;
    return time;
}

// Styles 0 to 2 are long dates and 3 to 5 padded short ones; 2, 4 and 5 omit the time. A higher
// style is refused with the options untouched.
BOOL LabelTimeDateOptionsOfStyle(uint32_t style, LabelTimeDateRecord& o)
{
    if (style > 5)
        return FALSE;
    o.dayFirst = o.hours24 = o.zeroPadHour = o.seconds = o.weekday = 0;
    o.longDate = style <= 2 ? 1 : 0;
    o.parts = style == 2 || style >= 4 ? kTimeDateDateOnly : kTimeDateBoth;
    o.fullYear = style <= 2 ? 1 : 0;
    o.zeroPadDate = style >= 3 ? 1 : 0;
    o.weekday = style == 0 ? 1 : 0;
    return TRUE;
}

LabelTimeDateRecord& CLabelTimeDate::DefaultOptions()
{
    // The initializers are positional, so reordering the record's fields would change these
    // defaults.
    static LabelTimeDateRecord defaults{kLabelTimeDateSignature, kLabelTimeDateVersion, 0, 1, kTimeDateBoth, 0, 1,
                                        0, 0, 0, 0, 1};
    return defaults;
}

CLabelTimeDate::CLabelTimeDate()
{
    m_record.kind = kLabelKindTimeDate;
    m_type.dynamicEdges = 1;
    m_options = DefaultOptions();
    m_options.signature = kLabelTimeDateSignature;
    m_options.version = kLabelTimeDateVersion;
    // The defaults may be a copy of another label's options, moment included, so it is cleared.
    m_options.moment = 0;
}

LabelRecordBuffer CLabelTimeDate::GetRecord(int& size) const
{
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTimeDateTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    std::memcpy(buffer.get() + sizeof m_record + sizeof m_type, &m_options, sizeof m_options);
    size = kTimeDateTotal;
    return buffer;
}

int CLabelTimeDate::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kTimeDateTotal)
        return -1;
    LabelTimeDateRecord read;
    std::memcpy(&read, data + sizeof(LabelCommonRecord) + sizeof(LabelTextRecord), sizeof read);
    // Checked before SetTextRecord, so a bad third part is refused while the label is still
    // unchanged.
    if (read.signature != kLabelTimeDateSignature ||
        (read.version != kLabelTimeDateVersion && read.version != kLabelTimeDateStyleVersion))
        return -1;
    const int used = SetTextRecord(data, size);
    if (used < 0)
        return -1;
    if (read.version == kLabelTimeDateVersion) {
        m_options = read;
    } else {
        // Offset 12 of an old record is its style, in place of the long-date flag.
        m_options.moment = read.moment;
        // The signature and version in m_options stay current, so an old record is saved again in
        // the new form. A style above 5 keeps the existing options.
        LabelTimeDateOptionsOfStyle(read.longDate, m_options);
    }
    UpdateHandles();
    return used + static_cast<int>(sizeof read);
}

CLabelObject* CLabelTimeDate::Clone() const
{
    auto* copy = new (std::nothrow) CLabelTimeDate;
    if (copy != nullptr) {
        copy->CopyTextLabel(*this);
        copy->m_options = m_options;
    }
    return copy;
}

BOOL CLabelTimeDate::OnLButtonDown(CWnd* view, UINT, int, int)
{
    if (view != nullptr)
        view->SetCapture();
    // The time is that of the press, not of the release.
    m_options.moment = static_cast<uint32_t>(std::time(nullptr));
    return TRUE;
}

BOOL CLabelTimeDate::OnLButtonUp(CWnd*, UINT, int x, int y)
{
    ReleaseCapture();
    m_record.x = x;
    m_record.y = y;
    UpdateHandles();
    FormatText();
    return TRUE;
}

BOOL CLabelTimeDate::OnMouseMove(CWnd*, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    m_record.x = x;
    m_record.y = y;
    UpdateHandles();
    return TRUE;
}

void CLabelTimeDate::FormatText()
{
    SetText(FormatLabelMoment(m_options.moment, m_options));
    m_recalcSize = TRUE;
}

// The format dialog works on a copy, so cancelling it changes nothing. Its result is formatted
// first, so the text dialog opens with the new text.
BOOL CLabelTimeDate::ShowProperties(const COIPImage* image)
{
    LabelTimeDateRecord chosen = m_options;
    if (!RunTimeDateFormat(chosen))
        return FALSE;
    m_options = chosen;
    DefaultOptions() = m_options;
    FormatText();
    if (!RunTextProperties(*this, image))
        return FALSE;  // the new options and text stay
    // The text dialog can switch dynamic edges off; this label turns them on again.
    m_type.dynamicEdges = 1;
    return TRUE;
}
