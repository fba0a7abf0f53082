// A scroll bar that sits as a small tab at one of nine places of its parent
// and grows along the parent's edge to the full length while the mouse is
// over it (or within a margin around it), then shrinks back, at once or in
// timed steps. Scrolling itself is the standard bar's: the owner handles
// WM_HSCROLL / WM_VSCROLL.
#pragma once

#include "platform/ui/scroll_bar.h"

class COCTRLPScrollBar : public CScrollBar {
public:
    static constexpr UINT_PTR kTimerId = 1401;
    static constexpr UINT kTimerMs = 15;

    // Position codes: 0 top left, 1 top centre, 2 top right, 3 middle left,
    // 4 centre, 5 middle right, 6 bottom left, 7 bottom centre, 8 bottom right.
    BOOL Create(CWnd* parentWindow, int positionCode, BOOL verticalBar);
    void SetAnimated(BOOL on) { animated = static_cast<BYTE>(on); }
    // Also for the owner when the parent was resized.
    void Reposition();
    // The length along the bar's axis for the current state and step.
    int ComputeSize();
    void TrackMouse(CPoint client);

    CWnd* parent = nullptr;
    int position = 0;
    BYTE vertical = FALSE;
    int thickness = 0;
    BYTE animated = FALSE;
    double growthFactor = 2.0;
    int hoverMargin = 0;
    BOOL cursorToThumb = TRUE;
    BOOL grown = FALSE;
    int step = 0;
    BOOL timerRunning = FALSE;
    CWnd* previousCapture = nullptr;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;
    void OnCaptureChanged(CWnd* window) override;

private:
    void StopTimer();
    void CursorToThumb();
    static bool IsWindowOfOurs(CWnd* window);
    bool m_fullReached = false;
    bool m_tracking = false;  // capture changes we make ourselves are not news
};
