// An up-down control that can have a grip between its two arrows: dragging
// the grip changes the value continuously, a double click on it jumps to an
// end of the range, and in notify mode every change reaches the parent as
// UDN_DELTAPOS (drags then count from 0). The arrows work as the standard
// control's.
#pragma once

#include "platform/ui/spin_button_ctrl.h"

class COCTRLPSpinCtrl : public CSpinButtonCtrl {
public:
    // Pressed parts.
    enum : BYTE { kNone = 0, kFirstArrow = 1, kSecondArrow = 2, kGrip = 3 };
    // The named cursor resources of the drag.
    static constexpr const char* kHorizontalCursorName = "IDC_OCTRLP_SPINHORCUR";
    static constexpr const char* kVerticalCursorName = "IDC_OCTRLP_SPINVERCUR";

    explicit COCTRLPSpinCtrl(BOOL withGrip = TRUE);
    ~COCTRLPSpinCtrl() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The value for a drag of `delta` pixels along the axis (positive:
    // towards larger values), clamped to the range read when the drag began.
    virtual int ComputeDragValue(int delta);
    // Sets the position; the previous one (as 16 bits, signed). In notify
    // mode the parent is told the previous position and the change.
    virtual int SetPosNotify(int value);
    // Sizes and boundaries of the parts from the client area and style.
    void ComputeParts();

    BOOL grip;
    BOOL horizontal = FALSE;
    BYTE pressedPart = kNone;
    int dragMode = 0;  // 0 relative, 1 screen-proportional
    int clientWidth = 0, clientHeight = 0;
    int firstBoundary = 0, secondBoundary = 0;
    int dragOrigin = 0;
    int screenExtent = 0;
    int startValue = 0;
    int rangeMinimum = 0, rangeMaximum = 0;
    DWORD lastClickTime = 0;  // ms of the steady clock, 0: none
    HCURSOR horizontalCursor = nullptr;
    HCURSOR verticalCursor = nullptr;
    HCURSOR dragCursor = nullptr;
    BOOL notify = FALSE;
    BOOL buddyFrame = TRUE;

    // The steady clock in milliseconds, as the click times are kept.
    static DWORD Now();

protected:
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;

private:
    int AlongAxis(CPoint client) const;
    int ScreenAlongAxis(CPoint client) const;
    bool IsDoubleClick();
    bool OverGrip(CPoint client) const;
    void Repaint();
    void EndDrag();
    void DrawArrows(CDC* dc);
    void DrawGrip(CDC* dc);
    void DrawBuddyFrame(CDC* dc);
};
