// A child window the operator drags inside its parent, along one or both
// axes, within margins and neighbouring windows; after each move it posts a
// message to its owner, which rearranges the windows around it. The divider
// variant moves along one axis and draws a double-headed arrow as its grip.
#pragma once

#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"

class COCTRLPMoveableControl : public CWnd {
public:
    static constexpr UINT kMoveVertically = 1, kMoveHorizontally = 2;
    struct Margin {
        int pixels = 0;
        double fraction = 0;  // of the parent's client size; overrides the pixels when not 0
    };

    COCTRLPMoveableControl();
    ~COCTRLPMoveableControl() override;

    // TRUE at once when the window exists.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    void SetMargins(int left, int top, int right, int bottom);
    void SetMargins(double left, double top, double right, double bottom);
    // Pulls the control back into its allowed area.
    void Reposition() { MoveBy(0, 0, nullptr); }

    virtual void DrawContent(CDC* dc, const CRect& rect);
    virtual void ClientToParent(int x, int y, POINT* screen, POINT* parentPoint);
    // In parent client coordinates; all zero without window or parent.
    virtual void GetAllowedRect(CRect* rect);
    // Moves by the shift that the allowed area lets through; the anchor, when
    // given, follows the shift applied. TRUE when the control moved.
    virtual BOOL MoveBy(int dx, int dy, POINT* anchor);
    virtual LRESULT OnMouseEnter(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);

    COSPBackground background;
    COSPMouseTracker mouseTracker;
    UINT moveFlags = kMoveVertically | kMoveHorizontally;
    Margin leftMargin, rightMargin, topMargin, bottomMargin;
    CWnd* leftNeighbour = nullptr;   // stays right of its right edge
    CWnd* rightNeighbour = nullptr;  // stays left of its left edge
    CWnd* lowerNeighbour = nullptr;  // stays above its top edge
    CWnd* upperNeighbour = nullptr;  // stays below its bottom edge
    CWnd* notifyWindow = nullptr;
    UINT notifyMessage = WM_USER;
    UINT notifyParameter = 0;
    BOOL dragging = FALSE;
    POINT dragAnchor{0, 0};

protected:
    using CWnd::OnMouseLeave;
    void OnMouseLeave() override { OnMouseLeave(0, 0); }
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
};

// The divider: one axis only (horizontal unless made vertical), with a grip.
class COCTRLPMoveableControl_LRUP : public COCTRLPMoveableControl {
public:
    COCTRLPMoveableControl_LRUP() { moveFlags = kMoveHorizontally; }
    BOOL CreateOriented(BOOL verticalDivider, const RECT& rect, CWnd* parent, UINT id,
                        DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    void DrawContent(CDC* dc, const CRect& rect) override;

    BOOL vertical = FALSE;
};
