// Picks a number of columns and rows the way a word processor offers a table
// size: the cells from the top-left corner up to the one under the mouse are
// shown inverted, and a click chooses that many. As many cells show as fit.
// Both notifications are sent with wParam = columns and lParam = rows, from 1.
#pragma once

#include <memory>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPGridSizeSelection : public CWnd {
public:
    static constexpr int kGap = 3;

    COCTRLPGridSizeSelection();
    ~COCTRLPGridSizeSelection() override;

    // The cell picture from a bitmap resource; FALSE leaves no picture.
    BOOL SetPicture(UINT resourceId, COLORREF transparent);
    void SetHoverNotify(CWnd* window, UINT message);
    void SetSelectNotify(CWnd* window, UINT message);
    virtual void Enable(BOOL enable);

    // The cell under a point: outside the grid the nearest row and column.
    CPoint HitTest(CPoint point) const;  // x column, y row, from 0
    void ComputeLayout();

    COSPBackground background;
    COLORREF transparentColor = OSP_NO_COLOR;
    std::unique_ptr<CBitmap> picture;
    BITMAP pictureInfo{};
    BOOL layoutValid = FALSE;
    int rows = 0;
    int columns = 0;
    CRect gridRect;
    int hotRow = 0;
    int hotColumn = 0;
    CWnd* hoverWindow = nullptr;
    CWnd* selectionWindow = nullptr;
    UINT hoverMessage = 0;
    UINT selectionMessage = 0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
};
