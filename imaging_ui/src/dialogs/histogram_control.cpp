/*
 * Draws a histogram with optional gain handles at its sides and turns mouse input into gain
 * changes, bin selections and hover messages. Painting and hit testing use the same cached
 * rectangles, so PaintAll and the press and move handlers call EnsureLayout first, and OnSize
 * marks the cache stale. A press on a handle drags the gain; otherwise PressBelowHandles may start
 * a selection, which moves extend and the release completes. Messages to the notify window are
 * posted, so it reacts after the handler has finished.
 */
#include "imaging_ui/histogram_control.h"

#include <algorithm>
#include <cmath>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"

namespace {

constexpr int kMargin = 5;

// Channel 1 is red, 2 blue and 3 green; any other value gives grey. Only the low eight bits of the
// bin set the brightness, so bin 256 is black again.
COLORREF RampColour(int channel, int bin)
{
    const auto b = static_cast<BYTE>(bin & 0xFF);
    switch (channel) {
    case 1: return RGB(b, 0, 0);
    case 2: return RGB(0, 0, b);
    case 3: return RGB(0, b, 0);
    default: return RGB(b, b, b);
    }
}

void Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(previous);
}

}  // namespace

COIPHistogramControl::COIPHistogramControl()
    : plotBackground(GetSysColor(COLOR_BTNFACE)),
      controlBackground(GetSysColor(COLOR_BTNFACE)),
      handleColor(GetSysColor(COLOR_BTNFACE))
{
}

void COIPHistogramControl::Layout(const CRect& client)
{
    // The margin and half a handle stay free below the columns, as LayoutColumns leaves them
    // above, so a pointer at either end of its travel is not cut off.
    LayoutColumns(client, client.Height() - kMargin - handleHeight / 2 - 1);
}

void COIPHistogramControl::LayoutColumns(const CRect& client, int bottom)
{
    const int w = client.Width();
    const int top = kMargin + handleHeight / 2 + 1;
    // Bit 1 of handleFlags enables the left handle and bit 2 the right. A disabled handle gets a
    // column of zero width, and the plot takes its room: in a control 300 wide with no handles the
    // plot runs from 5 to 297, and its 3-pixel frame ends at the right edge.
    leftHandleRect = (handleFlags & 1) ? CRect(kMargin, top, kMargin + handleWidth + 14, bottom)
                                       : CRect(kMargin, top, kMargin, bottom);
    rightHandleRect = (handleFlags & 2) ? CRect(w - kMargin - handleWidth - 14, top, w, bottom)
                                        : CRect(w - 3, top, w - 3, bottom);
    plotRect = CRect(leftHandleRect.right, top, rightHandleRect.left, bottom);
}

void COIPHistogramControl::EnsureLayout()
{
    // Without a window there is no client area to measure, so the layout stays invalid and is
    // tried again on the next call.
    if (layoutValid || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    Layout(client);
    layoutValid = 1;
}

int COIPHistogramControl::BinAtX(int x) const
{
    const int count = static_cast<int>(histogram.GetCount());
    const int width = plotRect.Width();
    // An empty histogram or plot gives 0, which is then not an existing bin; callers that need a
    // real one must check the count, as OnMouseMove does.
    if (count <= 0 || width <= 0)
        return 0;
    int bin;
    // Points beyond the plot map to the end bins, so a drag that leaves the plot still selects up
    // to its edge. Inside, with 256 bins over 512 pixels, an offset of 101 gives bin 50, or 205
    // when the plot runs right to left.
    if (x < plotRect.left)
        bin = 0;
    else if (x >= plotRect.right)
        bin = count - 1;
    else
        bin = static_cast<int>(static_cast<double>(count) / width * (x - plotRect.left));
    bin = std::clamp(bin, 0, count - 1);
    return leftToRight ? bin : count - bin - 1;
}

int COIPHistogramControl::XOfBin(int bin) const
{
    const int count = static_cast<int>(histogram.GetCount());
    if (count <= 0)
        return plotRect.left;
    // Only the upper end is limited; a negative bin is not caught here. The result is the left
    // edge of the bin's strip: with 256 bins over 512 pixels, bin 50 lies at offset 100, or 410
    // from right to left.
    bin = std::min(bin, count - 1);
    const int position = leftToRight ? bin : count - bin - 1;
    return plotRect.left + static_cast<int>(static_cast<double>(plotRect.Width()) / count * position);
}

CRect COIPHistogramControl::HandlePointerRect(const CRect& column) const
{
    const int centre = (column.left + column.right) / 2;
    const int height = column.Height();
    // Gain is a percentage of the column height, so a gain of 50 in a column of 200 lifts the
    // pointer 100 pixels. The limit keeps the centre of the hit area inside the column at full
    // gain.
    const int lift = std::min(static_cast<int>(gain / 100.0 * height), height - 1);
    CRect pointer(centre - 1, column.bottom - lift, centre - 1, column.bottom - lift);
    // The rectangle starts as a point and grows by half a handle each way.
    pointer.InflateRect(handleWidth / 2, handleHeight / 2);
    return pointer;
}

void COIPHistogramControl::PaintHandle(CDC* dc, const CRect& column, bool left) const
{
    const int centre = (column.left + column.right) / 2;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The groove stands away from the plot; its highlight faces it.
    const int towardPlot = left ? 1 : -1;
    // Horizontal offsets are multiplied by towardPlot, 1 for the left handle and -1 for the right,
    // so the same code draws both as mirror images.
    const int groove = centre - towardPlot * (handleWidth / 8);
    Line(dc, groove - towardPlot, column.top, groove - towardPlot, column.bottom, shadow);
    Line(dc, groove, column.top, groove, column.bottom, RGB(0, 0, 0));
    Line(dc, groove + towardPlot, column.top, groove + towardPlot, column.bottom, shadow);
    Line(dc, groove + 2 * towardPlot, column.top, groove + 2 * towardPlot, column.bottom, highlight);

    const int y = column.bottom - static_cast<int>(gain / 100.0 * column.Height());
    const int top = y - handleHeight / 2;
    const int bottom = top + handleHeight;
    const int outer = centre - towardPlot * (handleWidth / 2);
    const int inner = centre + towardPlot * (handleWidth / 4);
    const int tip = centre + towardPlot * (handleWidth / 2);
    // A five-sided pointer whose tip faces the plot at the height of the current gain.
    const POINT shape[] = {{outer, top}, {inner, top}, {tip, y}, {inner, bottom}, {outer, bottom}};
    CBrush fill(handleColor);
    CPen edge(PS_SOLID, 1, handleColor);
    CBrush* previousBrush = dc->SelectObject(&fill);
    CPen* previousPen = dc->SelectObject(&edge);
    dc->Polygon(shape, 5);
    // Both objects are local and must be deselected before their destructors delete them.
    dc->SelectObject(previousPen);
    dc->SelectObject(previousBrush);
    // Raised: light on the top and the outer side, dark below and on the
    // lower slope of the point.
    Line(dc, outer, bottom, outer, top, highlight);
    Line(dc, outer, top, inner, top, highlight);
    Line(dc, inner, top, tip, y, highlight);
    Line(dc, outer + 1, bottom - 1, inner, bottom - 1, shadow);
    Line(dc, outer, bottom, inner, bottom, RGB(0, 0, 0));
    Line(dc, inner, bottom, tip, y, RGB(0, 0, 0));
}

// Draws nothing here. PaintAll calls it before PaintPlot, so whatever is drawn at this step inside
// the plot or its frame gets painted over.
void COIPHistogramControl::PaintMarkers(CDC*) {}

void COIPHistogramControl::PaintPlot(CDC* dc) const
{
    dc->FillSolidRect(&plotRect, plotBackground);
    CRect frame = plotRect;
    // The frame lies outside the plot: a black outer line, then two bevel lines, leaving every
    // plot pixel to the data.
    frame.InflateRect(3, 3);
    CBrush black(RGB(0, 0, 0));
    dc->FrameRect(&frame, &black);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int inset = 1; inset <= 2; ++inset) {
        const CRect edge(frame.left + inset, frame.top + inset, frame.right - inset, frame.bottom - inset);
        Line(dc, edge.left, edge.bottom - 1, edge.right - 1, edge.bottom - 1, shadow);
        Line(dc, edge.right - 1, edge.top, edge.right - 1, edge.bottom, shadow);
    }
    Line(dc, frame.left + 1, frame.top + 1, frame.left + 1, frame.bottom - 2, highlight);
    Line(dc, frame.left + 1, frame.top + 1, frame.right - 2, frame.top + 1, highlight);

    const int count = static_cast<int>(histogram.GetCount());
    // Every channel other than 2 and 3 reads the red counts, including the one drawn in grey.
    const int* counts = channel == 2 ? histogram.GetBlueCounts()
                        : channel == 3 ? histogram.GetGreenCounts()
                                       : histogram.GetRedCounts();
    const int width = plotRect.Width();
    const int height = plotRect.Height();
    if (count > 0 && counts != nullptr && width > 0 && height > 0) {
        const int largest = *std::max_element(counts, counts + count);
        // If all counts are zero there is nothing to scale by, and the division below would fail.
        if (largest > 0) {
            for (int i = 0; i < width; ++i) {
                // Each pixel column shows one bin. When the plot is narrower than the histogram
                // some bins are skipped: 256 bins over 128 columns show only the even ones. The
                // long long product cannot overflow an int.
                const int bin = static_cast<int>(static_cast<long long>(i) * count / width);
                // At gain 1 the largest bin just fills the height, and higher gains stretch the
                // small ones. With a largest count of 1000 and a height of 200, a count of 250 is
                // 50 pixels high at gain 1 and 200 at gain 4; anything taller is cut at the top.
                const long long bar =
                    static_cast<long long>(static_cast<double>(counts[bin]) / largest * height * gain);
                const int top = height - static_cast<int>(std::min<long long>(bar, height));
                const int x = plotRect.left + (leftToRight ? i : width - 1 - i);
                const COLORREF colour = penColor == static_cast<COLORREF>(-1) ? RampColour(channel, bin) : penColor;
                if (drawBars) {
                    if (top < height)
                        Line(dc, x, plotRect.bottom - 1, x, plotRect.top + top - 1, colour);
                } else {
                    // An empty bin has top equal to height, one row below the plot, so the dot is
                    // held on the last row.
                    dc->SetPixel(x, std::min(plotRect.top + top, plotRect.bottom - 1), colour);
                }
            }
        }
    }
    // A selection from the first bin is never shown (its messages still go).
    if (showSelection && selectionFirst > 0 && selectionLast != 0) {
        const int a = XOfBin(selectionFirst);
        const int b = XOfBin(selectionLast);
        // The edges are sorted because in a right-to-left plot the first bin lies to the right of
        // the last.
        const CRect inverted(std::min(a, b), plotRect.top, std::max(a, b), plotRect.bottom);
        dc->InvertRect(&inverted);
    }
}

void COIPHistogramControl::PaintAll(CDC* dc)
{
    EnsureLayout();
    CRect client;
    GetClientRect(&client);
    dc->FillSolidRect(&client, controlBackground);
    if (handleFlags & 1)
        PaintHandle(dc, leftHandleRect, true);
    if (handleFlags & 2)
        PaintHandle(dc, rightHandleRect, false);
    PaintMarkers(dc);
    PaintPlot(dc);
}

void COIPHistogramControl::Repaint()
{
    if (!GetSafeHwnd())
        return;
    // Paints at once instead of waiting for a paint message, so code that changes the fields
    // directly has to call this to show the result.
    CClientDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    PaintAll(offscreen.Memory());
}

void COIPHistogramControl::ResetSelection()
{
    // Hides the selection until the next press in the plot turns it on again. No message is
    // posted, unlike when the user clears it.
    showSelection = 0;
    selectionFirst = -1;
    selectionLast = -1;
    Repaint();
}

void COIPHistogramControl::OnPaint()
{
    CPaintDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    PaintAll(offscreen.Memory());
}

BOOL COIPHistogramControl::OnEraseBkgnd(CDC*)
{
    return TRUE;  // the paint covers everything
}

void COIPHistogramControl::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    layoutValid = 0;
    Repaint();
}

void COIPHistogramControl::SetGainFromY(int y)
{
    // Both handles show the same gain and their columns share top and bottom, so either one can
    // serve as the track.
    const CRect& track = (handleFlags & 2) ? rightHandleRect : leftHandleRect;
    if (track.Height() <= 0) {
        gain = 1;
    } else {
        y = std::clamp(y, static_cast<int>(track.top), static_cast<int>(track.bottom));
        // In a column from 10 to 210, y = 60 gives 150 / 200, a gain of 75. The very bottom gives
        // 0, which the next line raises to 1 so that the bars do not vanish.
        gain = static_cast<int>(std::min(1.0, static_cast<double>(track.bottom - y) / track.Height()) * 100);
        gain = std::clamp(gain, 1, 100);
    }
    Repaint();
}

void COIPHistogramControl::PostSelection()
{
    // The message carries no bins; the receiver reads selectionFirst and selectionLast from the
    // control, and by then they may already have moved on.
    if (notifyWindow != nullptr)
        notifyWindow->PostMessage(static_cast<UINT>(selectionMessage), selectionWParam, 0);
}

BOOL COIPHistogramControl::PressBelowHandles(CPoint point)
{
    if (!plotRect.PtInRect(point))
        return FALSE;
    showSelection = 1;
    // The anchor stays at the pressed bin for the whole drag, while first and last move around it.
    selectionFirst = selectionLast = selectionAnchor = BinAtX(point.x);
    Repaint();
    PostSelection();
    return TRUE;
}

BOOL COIPHistogramControl::DragBelowHandles(CPoint, BOOL)
{
    // FALSE tells the move and release handlers that the drag was not taken, so they extend the
    // selection instead.
    return FALSE;
}

void COIPHistogramControl::ExtendSelection(CPoint point)
{
    const int bin = BinAtX(point.x);
    // Sorting against the anchor keeps first no greater than last when the drag goes backwards.
    selectionFirst = std::min(selectionAnchor, bin);
    selectionLast = std::max(selectionAnchor, bin);
}

void COIPHistogramControl::OnLButtonDown(UINT, CPoint point)
{
    EnsureLayout();
    // Handles are tested before the plot, and the left one wins if both are hit, so at most one is
    // grabbed.
    leftHandleGrabbed = (handleFlags & 1) && HandlePointerRect(leftHandleRect).PtInRect(point);
    rightHandleGrabbed = !leftHandleGrabbed && (handleFlags & 2) && HandlePointerRect(rightHandleRect).PtInRect(point);
    if (leftHandleGrabbed || rightHandleGrabbed) {
        dragging = 1;
        // Capture keeps the moves and the release coming when the pointer leaves the control.
        SetCapture();
        SetGainFromY(point.y);
        return;
    }
    if (PressBelowHandles(point)) {
        dragging = 1;
        SetCapture();
    }
}

void COIPHistogramControl::OnMouseMove(UINT flags, CPoint point)
{
    EnsureLayout();
    if (dragging && (flags & MK_LBUTTON)) {
        if (leftHandleGrabbed || rightHandleGrabbed) {
            SetGainFromY(point.y);
        } else if (!DragBelowHandles(point, FALSE)) {
            ExtendSelection(point);
            Repaint();
            PostSelection();
        }
        return;
    }
    if (!dragging && plotRect.PtInRect(point) && notifyWindow != nullptr && hoverMessage != 0) {
        const int bin = BinAtX(point.x);
        // Rejects the 0 that BinAtX returns for an empty histogram. The bin travels in lParam.
        if (bin < static_cast<int>(histogram.GetCount()))
            notifyWindow->PostMessage(static_cast<UINT>(hoverMessage), hoverWParam, bin);
    }
}

void COIPHistogramControl::OnLButtonUp(UINT, CPoint point)
{
    // Ignores a release whose press started no drag, such as one outside both plot and handles.
    if (!dragging)
        return;
    if (leftHandleGrabbed || rightHandleGrabbed) {
        SetGainFromY(point.y);
    } else if (!DragBelowHandles(point, TRUE)) {
        ExtendSelection(point);
        // A press and release in the same bin counts as a plain click and clears the selection,
        // which is still reported.
        if (selectionFirst == selectionLast)
            selectionFirst = selectionLast = -1;
        Repaint();
        PostSelection();
    }
    dragging = 0;
    leftHandleGrabbed = rightHandleGrabbed = 0;
    ReleaseCapture();
}

void COIPHistogramControl::OnRButtonDown(UINT, CPoint)
{
    selectionFirst = selectionLast = -1;
    Repaint();
    PostSelection();
}

void COIPHistogramControl::OnLButtonDblClk(UINT, CPoint)
{
    // Windows sends this in place of the second button-down message, so no drag starts and the
    // release that follows is ignored.
    gain = 1;
    selectionFirst = selectionLast = -1;
    Repaint();
    PostSelection();
}
