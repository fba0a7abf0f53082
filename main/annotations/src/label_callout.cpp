/*
 * Draws a text box with a leader line to a target point and lets the user place both. A press
 * fixes the target, the drag moves the box, and the release opens the properties. The box size
 * follows the text: Draw measures it first and then paints leader, fill, frame and text in that
 * order. GetTargetSide decides which side the leader and the bar use, so drawing and tracking
 * agree. Stored text and font name are terminated before use, as they are read as C strings.
 */
#include "annotations/label_callout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/codepage.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/wnd.h"

namespace {

constexpr int kCalloutTotal = sizeof(LabelCommonRecord) + sizeof(LabelCalloutRecord);

// Keeps a box side at the 32-bit limit when position plus width or height would pass it.
int32_t LabelCalloutSaturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Cuts towards zero, so a negative font height keeps its sign: -19 at a factor of 0.5 is -9.5 and
// becomes -9. NaN and infinity give 0.
int32_t LabelCalloutTruncated(double v)
{
    v = std::trunc(v);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// (sx * side + 0.5) truncated, at least 1.
uint32_t LabelCalloutScaledSide(double factor, uint32_t side)
{
    const double v = std::trunc(factor * side + 0.5);
    if (!std::isfinite(v) || v < 1)
        return 1;
    return static_cast<uint32_t>(std::min(v, 4294967295.0));
}

UINT LabelCalloutJustifyFlags(uint32_t justify)
{
    // 0 is left and 1 is centred; every other value, including an unexpected one from a record,
    // counts as right.
    if (justify == 0)
        return DT_LEFT;
    return justify == 1 ? DT_CENTER : DT_RIGHT;
}

LabelCalloutRecord BuiltInCalloutDefaults()
{
    LabelCalloutRecord record{};
    record.signature = kLabelCalloutSignature;
    record.version = kLabelRecordVersion;
    record.width = record.height = 50;
    // A negative height asks GDI for the character height rather than the cell height.
    record.font.lfHeight = -19;
    record.font.lfWeight = 400;
    record.font.lfQuality = 5;
    std::strcpy(record.font.lfFaceName, "MS Shell Dlg");
    record.noFill = 1;
    record.frameStyle = kCalloutFrameBar;
    return record;
}

// The pen of the leader and frame; R2_* by scheme, nothing for another scheme.
bool LeaderInk(uint32_t scheme, COLORREF penColor, int& rop, COLORREF& ink)
{
    switch (scheme) {
    case kLabelSchemeColor:
        rop = R2_COPYPEN;
        ink = penColor;
        return true;
    case kLabelSchemeXor:
        rop = R2_NOT;
        ink = 0;
        return true;
    case kLabelSchemeWatermark:
        // R2_MERGEPEN ORs the ink into the picture and so can only brighten it: a channel of 0x10
        // becomes 0xF0.
        rop = R2_MERGEPEN;
        ink = 0x00E0E0E0u;
        return true;
    default:
        return false;
    }
}

}  // namespace

void TerminateCalloutFields(LabelCalloutRecord& record)
{
    // Overwrites the last byte of each array, so a record without terminators can't make later
    // string reads run past its end. Shorter strings are unaffected.
    record.text[kLabelCalloutTextBytes - 1] = '\0';
    record.font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

LabelCommonRecord& CLabelCallout::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindCallout);
    return defaults;
}

LabelCalloutRecord& CLabelCallout::DefaultType()
{
    static LabelCalloutRecord defaults = BuiltInCalloutDefaults();
    return defaults;
}

BOOL CLabelCallout::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    // Read in full before any field is used, so a short file leaves the type defaults unchanged;
    // the common defaults have been dealt with by then.
    auto read = std::make_unique<LabelCalloutRecord>();
    if (!ReadFully(fd, read.get(), sizeof(LabelCalloutRecord)))
        return FALSE;
    TerminateCalloutFields(*read);
    LabelCalloutRecord& defaults = DefaultType();
    // Style fields are taken one by one, which leaves the stored size, target and text out of the
    // defaults.
    defaults.justify = read->justify;
    defaults.font = read->font;
    defaults.textColor = read->textColor;
    defaults.noFill = read->noFill;
    defaults.fillColor = read->fillColor;
    defaults.frameStyle = read->frameStyle;
    defaults.reserved = read->reserved;
    return TRUE;
}

BOOL CLabelCallout::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) && WriteFully(fd, &DefaultType(), sizeof(LabelCalloutRecord));
}

CLabelCallout::CLabelCallout() : CLabelObject(kLabelKindCallout)
{
    const LabelCalloutRecord& defaults = DefaultType();
    m_type.signature = kLabelCalloutSignature;
    m_type.version = kLabelRecordVersion;
    // The starting size serves for tracking before any text has been measured; Draw replaces it
    // once there is text.
    m_type.width = m_type.height = 50;
    m_type.justify = defaults.justify;
    m_type.font = defaults.font;
    m_type.textColor = defaults.textColor;
    m_type.noFill = defaults.noFill;
    m_type.fillColor = defaults.fillColor;
    m_type.frameStyle = defaults.frameStyle;
    InitFromDefaults(kLabelKindCallout, DefaultCommon());
}

LabelRecordBuffer CLabelCallout::GetRecord(int& size) const
{
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kCalloutTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kCalloutTotal;
    return buffer;
}

int CLabelCallout::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kCalloutTotal)
        return -1;
    uint32_t signature = 0;
    uint32_t version = 0;
    // Signature and version are the record's first two fields and are checked alone, so a foreign
    // record is refused before the object changes.
    std::memcpy(&signature, data + sizeof(LabelCommonRecord), 4);
    std::memcpy(&version, data + sizeof(LabelCommonRecord) + 4, 4);
    if (signature != kLabelCalloutSignature || version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    std::memcpy(&m_type, data + sizeof(LabelCommonRecord), sizeof m_type);
    // Must follow the copy at once, as the record may come without terminators and the text is
    // later converted as a C string.
    TerminateCalloutFields(m_type);
    UpdateHandles();
    return kCalloutTotal;
}

CLabelObject* CLabelCallout::Clone() const
{
    auto* copy = new (std::nothrow) CLabelCallout;
    if (copy == nullptr)
        return nullptr;
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelCallout::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelCallout::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelCallout::SupportsInvertedDrawing() const
{
    return TRUE;
}

void CLabelCallout::StoreText(std::string_view text)
{
    // The cut falls between UTF-8 characters, never inside one, and leaves a byte for the
    // terminator.
    const size_t length = qm::platform::Utf8TruncatedLength(text, kLabelCalloutTextBytes - 1);
    std::memcpy(m_type.text, text.data(), length);
    m_type.text[length] = '\0';
}

void CLabelCallout::SetText(std::string_view text)
{
    std::string expanded;
    // A single space stands for empty text, because MeasureText leaves the size alone when the
    // first byte is zero; this way the box shrinks to an empty line instead of keeping its old
    // size.
    if (text.empty())
        expanded = " ";
    for (char c : text) {
        // DrawText is called without tab expansion, so each tab is replaced by spaces here. This
        // happens before the length limit, which therefore applies to the expanded text.
        if (c == '\t')
            expanded += "     ";
        else
            expanded += c;
    }
    StoreText(expanded);
}

void CLabelCallout::SetTarget(CPoint target)
{
    m_type.targetX = target.x;
    m_type.targetY = target.y;
}

CRect CLabelCallout::GetBounds() const
{
    return CRect(m_record.x, m_record.y, LabelCalloutSaturated(int64_t(m_record.x) + m_type.width),
                 LabelCalloutSaturated(int64_t(m_record.y) + m_type.height));
}

int CLabelCallout::GetTargetSide() const
{
    const int64_t x = m_record.x;
    const int64_t y = m_record.y;
    const int64_t tx = m_type.targetX;
    const int64_t ty = m_type.targetY;
    // The order decides the corners: left wins over above, above over right, and right over below.
    // For a box at (100, 100) of 50 by 20, the target (160, 90) lies both above and to the right
    // and counts as above. The comparisons are strict, so a target on an edge is inside and gets
    // no leader.
    if (tx < x)
        return kCalloutLeft;
    if (ty < y)
        return kCalloutAbove;
    if (x + int64_t(m_type.width) < tx)
        return kCalloutRight;
    if (y + int64_t(m_type.height) < ty)
        return kCalloutBelow;
    return kCalloutInside;
}

void CLabelCallout::UpdateHandles()
{
    for (int i = 0; i < 5; ++i)
        m_handles[i] = RECT{0, 0, 0, 0};
    if (!m_selected)
        return;
    const CRect box = GetBounds();
    // The corners run clockwise from the top left, and the target comes last. HitTest and the
    // cursor table in SetCursorAt rely on this order.
    m_handles[0] = HandleAround(box.left, box.top);
    m_handles[1] = HandleAround(box.right, box.top);
    m_handles[2] = HandleAround(box.right, box.bottom);
    m_handles[3] = HandleAround(box.left, box.bottom);
    m_handles[4] = HandleAround(m_type.targetX, m_type.targetY);
}

void CLabelCallout::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelCalloutTruncated(sx * m_record.x);
    m_record.y = LabelCalloutTruncated(sy * m_record.y);
    const double pen = std::trunc(sx * m_record.penSize + 0.5);
    // Limited to the range of the unsigned field before conversion; a value that isn't finite
    // becomes 0.
    m_record.penSize = std::isfinite(pen) ? static_cast<uint32_t>(std::clamp(pen, 0.0, 4294967295.0)) : 0;
    m_type.width = LabelCalloutScaledSide(sx, m_type.width);
    m_type.height = LabelCalloutScaledSide(sy, m_type.height);
    m_type.targetX = LabelCalloutTruncated(sx * m_type.targetX);
    m_type.targetY = LabelCalloutTruncated(sy * m_type.targetY);
    // The font has to scale with the box because the next Draw measures the text again: with an
    // unscaled font it would bring back the old size.
    m_type.font.lfHeight = LabelCalloutTruncated(sy * m_type.font.lfHeight);
    m_type.font.lfWidth = LabelCalloutTruncated(sx * m_type.font.lfWidth);
    UpdateHandles();
}

void CLabelCallout::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    // The corners can't be used for resizing, since the text determines the size; any other handle
    // just has the rectangles refreshed.
    if (handle == kCalloutTargetHandle)
        SetTarget(CPoint(x, y));
    UpdateHandles();
}

void CLabelCallout::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint corner = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    if (horizontal) {
        // Mirroring turns the top-left corner into the top-right one, so the width is taken off to
        // get the new left edge; in the other direction the height is taken off y. The text itself
        // is not mirrored.
        m_record.x = LabelCalloutSaturated(int64_t(corner.x) - m_type.width);
        m_record.y = corner.y;
    } else {
        m_record.x = corner.x;
        m_record.y = LabelCalloutSaturated(int64_t(corner.y) - m_type.height);
    }
    SetTarget(FlipPoint(image, horizontal, GetTarget()));
    UpdateHandles();
}

void CLabelCallout::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint corner = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    // The old top-left corner is taken as the new top-right one, so the new left edge lies one new
    // width away. That width is the old height, hence the subtraction before the swap. A rotated
    // corner (200, 40) with a box of 60 by 20 gives x = 180 and a box of 20 by 60.
    m_record.x = LabelCalloutSaturated(int64_t(corner.x) - m_type.height);
    m_record.y = corner.y;
    std::swap(m_type.width, m_type.height);
    SetTarget(RotatePoint(source, rotated, degrees, GetTarget()));
    UpdateHandles();
}

BOOL CLabelCallout::HitTestHandles(CPoint point) const
{
    if (!m_selected)
        return FALSE;
    for (int i = 0; i < 5; ++i)
        if (CRect(m_handles[i]).PtInRect(point))
            return TRUE;
    return FALSE;
}

void CLabelCallout::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelCallout::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    // The pressed point becomes the target and stays there; the box starts at the same point and
    // then follows the pointer.
    SetTarget(CPoint(x, y));
    m_record.x = x;
    m_record.y = y;
    // Shows the first tracking image, so each later move can begin by removing one without a test.
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelCallout::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    // Removes the tracking image at the old position, so it has to run before the box moves and
    // before the properties open.
    TrackOnView(view);
    m_record.x = x;
    m_record.y = y;
    // The result of the properties is returned, so it decides whether the placement counts as
    // done.
    return EditProperties(GetViewImage(view));
}

BOOL CLabelCallout::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    // Passing no handle pointer limits the test to the text box; a double click on the target
    // handle outside it does nothing.
    if (!HitTest(CPoint(x, y), nullptr))
        return FALSE;
    return EditProperties(GetViewImage(view));
}

BOOL CLabelCallout::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    TrackOnView(view);
    m_record.x = x;
    m_record.y = y;
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelCallout::SetCursorAt(CPoint point)
{
    if (!m_selected)
        return FALSE;
    // Indexed like m_handles: the diagonal arrows alternate round the corners, and the target has
    // its own cursor.
    static const LPCTSTR cursors[5] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW, IDC_UPARROW};
    for (int i = 0; i < 5; ++i) {
        if (CRect(m_handles[i]).PtInRect(point)) {
            ::SetCursor(::LoadCursor(nullptr, cursors[i]));
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CLabelCallout::ShowProperties(const COIPImage* image)
{
    return RunCalloutProperties(*this, image);
}

BOOL CLabelCallout::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        for (int i = 0; i < 4; ++i)
            if (CRect(m_handles[i]).PtInRect(point))
                return TRUE;
        if (CRect(m_handles[4]).PtInRect(point)) {
            *handle = kCalloutTargetHandle;
            return TRUE;
        }
    }
    return GetBounds().PtInRect(point);
}

void CLabelCallout::MeasureText(CDC* dc)
{
    // Without text the stored size stays, so such a box can still be drawn and hit.
    if (dc == nullptr || m_type.text[0] == '\0')
        return;
    CFont font;
    if (!font.CreateFontIndirect(&m_type.font))
        return;
    CFont* previous = dc->SelectObject(&font);
    // The rectangle is just a start for the measurement: DT_CALCRECT draws nothing and adjusts it
    // to the text. Only its size is used afterwards, so the label keeps its position.
    CRect box(m_record.x, m_record.y, LabelCalloutSaturated(int64_t(m_record.x) + 100), m_record.y);
    dc->DrawText(CString(m_type.text), &box, DT_CALCRECT | DT_NOPREFIX | LabelCalloutJustifyFlags(m_type.justify));
    // The font must leave the dc before it goes out of scope, as GDI won't delete a selected
    // object.
    if (previous != nullptr)
        dc->SelectObject(previous);
    // Sides compared in 64 bits: the box may sit at the end of the range.
    m_type.width = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(box.right) - box.left));
    m_type.height = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(box.bottom) - box.top));
    UpdateHandles();
}

void CLabelCallout::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr)
        return;
    // Measured with the unzoomed font, which keeps the size in image units. This can change width
    // and height, so it runs before they are read below and before the side is chosen.
    MeasureText(dc);
    const auto device = [&](int64_t px, int64_t py) {
        return CPoint(LabelDeviceCoordinate(double(px), zoom, dx), LabelDeviceCoordinate(double(py), zoom, dy));
    };
    const int pw = LabelPenWidth(zoom, m_record.penSize);
    const int64_t x = m_record.x;
    const int64_t y = m_record.y;
    const int64_t w = m_type.width;
    const int64_t h = m_type.height;
    // Half the pen plus one keeps leader and bar clear of the text box. With a pen of 4 the reach
    // is 3, so for a box at x = 100 the left bar lies at 97.
    const int64_t reach = pw / 2 + 1;
    const int side = GetTargetSide();
    int rop = 0;
    COLORREF ink = 0;
    const int previousRop = dc->SetROP2(R2_COPYPEN);
    // A scheme without ink skips leader, fill and frame, and the switch further down then leaves
    // out the text as well.
    if (LeaderInk(m_record.colorScheme, m_record.color, rop, ink)) {
        CPen pen(PS_SOLID, pw, ink);
        CPen* previousPen = dc->SelectObject(&pen);
        dc->SetROP2(rop);
        // 2. The leader to the middle of the facing side, a pen's half outside.
        int64_t ax = 0, ay = 0;
        switch (side) {
        case kCalloutAbove:
            ax = x + w / 2, ay = y - reach;
            break;
        case kCalloutBelow:
            ax = x + w / 2, ay = y + h + reach;
            break;
        case kCalloutLeft:
            ax = x - reach, ay = y + h / 2;
            break;
        case kCalloutRight:
            ax = x + w + reach, ay = y + h / 2;
            break;
        default:
            break;
        }
        // An inside target needs no leader, and one that lies exactly on the attachment point
        // would give a line without length.
        if (side != kCalloutInside && !(ax == m_type.targetX && ay == m_type.targetY)) {
            dc->MoveTo(device(m_type.targetX, m_type.targetY));
            dc->LineTo(device(ax, ay));
        }
        // 3. The fill.
        if (m_type.noFill == 0) {
            const COLORREF fill = m_record.colorScheme == kLabelSchemeColor ? m_type.fillColor
                                  : m_record.colorScheme == kLabelSchemeXor ? 0xFFFFFFu
                                                                            : 0x000000u;
            // The fill gets a one-pixel pen in its own colour, since the leader's pen would put a
            // thick border round it. The scheme's drawing mode still applies: inversion ignores
            // the colour and flips the area, and black ORed in for a watermark leaves the picture
            // as it is.
            CPen thin(PS_SOLID, 1, fill);
            CBrush brush(fill);
            dc->SelectObject(&thin);
            CBrush* previousBrush = dc->SelectObject(&brush);
            const CPoint a = device(x, y), b = device(x + w, y + h);
            dc->Rectangle(a.x, a.y, b.x, b.y);
            // Brush and thin pen are taken out of the dc before this block destroys them, and the
            // leader's pen returns for the frame.
            dc->SelectObject(previousBrush);
            dc->SelectObject(&pen);
        }
        // 4. The frame.
        if (m_type.frameStyle == kCalloutFrameBar) {
            CPoint from, to;
            bool bar = true;
            switch (side) {
            case kCalloutAbove:
                from = device(x, y - reach), to = device(x + w, y - reach);
                break;
            case kCalloutBelow:
                from = device(x, y + h + reach), to = device(x + w, y + h + reach);
                break;
            case kCalloutLeft:
                from = device(x - reach, y), to = device(x - reach, y + h);
                break;
            case kCalloutRight:
                from = device(x + w + reach, y), to = device(x + w + reach, y + h);
                break;
            default:
                // With the target inside there is no facing side, so the bar is left out.
                bar = false;
                break;
            }
            if (bar && from != to) {
                dc->MoveTo(from);
                dc->LineTo(to);
            }
        } else if (m_type.frameStyle != kCalloutFrameNone) {
            // The rectangle is moved out by half the pen so that the line's inner edge meets the
            // box and doesn't cover the text; the null brush keeps the fill visible.
            const int64_t half = pw / 2;
            CGdiObject* previousBrush = dc->SelectStockObject(NULL_BRUSH);
            const CPoint a = device(x - half, y - half), b = device(x + w + half, y + h + half);
            dc->Rectangle(a.x, a.y, b.x, b.y);
            dc->SelectObject(previousBrush);
        }
        dc->SelectObject(previousPen);
    }
    // Restored before the text, which lets the early returns below leave the dc unchanged.
    dc->SetROP2(previousRop);
    // 5. The text.
    COLORREF textColor = 0;
    switch (m_record.colorScheme) {
    case kLabelSchemeColor:
        textColor = m_type.textColor;
        break;
    case kLabelSchemeXor:
        // Unfilled text is black; over the inverted fill it is white.
        textColor = m_type.noFill != 0 ? 0x000000u : 0xFFFFFFu;
        break;
    case kLabelSchemeWatermark:
        textColor = 0xFFFFFFu;
        break;
    default:
        return;
    }
    // The font is zoomed in a copy, as m_type.font must stay in image units for the next
    // measurement and for the record.
    LOGFONTA scaled = m_type.font;
    scaled.lfHeight = LabelCalloutTruncated(zoom * scaled.lfHeight);
    scaled.lfWidth = LabelCalloutTruncated(zoom * scaled.lfWidth);
    scaled.lfWeight = LabelCalloutTruncated(zoom * scaled.lfWeight);
    CFont font;
    if (!font.CreateFontIndirect(&scaled))
        return;
    CFont* previousFont = dc->SelectObject(&font);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousText = dc->SetTextColor(textColor);
    const CPoint a = device(x, y), b = device(x + w, y + h);
    CRect box(a.x, a.y, b.x, b.y);
    // The box was measured without zoom and then scaled, while the zoomed font may run slightly
    // wider; word breaking then wraps the line instead of letting it leave the box.
    dc->DrawText(CString(m_type.text), &box, DT_NOPREFIX | DT_WORDBREAK | LabelCalloutJustifyFlags(m_type.justify));
    dc->SetTextColor(previousText);
    dc->SetBkMode(previousMode);
    if (previousFont != nullptr)
        dc->SelectObject(previousFont);
}

void CLabelCallout::DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom)
{
    if (!m_selected || dc == nullptr)
        return;
    for (int i = 0; i < 5; ++i) {
        const RECT& h = m_handles[i];
        CRect r(RoundedDevice(h.left, zoom, dx), RoundedDevice(h.top, zoom, dy), RoundedDevice(h.right, zoom, dx),
                RoundedDevice(h.bottom, zoom, dy));
        dc->InvertRect(&r);
    }
}

void CLabelCallout::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr)
        return;
    const auto device = [&](int64_t px, int64_t py) {
        return CPoint(LabelDeviceCoordinate(double(px), zoom, dx), LabelDeviceCoordinate(double(py), zoom, dy));
    };
    const int64_t x = m_record.x;
    const int64_t y = m_record.y;
    const int64_t w = m_type.width;
    const int64_t h = m_type.height;
    // Everything here is drawn by inversion, so a second call with the same position, target and
    // size removes it. Any change to these between two calls leaves the old image behind.
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    int64_t ax = 0, ay = 0;
    const int side = GetTargetSide();
    switch (side) {
    case kCalloutAbove:
        // Attaches directly to the edge, without the pen's reach used in Draw, because tracking
        // ignores the label's pen size.
        ax = x + w / 2, ay = y;
        break;
    case kCalloutBelow:
        ax = x + w / 2, ay = y + h;
        break;
    case kCalloutLeft:
        ax = x, ay = y + h / 2;
        break;
    case kCalloutRight:
        ax = x + w, ay = y + h / 2;
        break;
    default:
        break;
    }
    if (side != kCalloutInside && !(ax == m_type.targetX && ay == m_type.targetY)) {
        dc->MoveTo(device(m_type.targetX, m_type.targetY));
        dc->LineTo(device(ax, ay));
    }
    const CPoint a = device(x, y), b = device(x + w, y + h);
    dc->Rectangle(a.x, a.y, b.x, b.y);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

void CLabelCallout::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    // Takes over the whole record, including text, target and size, but the constructor picks just
    // the style fields and its own fixed size for a new callout.
    DefaultType() = m_type;
}
