/*
 * Keeps a text label as two plain structs, one common and one for text, and lets the user drag out
 * its box, edit it, draw it and store it as raw bytes. Positions and sizes are held unzoomed; Draw
 * and DrawTracking apply zoom and offset on output. Two function-level statics hold the defaults:
 * the constructor reads them, while LoadClassDefaults and CopyToDefaults change them. Fitting the
 * box to the text waits until a device context is at hand, so a drawing call may alter the stored
 * width and height.
 */
#include "annotations/label_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/codepage.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/wnd.h"

namespace {

// The struct sizes are part of the stored format: GetRecord writes exactly this many bytes, and
// SetTextRecord refuses fewer.
constexpr int kTextRecordTotal = sizeof(LabelCommonRecord) + sizeof(LabelTextRecord);

LabelTextRecord BuiltInTextDefaults()
{
    LabelTextRecord record{};
    record.justify = kLabelJustifyLeft;
    // A negative height asks GDI for a character height rather than a cell height.
    record.font.lfHeight = -19;
    record.font.lfWeight = 400;
    record.font.lfQuality = 5;
    std::strcpy(record.font.lfFaceName, "MS Shell Dlg");
    record.transparent = 1;
    return record;
}

// Truncates toward zero, so 1.5 times -19 gives -28. Clamping comes before the cast because
// converting an out-of-range double to int is undefined; a non-finite product gives 0.
int ScaledCount(double factor, int value)
{
    const double v = std::trunc(factor * value);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// Adds a half before truncating: 0.5 times 5 gives 3. A result of 0 becomes 1, because a zero side
// means "no box" to the tracking code; 0.1 times 3 would otherwise vanish.
int ScaledBoxSide(double factor, int32_t side)
{
    const double rounded = std::trunc(factor * side + 0.5);
    const int out =
        std::isfinite(rounded) ? static_cast<int>(std::clamp(rounded, double(INT_MIN), double(INT_MAX))) : 0;
    return out == 0 ? 1 : out;
}

UINT JustifyFlags(uint32_t justify)
{
    if (justify == kLabelJustifyCenter)
        return DT_CENTER;
    if (justify == kLabelJustifyRight)
        return DT_RIGHT;
    return DT_LEFT;
}

}  // namespace

// Raw bytes need not contain terminators, yet both fields are later read as C strings, so the last
// byte of each is forced to zero.
void TerminateLabelTextFields(LabelTextRecord& record)
{
    record.text[kLabelTextBytes - 1] = '\0';
    record.font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

LabelCommonRecord& CLabelText::DefaultCommon()
{
    static LabelCommonRecord defaults{kLabelCommonSignature, kLabelRecordVersion, 0, 0, kLabelKindText,
                                      kLabelSchemeColor, -25, 0, 1, 0, 0};
    return defaults;
}

LabelTextRecord& CLabelText::DefaultType()
{
    static LabelTextRecord defaults = BuiltInTextDefaults();
    return defaults;
}

BOOL CLabelText::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    // Reading into a scratch record keeps the text defaults intact when the read fails. Only style
    // fields are then taken over, not the stored text or box size.
    auto read = std::make_unique<LabelTextRecord>();
    if (!ReadFully(fd, read.get(), sizeof(LabelTextRecord)))
        return FALSE;
    TerminateLabelTextFields(*read);
    LabelTextRecord& defaults = DefaultType();
    defaults.justify = read->justify;
    defaults.font = read->font;
    defaults.transparent = read->transparent;
    defaults.background = read->background;
    defaults.dynamicEdges = read->dynamicEdges;
    return TRUE;
}

BOOL CLabelText::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) &&
           WriteFully(fd, &DefaultType(), sizeof(LabelTextRecord));
}

// Copies the style fields one by one, since CopyToDefaults can leave a whole label in the
// defaults, including its text and box size.
CLabelText::CLabelText() : CLabelObject(kLabelKindText)
{
    const LabelTextRecord& defaults = DefaultType();
    m_type.signature = kLabelTextSignature;
    m_type.version = kLabelRecordVersion;
    m_type.justify = defaults.justify;
    m_type.font = defaults.font;
    m_type.transparent = defaults.transparent;
    m_type.background = defaults.background;
    m_type.dynamicEdges = defaults.dynamicEdges;
    InitFromDefaults(kLabelKindText, DefaultCommon());
}

// Returns null when allocation fails, and leaves size untouched in that case.
LabelRecordBuffer CLabelText::GetRecord(int& size) const
{
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTextRecordTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kTextRecordTotal;
    return buffer;
}

// Returns the bytes consumed, or -1. The text signature and version are checked before
// SetCommonRecord, so a mismatch there is refused while the label is still unchanged. Handles are
// left to the caller, which lets a derived label load its own part first.
int CLabelText::SetTextRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kTextRecordTotal)
        return -1;
    uint32_t signature = 0;
    uint32_t version = 0;
    // Copied out with memcpy because data need not be aligned for a uint32_t.
    std::memcpy(&signature, data + sizeof(LabelCommonRecord), 4);
    std::memcpy(&version, data + sizeof(LabelCommonRecord) + 4, 4);
    if (signature != kLabelTextSignature || version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    std::memcpy(&m_type, data + sizeof(LabelCommonRecord), sizeof m_type);
    TerminateLabelTextFields(m_type);
    return kTextRecordTotal;
}

int CLabelText::SetRecord(const BYTE* data, int size)
{
    const int used = SetTextRecord(data, size);
    if (used < 0)
        return -1;
    UpdateHandles();
    return used;
}

// The pending fit flag travels with the copy, so a label still waiting to be fitted is fitted in
// its copy as well.
void CLabelText::CopyTextLabel(const CLabelText& from)
{
    m_record = from.m_record;
    m_type = from.m_type;
    m_anchor = from.m_anchor;
    m_recalcSize = from.m_recalcSize;
    UpdateHandles();
}

CLabelObject* CLabelText::Clone() const
{
    auto* copy = new (std::nothrow) CLabelText;
    if (copy != nullptr)
        copy->CopyTextLabel(*this);
    return copy;
}

BOOL CLabelText::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelText::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelText::SupportsInvertedDrawing() const
{
    return TRUE;
}

// Empty text is stored as one space, because the fitting code skips a label whose first byte is
// zero. Tabs become five spaces before the length limit is applied, so "a\tb" counts as seven
// bytes.
void CLabelText::SetText(std::string_view text)
{
    std::string expanded;
    if (text.empty())
        expanded = " ";
    for (char c : text) {
        if (c == '\t')
            expanded += "     ";
        else
            expanded += c;
    }
    const size_t length = qm::platform::Utf8TruncatedLength(expanded, kLabelTextBytes - 1);
    std::memcpy(m_type.text, expanded.data(), length);
    m_type.text[length] = '\0';
}

// Sides are signed: from x 100 to x 40 the width is -60. The subtraction is done in 64 bits so
// that distant points cannot overflow.
void CLabelText::SetExtent(int x, int y)
{
    m_type.width = static_cast<int32_t>(std::clamp<int64_t>(int64_t(x) - m_record.x, INT_MIN, INT_MAX));
    m_type.height = static_cast<int32_t>(std::clamp<int64_t>(int64_t(y) - m_record.y, INT_MIN, INT_MAX));
}

void CLabelText::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = ScaledCount(sx, m_record.x);
    m_record.y = ScaledCount(sy, m_record.y);
    // The pen size is unsigned, so it is rounded and clamped here to the 32-bit unsigned range
    // instead of going through the int helpers.
    const double pen = std::trunc(sx * m_record.penSize + 0.5);
    m_record.penSize = std::isfinite(pen) ? static_cast<uint32_t>(std::clamp(pen, 0.0, 4294967295.0)) : 0;
    m_type.width = ScaledBoxSide(sx, m_type.width);
    m_type.height = ScaledBoxSide(sy, m_type.height);
    m_type.font.lfWidth = ScaledCount(sx, m_type.font.lfWidth);
    m_type.font.lfHeight = ScaledCount(sy, m_type.font.lfHeight);
    UpdateHandles();
}

void CLabelText::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    const CRect box = DragCorner(GetBounds(), handle, x, y);
    m_record.x = box.left;
    m_record.y = box.top;
    m_type.width = box.Width();
    m_type.height = box.Height();
    UpdateHandles();
}

void CLabelText::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    // The old top left corner lands on the opposite edge after mirroring, so the width or height
    // is subtracted to get the new origin. If x mirrors to 170 and the width is 50, the new left
    // is 120.
    const CPoint mirrored = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    if (horizontal)
        m_record.x = clampInt(int64_t(mirrored.x) - m_type.width);
    else
        m_record.y = clampInt(int64_t(mirrored.y) - m_type.height);
    UpdateHandles();
}

// Only the stored corner is rotated; the box keeps its width and height, and the text stays
// upright.
void CLabelText::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint corner = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    m_record.x = corner.x;
    m_record.y = corner.y;
    UpdateHandles();
}

void CLabelText::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

// A zero size marks that no outline is on screen yet; the move and release handlers test it before
// erasing. Capture keeps mouse messages coming when the pointer leaves the view.
BOOL CLabelText::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    m_anchor = CPoint(x, y);
    m_record.x = x;
    m_record.y = y;
    m_type.width = m_type.height = 0;
    return TRUE;
}

BOOL CLabelText::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    // Tracking inverts pixels, so drawing the outline again at its old extent erases it. This has
    // to happen before SetExtent changes the box.
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    SetExtent(x, y);
    if (m_type.width == 0 || m_type.height == 0)
        return FALSE;
    return EditProperties(GetViewImage(view));
}

// The order is erase, change, draw. Changing the extent first would leave the old outline on
// screen.
BOOL CLabelText::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    SetExtent(x, y);
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    return TRUE;
}

CRect CLabelText::GetBounds() const
{
    const auto clampInt = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    return CRect(m_record.x, m_record.y, clampInt(int64_t(m_record.x) + m_type.width),
                 clampInt(int64_t(m_record.y) + m_type.height));
}

BOOL CLabelText::ShowProperties(const COIPImage* image)
{
    return RunTextProperties(*this, image);
}

BOOL CLabelText::HitTest(CPoint point, uint32_t* handle)
{
    return HitTestBox(point, handle);
}

// Clears the pending flag before anything can fail, so one request leads to one attempt.
// DT_CALCRECT adjusts the rectangle without drawing, and the appended letters widen the measured
// last line.
void CLabelText::FitToText(CDC* dc)
{
    m_recalcSize = FALSE;
    if (dc == nullptr || m_type.text[0] == '\0')
        return;
    CFont font;
    if (!font.CreateFontIndirect(&m_type.font))
        return;
    CFont* previous = dc->SelectObject(&font);
    CString measured;
    measured.Format("%sWWW", m_type.text);
    CRect box(m_record.x, m_record.y, m_record.x + 100, m_record.y);
    dc->DrawText(measured, &box, DT_CALCRECT | DT_NOPREFIX | JustifyFlags(m_type.justify));
    // The local font must be out of the device context before it is destroyed at the end of the
    // method.
    if (previous != nullptr)
        dc->SelectObject(previous);
    m_type.width = box.Width();
    m_type.height = box.Height();
    UpdateHandles();
}

void CLabelText::FitWhenDue(CDC* dc)
{
    // Dynamic edges refit on each call; otherwise a fit happens once, after m_recalcSize was set.
    if ((m_recalcSize || m_type.dynamicEdges != 0) && m_type.text[0] != '\0')
        FitToText(dc);
}

// The stored colors count only in the color scheme. The other two use fixed black and white,
// chosen by whether the background is transparent, and an unknown scheme draws nothing.
void CLabelText::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr)
        return;
    FitWhenDue(dc);
    COLORREF textColor = m_record.color;
    COLORREF background = m_type.background;
    int rop = R2_COPYPEN;
    const bool transparent = m_type.transparent != 0;
    switch (m_record.colorScheme) {
    case kLabelSchemeColor:
        break;
    case kLabelSchemeXor:
        rop = R2_NOT;
        textColor = transparent ? 0x000000u : 0xFFFFFFu;
        background = 0x000000u;
        break;
    case kLabelSchemeWatermark:
        rop = R2_MERGEPEN;
        textColor = transparent ? 0xFFFFFFu : 0x000000u;
        background = 0xFFFFFFu;
        break;
    default:
        return;
    }
    // Zoom is applied to a copy, so the stored font stays unzoomed. At zoom 0.5 a height of -19
    // becomes -9.
    LOGFONT scaled = m_type.font;
    scaled.lfHeight = ScaledCount(zoom, scaled.lfHeight);
    scaled.lfWidth = ScaledCount(zoom, scaled.lfWidth);
    scaled.lfWeight = ScaledCount(zoom, scaled.lfWeight);
    // GDI takes height 0 as a request for its default size, which would make text grow at tiny
    // zooms.
    if (scaled.lfHeight == 0)
        scaled.lfHeight = 1;
    CFont font;
    // Leaving here is harmless to the device context, since none of its state has been changed
    // yet.
    if (!font.CreateFontIndirect(&scaled))
        return;
    CFont* previousFont = dc->SelectObject(&font);
    const int previousMode = dc->SetBkMode(transparent ? TRANSPARENT : OPAQUE);
    const COLORREF previousBackground = dc->SetBkColor(background);
    const COLORREF previousText = dc->SetTextColor(textColor);
    const int previousRop = dc->SetROP2(rop);
    // The far edges round, so a box fitted at zoom 1 never loses its last column.
    CRect box(LabelDeviceCoordinate(m_record.x, zoom, dx), LabelDeviceCoordinate(m_record.y, zoom, dy),
              LabelDeviceCoordinate(zoom * (double(m_record.x) + m_type.width) + 0.5, 1.0, dx),
              LabelDeviceCoordinate(zoom * (double(m_record.y) + m_type.height) + 0.5, 1.0, dy));
    dc->DrawText(CString(m_type.text), &box, DT_NOPREFIX | DT_WORDBREAK | JustifyFlags(m_type.justify));
    dc->SetROP2(previousRop);
    dc->SetTextColor(previousText);
    dc->SetBkColor(previousBackground);
    dc->SetBkMode(previousMode);
    if (previousFont != nullptr)
        dc->SelectObject(previousFont);
}

// R2_NOT makes a second identical call restore the pixels, and the null brush leaves the inside
// untouched.
void CLabelText::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr || m_type.width == 0 || m_type.height == 0)
        return;
    FitWhenDue(dc);
    const CRect box(LabelDeviceCoordinate(m_record.x, zoom, dx), LabelDeviceCoordinate(m_record.y, zoom, dy),
                    LabelDeviceCoordinate(double(m_record.x) + m_type.width, zoom, dx),
                    LabelDeviceCoordinate(double(m_record.y) + m_type.height, zoom, dy));
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(box);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

// Stores the whole label, text and position included; the constructor picks what new labels take
// from the text part.
void CLabelText::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
