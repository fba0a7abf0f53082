/*
 * A scroll bar that stays short in a corner, edge or the centre of its parent and grows to the
 * parent's full length while the mouse is over it. TrackMouse holds the capture to notice the
 * mouse coming and going, and flips the grown state. Without animation it then calls Reposition
 * once; with it, a timer calls Reposition at each tick, which takes the length from ComputeSize,
 * places the bar and moves step on by one.
 */
#include "controls/growing_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/system_metrics.h"

BOOL COCTRLPScrollBar::Create(CWnd* parentWindow, int positionCode, BOOL verticalBar)
{
    if (!CScrollBar::Create(WS_CHILD | WS_VISIBLE | (verticalBar ? SBS_VERT : 0), CRect(), parentWindow, 0))
        return FALSE;
    parent = parentWindow;
    position = positionCode;
    vertical = static_cast<BYTE>(verticalBar);
    thickness = GetSystemMetrics(verticalBar ? SM_CXVSCROLL : SM_CYHSCROLL);
    // Keeps the parent's own painting from drawing over the bar.
    if (parent != nullptr)
        parent->ModifyStyle(0, WS_CLIPCHILDREN);
    Reposition();
    return TRUE;
}

void COCTRLPScrollBar::StopTimer()
{
    KillTimer(kTimerId);
    timerRunning = FALSE;
}

// Also stops the timer once either end is reached. With thickness 17 and growth factor 2, step 5
// gives 34 + 32 = 66 and step 6 gives 98, which a parent 90 long cuts to 90.
int COCTRLPScrollBar::ComputeSize()
{
    CRect client;
    if (parent != nullptr)
        parent->GetClientRect(client);
    const int full = vertical ? client.Height() : client.Width();
    const int collapsed = 2 * thickness;
    if (!animated)
        return grown ? full : collapsed;
    const double s = collapsed + std::pow(growthFactor, step);
    if (grown) {
        int length = static_cast<int>(s);
        if (length >= full) {
            length = full;
            StopTimer();
            m_fullReached = true;
        }
        return length;
    }
    if (step > 0)
        return std::min(static_cast<int>(s), std::max(full, collapsed));
    StopTimer();
    return collapsed;
}

void COCTRLPScrollBar::Reposition()
{
    if (!GetSafeHwnd() || parent == nullptr)
        return;
    m_fullReached = false;
    const int length = ComputeSize();
    const int width = vertical ? thickness : length, height = vertical ? length : thickness;
    CRect client;
    parent->GetClientRect(client);
    const int dx = client.Width() - width, dy = client.Height() - height;
    static constexpr int kColumn[] = {0, 1, 2, 0, 1, 2, 0, 1};
    static constexpr int kRow[] = {0, 0, 0, 1, 1, 1, 2, 2};
    // Codes 0 to 7 run row by row through a 3 by 3 grid, so 5 is the right edge at mid-height.
    // Other codes mean bottom right.
    const int column = position >= 0 && position < 8 ? kColumn[position] : 2;
    const int row = position >= 0 && position < 8 ? kRow[position] : 2;
    const int x = column == 0 ? 0 : column == 1 ? dx / 2 : dx;
    const int y = row == 0 ? 0 : row == 1 ? dy / 2 : dy;
    SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    // ComputeSize may just have stopped the timer; step then stays put, and the next animation
    // starts from the length now shown.
    if (timerRunning)
        step += grown ? 1 : -1;
    if (m_fullReached && cursorToThumb)
        CursorToThumb();
}

void COCTRLPScrollBar::CursorToThumb()
{
    SCROLLBARINFO info{};
    info.cbSize = sizeof info;
    if (!GetScrollBarInfo(&info))
        return;
    // The thumb is measured from the start of the bar, while SetCursorPos wants screen
    // coordinates, so the bar's origin is added below.
    const int middle = (info.xyThumbTop + info.xyThumbBottom) / 2;
    const CRect bar = info.rcScrollBar;
    if (vertical)
        SetCursorPos(bar.left + bar.Width() / 2, bar.top + middle);
    else
        SetCursorPos(bar.left + middle, bar.top + bar.Height() / 2);
}

void COCTRLPScrollBar::TrackMouse(CPoint point)
{
    // Capture changes made in here must not bring OnCaptureChanged back into this method.
    m_tracking = true;
    if (GetCapture() != this) {
        previousCapture = GetCapture();
        SetCapture();
    }
    CRect client;
    GetClientRect(client);
    CRect near = client;
    near.InflateRect(hoverMargin, hoverMargin);
    const BOOL before = grown;
    // Between the bar and the hover margin neither branch applies, so the state holds and the bar
    // does not flicker at its edge.
    if (client.PtInRect(point)) {
        grown = TRUE;
    } else if (!near.PtInRect(point)) {
        ReleaseCapture();
        CWnd* previous = previousCapture;
        previousCapture = nullptr;
        if (previous != nullptr && IsWindowOfOurs(previous))
            previous->SetCapture();
        grown = FALSE;
    }
    m_tracking = false;
    if (grown == before)
        return;
    if (animated) {
        SetTimer(kTimerId, kTimerMs);
        timerRunning = TRUE;
    } else {
        Reposition();
    }
}

bool COCTRLPScrollBar::IsWindowOfOurs(CWnd* window)
{
    // Only a window object that still has its window gets the capture back.
    return window->GetSafeHwnd() != nullptr && CWnd::FromHandle(window->GetSafeHwnd()) == window;
}

void COCTRLPScrollBar::OnMouseMove(UINT flags, CPoint point)
{
    TrackMouse(point);
    CScrollBar::OnMouseMove(flags, point);
}

void COCTRLPScrollBar::OnTimer(UINT_PTR id)
{
    if (id == kTimerId)
        Reposition();
    CScrollBar::OnTimer(id);
}

void COCTRLPScrollBar::OnCaptureChanged(CWnd* window)
{
    if (!m_tracking && window != nullptr && window != this) {
        const DWORD at = GetMessagePos();
        // The coordinates are signed, since a monitor left of or above the primary one has
        // negative positions.
        CPoint point(static_cast<SHORT>(LOWORD(at)), static_cast<SHORT>(HIWORD(at)));
        ScreenToClient(&point);
        TrackMouse(point);
    }
    CScrollBar::OnCaptureChanged(window);
}
