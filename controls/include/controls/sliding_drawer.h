// A drawer: a child window anchored at one corner of its parent that holds
// a slider container and slides open and closed, at once or in steps that
// grow geometrically. A handle tab on its inner edge toggles it with a
// click and shows by an arrow which way it will move. Its window region is
// the panel plus the tab, so the parent shows through everywhere else.
#pragma once

#include "platform/ui/gdi_region.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPSliderContainer;

class COCTRLPSliderCtrl : public CWnd {
public:
    static constexpr UINT_PTR kSlideTimer = 1031;
    static constexpr UINT kSlideMs = 10;
    // Corners of the parent's client area.
    enum { kTopLeft = 1, kTopRight = 2, kBottomLeft = 3, kBottomRight = 4 };
    // Frame styles.
    enum : WORD { kNoFrame = 0, kRaisedFrame = 1, kPenFrame = 2 };

    COCTRLPSliderCtrl();
    ~COCTRLPSliderCtrl() override;

    // Creates the drawer in the parent and the container inside it.
    BOOL Create(CWnd* parent, COCTRLPSliderContainer* panel, int cornerCode, UINT id);
    void Expand(BOOL animate);
    void Collapse(BOOL animate);
    void Reposition(BOOL layoutContainer);

    void SetCorner(int cornerCode);
    void SetHandleThickness(int thickness);
    void SetHandleGap(int gap);
    void SetOffset(int x, int y);
    void SetFrameStyle(WORD style);
    void SetFrameWidth(int width);
    void SetFrameColor(COLORREF colour);
    void SetBackground(const COSPBackground* other);
    void SetShowArrow(BOOL show);
    void SetArrowColor(COLORREF colour);
    void SetAnimated(BOOL on) { animated = on; }
    void SetMargins(int x, int y)
    {
        marginX = x;
        marginY = y;
    }
    int GetHandleThickness() const { return handleThickness; }
    int GetHandleGap() const { return handleGap; }
    CPoint GetOffset() const { return CPoint(offsetX, offsetY); }
    BOOL GetAnimated() const { return animated; }
    // The frame's width: 1 for the pen frame, 3 for the bevel, else 0.
    int GetBorderWidth() const;

    virtual void Draw(CDC* dc);

    // The drawer's rectangle (from 0, 0, without the handle) and the
    // container's, for the current state; with animate the next step of a slide.
    void ComputeRects(BOOL animate, CRect& drawerRect, CRect& containerRect);
    // The panel and the six points of the tab within the drawer's rectangle
    // (handle included).
    void ComputeHandle(const CRect& drawerRect, CRect& panel, POINT tab[6]) const;
    void PlaceDrawer(BOOL layoutContainer);
    // Whether the next move opens the drawer (the running slide's direction
    // while one runs).
    bool MovesTowardsOpen() const { return sliding ? open != FALSE : open == FALSE; }

    COCTRLPSliderContainer* container = nullptr;
    int corner = kBottomLeft;
    BOOL slidesSideways = TRUE;
    int offsetX = 0, offsetY = 0;
    BOOL animated = FALSE;
    double growthFactor = 1.6;
    BOOL handleShown = TRUE;
    BOOL eraseParent = FALSE;
    int handleAlignment = 1;  // 0 start, 1 end, else centre
    int handleThickness = 24;
    int handleGap = 3;
    int marginX = 0, marginY = 0;
    WORD frameStyle = kPenFrame;
    COLORREF frameColor = 0;
    int frameWidth = 1;
    BOOL arrowShown = TRUE;
    COLORREF arrowColor = 0xC0C0C0;
    int arrowWidth = 3;
    BOOL open = FALSE;
    CRgn region;
    int step = -1;
    BOOL sliding = FALSE;
    COSPBackground background;
    BOOL pressed = FALSE;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnTimer(UINT_PTR id) override;

private:
    void StartSlide();
    void StopSlide();
    void BuildRegion(const CRect& drawerRect);
    void DrawFrame(CDC* dc, const CRect& panel);
    void DrawHandle(CDC* dc, const POINT tab[6]);
    void DrawArrow(CDC* dc, const POINT tab[6]);
    void RepositionIfLive();
    void InvalidateIfLive();
};
