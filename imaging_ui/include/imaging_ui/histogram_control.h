// A histogram plot with two gain handles on which the user selects a range
// of bins; the parameter dialogs show the input and output histograms in it.
// The owner fills the histogram and sets the fields directly, then repaints.
// Everything is reported by messages posted to the notify window.
#pragma once

#include "imaging/histogram.h"
#include "platform/afx.h"
#include "platform/ui/static_ctrl.h"

class CDC;

class COIPHistogramControl : public CStatic {
public:
    COIPHistogramControl();
    ~COIPHistogramControl() override = default;

    // Paints at once through an off-screen bitmap; nothing without a window.
    void Repaint();
    // Hides the selection and forgets it.
    void ResetSelection();

    // The bin under a client x, and the x at which a bin starts.
    int BinAtX(int x) const;
    int XOfBin(int bin) const;
    // Recomputes the rectangles now when they are out of date.
    void EnsureLayout();

    COIPHistogram histogram;
    // 0 the first counts in grey, 1 the first in red, 2 the third in blue,
    // 3 the second in green.
    int channel = 0;
    int leftToRight = 1;
    int drawBars = 1;
    // -1 colours each column by its bin in the channel's ramp.
    COLORREF penColor = 0;
    COLORREF plotBackground;
    COLORREF controlBackground;
    COLORREF handleColor;
    // Bit 0 shows the left gain handle, bit 1 the right one.
    int handleFlags = 3;
    int handleWidth = 20;
    int handleHeight = 10;
    CWnd* notifyWindow = nullptr;
    int hoverMessage = 0x400;
    WPARAM hoverWParam = 0;
    int selectionMessage = 0x400;
    WPARAM selectionWParam = 0;
    int dragging = 0;
    int leftHandleGrabbed = 0;
    int rightHandleGrabbed = 0;
    int selectionFirst = -1;
    int selectionLast = -1;
    int selectionAnchor = 0;
    int showSelection = 1;
    int layoutValid = 0;
    CRect leftHandleRect;
    CRect rightHandleRect;
    CRect plotRect;
    // 1 to 100: bars are this many times taller.
    int gain = 1;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;

    // The extension points of the level control.
    virtual void Layout(const CRect& client);
    virtual void PaintMarkers(CDC* dc);
    // A press on something other than the gain handles: TRUE when taken.
    virtual BOOL PressBelowHandles(CPoint point);
    // Moves and the release while something other than the gain handles or
    // the selection is dragged: TRUE when taken.
    virtual BOOL DragBelowHandles(CPoint point, BOOL release);

    void PaintAll(CDC* dc);
    void SetGainFromY(int y);
    void PostSelection();
    CRect HandlePointerRect(const CRect& column) const;
    // The handle columns and the plot, ending at `bottom` (the level control
    // leaves room below them for its markers).
    void LayoutColumns(const CRect& client, int bottom);

private:
    void PaintHandle(CDC* dc, const CRect& column, bool left) const;
    void PaintPlot(CDC* dc) const;
    void ExtendSelection(CPoint point);
};
