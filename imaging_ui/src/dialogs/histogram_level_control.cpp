/*
 * Adds three draggable triangles for minimum, level and maximum under a histogram plot, on a scale
 * from 0 to 255. Layout sets the strip they sit in, and painting, hit testing and dragging all
 * convert between values and pixels through that strip, so it has to run first. A press picks at
 * most one marker, drags move it through the setters, and each move posts a message to
 * notifyWindow if one is set.
 */
#include "imaging_ui/histogram_level_control.h"

#include <algorithm>

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"

// Level wins over its neighbours: it pushes minimum or maximum outward, while the other two
// setters stop at level, which keeps minimum <= level <= maximum. From 100/128/255, SetLevel(60)
// gives 60/60/255, but SetMinimum(200) gives 128/128/255.
void COIPHistogramLevelControl::SetLevel(int value)
{
    level = value;
    if (maximum < value)
        maximum = value;
    if (minimum > value)
        minimum = value;
    Repaint();
}

void COIPHistogramLevelControl::SetMinimum(int value)
{
    minimum = std::min(value, level);
    Repaint();
}

void COIPHistogramLevelControl::SetMaximum(int value)
{
    maximum = std::max(value, level);
    Repaint();
}

void COIPHistogramLevelControl::Layout(const CRect& client)
{
    const int h = client.Height();
    LayoutColumns(client, h - handleWidth / 2 - 7);
    markerStripRect = CRect(plotRect.left, h - handleWidth / 2 - 2, plotRect.right, h - 2);
}

int COIPHistogramLevelControl::MarkerX(int value) const
{
    return markerStripRect.left + static_cast<int>(value / 255.0 * markerStripRect.Width());
}

// Goes the opposite way to MarkerX and truncates to a whole value. Positions outside the strip pin
// to 0 or 255; in a strip 256 wide, 128 pixels from the left gives 0.5 * 255, so 127.
int COIPHistogramLevelControl::ValueAtX(int x) const
{
    const int width = markerStripRect.Width();
    // A strip without width would divide by zero below.
    if (width <= 0)
        return 0;
    x = std::clamp(x, static_cast<int>(markerStripRect.left), static_cast<int>(markerStripRect.right));
    const double share = std::clamp(static_cast<double>(x - markerStripRect.left) / width, 0.0, 1.0);
    return static_cast<int>(share * 255);
}

CRect COIPHistogramLevelControl::MarkerHitRect(int value) const
{
    // Value 255 lands on the right edge, one pixel past the strip, so the hit area is pulled back
    // to the last column.
    const int x = std::min(MarkerX(value), static_cast<int>(markerStripRect.left) + markerStripRect.Width() - 1);
    return CRect(x - handleHeight / 2, markerStripRect.top, x + handleHeight / 2, markerStripRect.bottom);
}

void COIPHistogramLevelControl::PaintMarker(CDC* dc, int value, COLORREF fill) const
{
    const int tipX = MarkerX(value);
    const int tipY = markerStripRect.top;
    const int baseY = tipY + handleWidth / 2;
    const int half = handleHeight / 2;
    const POINT shape[] = {{tipX, tipY}, {tipX + half, baseY}, {tipX - half, baseY}};
    CBrush brush(fill);
    CPen outline(PS_SOLID, 1, fill);
    CBrush* previousBrush = dc->SelectObject(&brush);
    CPen* previousPen = dc->SelectObject(&outline);
    dc->Polygon(shape, 3);
    // Raised: the left slope light, the base dark, the right slope black.
    CPen highlight(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    dc->SelectObject(&highlight);
    dc->MoveTo(tipX - half, baseY);
    dc->LineTo(tipX, tipY);
    dc->SelectObject(&shadow);
    dc->MoveTo(tipX - half + 1, baseY - 1);
    dc->LineTo(tipX + half - 1, baseY - 1);
    dc->SelectObject(&black);
    dc->MoveTo(tipX, tipY);
    dc->LineTo(tipX + half, baseY);
    dc->LineTo(tipX - half, baseY);
    // The pens and the brush are locals, so the originals go back into the DC before those are
    // destroyed.
    dc->SelectObject(previousPen);
    dc->SelectObject(previousBrush);
}

void COIPHistogramLevelControl::PaintMarkers(CDC* dc)
{
    PaintMarker(dc, minimum, RGB(0, 0, 0));
    PaintMarker(dc, maximum, RGB(255, 255, 255));
    // Drawn last, so level stays on top where markers overlap, matching the press test that tries
    // it first.
    PaintMarker(dc, level, handleColor);
}

void COIPHistogramLevelControl::MoveGrabbedMarker(CPoint point)
{
    // The posted value is the dragged one, before the setter limits it.
    const int value = ValueAtX(point.x);
    WPARAM which = levelWParam;
    if (levelMarkerGrabbed) {
        SetLevel(value);
    } else if (minimumMarkerGrabbed) {
        SetMinimum(value);
        which = minimumWParam;
    } else {
        SetMaximum(value);
        which = maximumWParam;
    }
    if (notifyWindow != nullptr)
        notifyWindow->PostMessage(static_cast<UINT>(levelMessage), which, value);
}

BOOL COIPHistogramLevelControl::PressBelowHandles(CPoint point)
{
    levelMarkerGrabbed = MarkerHitRect(level).PtInRect(point);
    minimumMarkerGrabbed = !levelMarkerGrabbed && MarkerHitRect(minimum).PtInRect(point);
    maximumMarkerGrabbed = !levelMarkerGrabbed && !minimumMarkerGrabbed && MarkerHitRect(maximum).PtInRect(point);
    if (levelMarkerGrabbed || minimumMarkerGrabbed || maximumMarkerGrabbed) {
        MoveGrabbedMarker(point);
        return TRUE;
    }
    if (!plotRect.PtInRect(point))
        return FALSE;
    selectionFirst = selectionLast = -1;
    return COIPHistogramControl::PressBelowHandles(point);
}

BOOL COIPHistogramLevelControl::DragBelowHandles(CPoint point, BOOL release)
{
    if (!levelMarkerGrabbed && !minimumMarkerGrabbed && !maximumMarkerGrabbed)
        return FALSE;
    // The release position still counts as a move; only then is the marker let go.
    MoveGrabbedMarker(point);
    if (release)
        levelMarkerGrabbed = minimumMarkerGrabbed = maximumMarkerGrabbed = 0;
    return TRUE;
}
