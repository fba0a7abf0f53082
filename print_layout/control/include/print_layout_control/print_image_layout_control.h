// COCTRLPPrintImageLayout: a print image layout scaled into a window and
// edited with the mouse: click to select tiles (Ctrl toggles), drag a rubber
// band to select several, drag selected tiles to move them or a selected
// tile's grip to resize, all on a grid of 5 layout units drawn dotted while
// editing; Delete or Backspace removes the selected tiles, Ctrl+A selects
// all. In select-only use tiles can only be selected. The owner learns of
// mouse edits and double clicks through posted messages (lParam 0).
//
// The layout is borrowed: the dialog that sets it owns it.
#pragma once

#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility/rect_trackers.h"

class COPPPrintImageLayout;
class COPPPrintImageLayoutTileBase;

class COCTRLPPrintImageLayout : public CWnd {
public:
    static constexpr const char* kClassName = "COCTRLPPrintImageLayout";
    enum DragMode { NoDrag = 0, ResizeDrag = 1, MoveDrag = 2, SelectDrag = 3, BandDrag = 4 };

    COCTRLPPrintImageLayout();
    ~COCTRLPPrintImageLayout() override;

    // A child window with double clicks, a tab stop.
    BOOL Create(CWnd* parent, const RECT& rect, UINT id);
    BOOL DestroyWindow() override;

    virtual void SetLayout(COPPPrintImageLayout* layout);
    virtual void SetNotifyWindow(CWnd* window) { m_notifyWindow = window; }
    // Posted after each mouse edit; message 0 posts nothing.
    virtual void SetNotify(UINT message, WPARAM wParam);
    virtual void SetDoubleClickNotify(UINT message, WPARAM wParam);
    // Handed to the layout's drawing as flags 1 and 2.
    virtual void SetDisplayOptions(BOOL optionA, BOOL optionB);
    virtual void SetSelectOnly(BOOL selectOnly) { m_selectOnly = selectOnly; }
    virtual void PaintBuffered(CDC* dc);
    virtual BOOL EnableControl(BOOL enable);
    virtual void Draw(CDC* dc);

    COPPPrintImageLayout* GetLayout() const { return m_layout; }
    BOOL IsSelectOnly() const { return m_selectOnly; }
    int GetDragMode() const { return m_dragMode; }
    // The rubber band's corner as last drawn (client point).
    CPoint GetBandCorner() const { return m_lastPoint; }
    // The drawing flags Draw hands to the layout.
    UINT GetDrawFlags() const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

private:
    static constexpr int kSnapStep = 5;
    static constexpr int kMargin = 25;

    CPoint ToLayout(CPoint client) const;
    BOOL IsSelectedGrip(CPoint client) const;
    void DrawBand(CPoint corner);
    void Post(UINT message, WPARAM wParam);

    COPPPrintImageLayout* m_layout = nullptr;
    COSPBackground m_background;
    COSPSnapGrid m_snap;
    BOOL m_displayOptionA = FALSE;
    BOOL m_displayOptionB = FALSE;
    BOOL m_selectOnly = FALSE;
    COLORREF m_gridColor = 0xC0C0C0;
    int m_margin = kMargin;
    CWnd* m_notifyWindow = nullptr;
    UINT m_changeMessage = 0;
    WPARAM m_changeWParam = 0;
    UINT m_doubleClickMessage = 0;
    WPARAM m_doubleClickWParam = 0;
    BOOL m_dragging = FALSE;
    CPoint m_pressPoint;
    CPoint m_lastPoint;
    CPoint m_pressLayoutPoint;
    CPoint m_lastLayoutPoint;
    int m_dragMode = NoDrag;
    COPPPrintImageLayoutTileBase* m_pressedTile = nullptr;
};
