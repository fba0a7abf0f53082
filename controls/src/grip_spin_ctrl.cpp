/*
 * A spin button that paints itself and can carry a grip between its two arrows for dragging the
 * value. ComputeParts splits the control at two boundaries, which painting, hit testing and the
 * cursor all share. A press on an arrow is passed on to the base control. A press on the grip
 * records the start of a drag, each move turns the distance from there into a value for
 * SetPosNotify, and the release either sets the last value or, on a double click, jumps to an end
 * of the range.
 */
#include "controls/grip_spin_ctrl.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/system_metrics.h"

namespace {

constexpr int kGripMargin = 5;
constexpr int kPlainMargin = 1;
constexpr int kBuddyEdge = 2;

// A push-button face: raised, or pushed in.
void DrawFace(CDC* dc, const CRect& rect, bool pushed)
{
    if (rect.IsRectEmpty())
        return;
    dc->FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    CRect inner = rect;
    if (pushed) {
        dc->Draw3dRect(&inner, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    dc->Draw3dRect(&inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    inner.DeflateRect(1, 1);
    if (!inner.IsRectEmpty())
        dc->Draw3dRect(&inner, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
}

// A solid triangle of 1-pixel lines in the face, pointing up, down, left or
// right, about three quarters of the face's cross size wide.
void DrawTriangle(CDC* dc, const CRect& face, bool vertical, bool towardsStart, COLORREF colour, bool pushed)
{
    const int cross = vertical ? face.Width() : face.Height();
    const int along = vertical ? face.Height() : face.Width();
    // A vertical triangle in a face 20 wide and 12 high gets base (15 - 4) | 1 = 11 and height 6.
    int base = std::max(1, (cross * 3 / 4 - 4) | 1);  // odd, so the tip is one pixel
    int height = (base + 1) / 2;
    // At least 4 pixels along the axis stay free where the face allows it; a face only 8 deep cuts
    // the height from 6 to 4.
    if (height > along - 4) {
        height = std::max(1, along - 4);
        base = 2 * height - 1;
    }
    const int shift = pushed ? 1 : 0;
    const int centreCross = (vertical ? face.left + face.Width() / 2 : face.top + face.Height() / 2) + shift;
    const int startAlong = (vertical ? face.top : face.left) + (along - height) / 2 + shift;
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    for (int row = 0; row < height; ++row) {
        // Row 0 is the tip when the triangle points to the start.
        const int half = towardsStart ? row : height - 1 - row;
        const int a = startAlong + row;
        if (vertical) {
            // Each line is 2 * half + 1 pixels long. LineTo leaves out its end point, hence the +
            // 1.
            dc->MoveTo(centreCross - half, a);
            dc->LineTo(centreCross + half + 1, a);
        } else {
            dc->MoveTo(a, centreCross - half);
            dc->LineTo(a, centreCross + half + 1);
        }
    }
    // The pen is destroyed on return and must not still be selected then.
    dc->SelectObject(old);
}

}  // namespace

COCTRLPSpinCtrl::COCTRLPSpinCtrl(BOOL withGrip) : grip(withGrip)
{
    horizontalCursor = LoadCursor(nullptr, kHorizontalCursorName);
    verticalCursor = LoadCursor(nullptr, kVerticalCursorName);
}

COCTRLPSpinCtrl::~COCTRLPSpinCtrl()
{
    if (GetSafeHwnd() && GetCapture() == this)
        ReleaseCapture();
}

DWORD COCTRLPSpinCtrl::Now()
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // 0 means "no click", so the clock never reads 0.
    return static_cast<DWORD>(ms.count()) | 1u;
}

BOOL COCTRLPSpinCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateSelfDrawn(style, rect, parent, id))
        return FALSE;
    ComputeParts();
    return TRUE;
}

BOOL COCTRLPSpinCtrl::CreateInPlaceOf(const CREATESTRUCT& cs)
{
    // CREATESTRUCT holds a position and a size, while Create wants a rectangle. For a child window
    // hMenu carries the control ID.
    return Create(static_cast<DWORD>(cs.style), CRect(cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy),
                  CWnd::FromHandle(cs.hwndParent), static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu)));
}

// Moves both boundaries inwards until the middle is no longer than the margin. With a grip and
// length 40 they go from 5 and 35 to 18 and 22, leaving a grip of 4 pixels. Without a grip, length
// 20 ends at 10 and 10.
void COCTRLPSpinCtrl::ComputeParts()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    clientWidth = client.Width();
    clientHeight = client.Height();
    horizontal = (GetStyle() & UDS_HORZ) != 0;
    dragCursor = horizontal ? horizontalCursor : verticalCursor;
    const int length = horizontal ? clientWidth : clientHeight;
    const int margin = grip ? kGripMargin : kPlainMargin;
    firstBoundary = margin;
    secondBoundary = length - margin;
    while (secondBoundary - firstBoundary > margin) {
        ++firstBoundary;
        --secondBoundary;
    }
    // This comes after the split, so the boundaries are based on the full width and only the
    // drawing leaves room for the buddy's edge.
    if (GetBuddy())
        clientWidth -= kBuddyEdge;
}

// Mode 0 adds one unit per pixel. Mode 1 scales the drag to the distance between its origin and
// the screen edges. With range 0 to 100, start 20 and 500 pixels to either edge, a delta of 250
// gives d1 = 250 * 80 / 500 = 40 and d2 = 10; the larger one wins, so the value is 60.
int COCTRLPSpinCtrl::ComputeDragValue(int delta)
{
    int value = 0;
    if (dragMode == 0) {
        value = startValue + delta;
    } else if (dragMode == 1) {
        // A drag that starts on the outermost pixel is treated as starting one pixel further in,
        // so there is a distance to scale by on both sides.
        int origin = dragOrigin;
        if (origin == 0)
            origin = 1;
        else if (screenExtent - origin == 1)
            --origin;
        const int towardsLarger = horizontal ? screenExtent - origin - 1 : origin;
        const int towardsSmaller = horizontal ? origin : screenExtent - origin - 1;
        // The 64-bit product keeps a long drag over a wide range from overflowing.
        const long long d1 = towardsLarger ? static_cast<long long>(delta) * (rangeMaximum - startValue) / towardsLarger : 0;
        const long long d2 =
            towardsSmaller ? static_cast<long long>(delta) * (startValue - rangeMinimum) / towardsSmaller : 0;
        value = static_cast<int>(startValue + (std::llabs(d1) >= std::llabs(d2) ? d1 : d2));
    }
    // The range may run backwards, with the maximum below the minimum, but std::clamp needs its
    // bounds in order.
    const int low = std::min(rangeMinimum, rangeMaximum), high = std::max(rangeMinimum, rangeMaximum);
    return std::clamp(value, low, high);
}

// Sets the position first and then, if notify is on, tells the parent the old position and the
// change. The parent's answer to the message is not used.
int COCTRLPSpinCtrl::SetPosNotify(int value)
{
    const int previous = static_cast<short>(SetPos(static_cast<short>(value)));
    if (notify && GetSafeHwnd()) {
        NMUPDOWN change{};
        change.hdr.hwndFrom = GetSafeHwnd();
        change.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
        change.hdr.code = UDN_DELTAPOS;
        change.iPos = previous;
        change.iDelta = value - previous;
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_NOTIFY, change.hdr.idFrom, reinterpret_cast<LPARAM>(&change));
    }
    return previous;
}

int COCTRLPSpinCtrl::AlongAxis(CPoint client) const
{
    return horizontal ? client.x : client.y;
}

int COCTRLPSpinCtrl::ScreenAlongAxis(CPoint client) const
{
    ClientToScreen(&client);
    return horizontal ? client.x : client.y;
}

// Both boundary pixels belong to the grip, in line with the strict comparisons in OnLButtonDown.
bool COCTRLPSpinCtrl::OverGrip(CPoint client) const
{
    const int c = AlongAxis(client);
    return grip && c >= firstBoundary && c <= secondBoundary;
}

void COCTRLPSpinCtrl::Repaint()
{
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// The second press of a quick pair arrives as this message instead of a button-down. It has to
// start a drag like the first one, since the double click on the grip is recognised at the
// release.
void COCTRLPSpinCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    OnLButtonDown(flags, point);
}

void COCTRLPSpinCtrl::OnLButtonDown(UINT, CPoint point)
{
    // The hit test below needs boundaries that match the current size, style and buddy.
    ComputeParts();
    const int c = AlongAxis(point);
    if (c < firstBoundary) {
        pressedPart = kFirstArrow;
    } else if (c > secondBoundary) {
        pressedPart = kSecondArrow;
    } else if (grip) {
        pressedPart = kGrip;
        if (dragCursor)
            SetCursor(dragCursor);
        GetRange32(rangeMinimum, rangeMaximum);
        // With notify on, the drag counts from 0 instead of from the current position.
        startValue = notify ? 0 : GetPos();
        // Screen coordinates are used because mode 1 relates the origin to the screen size.
        dragOrigin = ScreenAlongAxis(point);
        screenExtent = GetSystemMetrics(horizontal ? SM_CXSCREEN : SM_CYSCREEN);
        // The drag usually leaves this small control, and the capture keeps the moves and the
        // release coming.
        SetCapture();
    }
    Repaint();
    // The base control handles presses on its arrows. A grip press is kept from it, as it would
    // see a click on an arrow there.
    if (pressedPart == kFirstArrow || pressedPart == kSecondArrow)
        Default();
}

void COCTRLPSpinCtrl::OnMouseMove(UINT, CPoint point)
{
    if (pressedPart == kGrip) {
        // The delta is measured from the press, not from the last move, so rounding in the scaled
        // mode does not add up.
        int delta = ScreenAlongAxis(point) - dragOrigin;
        if (!horizontal)
            delta = -delta;  // up increases
        SetPosNotify(ComputeDragValue(delta));
    }
    if (dragCursor && (pressedPart == kGrip || OverGrip(point)))
        SetCursor(dragCursor);
    Default();
}

// Called at the release of the grip, so it measures the time between two releases. A hit clears
// the stored time, and a third click starts a new pair.
bool COCTRLPSpinCtrl::IsDoubleClick()
{
    const DWORD now = Now();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFF to 99 it is 100
    // ms.
    if (lastClickTime != 0 && now - lastClickTime <= GetDoubleClickTime()) {
        lastClickTime = 0;
        return true;
    }
    lastClickTime = now;
    return false;
}

void COCTRLPSpinCtrl::EndDrag()
{
    dragOrigin = 0;
    screenExtent = 0;
    startValue = 0;
    if (GetCapture() == this)
        ReleaseCapture();
}

void COCTRLPSpinCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (pressedPart == kGrip) {
        // A double click goes to the nearer end of the range, or from one end to the other. With
        // range 0 to 100, 30 goes to 0, 50 goes to 100 because a tie favours the high end, and 0
        // goes to 100.
        if (IsDoubleClick()) {
            const int position = GetPos();
            const int low = rangeMinimum, high = rangeMaximum;
            int target = 0;
            if (position == low)
                target = high;
            else if (position == high)
                target = low;
            else
                target = std::abs(high - position) <= std::abs(position - low) ? high : low;
            SetPosNotify(target);
        } else {
            int delta = ScreenAlongAxis(point) - dragOrigin;
            if (!horizontal)
                delta = -delta;
            SetPosNotify(ComputeDragValue(delta));
        }
        // This clears the start value and origin, so it must follow the last ComputeDragValue.
        EndDrag();
    }
    pressedPart = kNone;
    Repaint();
    Default();
}

BOOL COCTRLPSpinCtrl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    CPoint mouse;
    GetCursorPos(&mouse);
    ScreenToClient(&mouse);
    if (dragCursor && (pressedPart == kGrip || OverGrip(mouse))) {
        SetCursor(dragCursor);
        // TRUE ends the handling here; the base class would put its own cursor back.
        return TRUE;
    }
    return CSpinButtonCtrl::OnSetCursor(window, hitTest, message);
}

BOOL COCTRLPSpinCtrl::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the parts cover the whole control
}

void COCTRLPSpinCtrl::OnPaint()
{
    CPaintDC dc(this);
    ComputeParts();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    DrawArrows(&dc);
    DrawGrip(&dc);
    // The frame comes last because its right and bottom lines must lie on top of the faces.
    if (GetBuddy() && buddyFrame)
        DrawBuddyFrame(&dc);
}

void COCTRLPSpinCtrl::DrawGrip(CDC* dc)
{
    CRect middle = horizontal ? CRect(firstBoundary, 0, secondBoundary, clientHeight)
                              : CRect(0, firstBoundary, clientWidth, secondBoundary);
    if (GetBuddy())
        middle.top += kBuddyEdge;
    const int extent = horizontal ? middle.Width() : middle.Height();
    if (extent <= 0)
        return;
    // Too thin for a raised face, so a bar in half the brightness of the face colour is drawn.
    // Without a grip the middle is at most 1 pixel, so this is its dividing line.
    if (extent < 4) {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        dc->FillSolidRect(&middle, RGB(GetRValue(face) / 2, GetGValue(face) / 2, GetBValue(face) / 2));
        return;
    }
    DrawFace(dc, middle, pressedPart == kGrip);
}

void COCTRLPSpinCtrl::DrawArrows(CDC* dc)
{
    const int top = GetBuddy() ? kBuddyEdge : 0;
    const int length = horizontal ? clientWidth : clientHeight;
    CRect first = horizontal ? CRect(0, top, firstBoundary, clientHeight) : CRect(0, top, clientWidth, firstBoundary);
    CRect second = horizontal ? CRect(secondBoundary, top, length, clientHeight)
                              : CRect(0, std::max(top, secondBoundary), clientWidth, length);
    const COLORREF ink = IsWindowEnabled() ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
    // Dragging the grip shows both arrows pushed as well, so the whole control appears pressed.
    const bool firstPushed = pressedPart == kFirstArrow || pressedPart == kGrip;
    const bool secondPushed = pressedPart == kSecondArrow || pressedPart == kGrip;
    DrawFace(dc, first, firstPushed);
    DrawFace(dc, second, secondPushed);
    DrawTriangle(dc, first, !horizontal, true, ink, firstPushed);
    DrawTriangle(dc, second, !horizontal, false, ink, secondPushed);
}

// Draws a sunken edge that is open on the left, where no line is drawn: shadow and black on top,
// highlight on the right and at the bottom.
void COCTRLPSpinCtrl::DrawBuddyFrame(CDC* dc)
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* old = dc->SelectObject(&shadow);
    dc->MoveTo(0, 0);
    dc->LineTo(w, 0);
    dc->SelectObject(&black);
    dc->MoveTo(0, 1);
    // Stops one pixel short, leaving the last column to the highlight line.
    dc->LineTo(w - 1, 1);
    dc->SelectObject(&highlight);
    dc->MoveTo(w - 1, 1);
    dc->LineTo(w - 1, h);
    dc->MoveTo(0, h - 1);
    dc->LineTo(w, h - 1);
    dc->SelectObject(old);
}
