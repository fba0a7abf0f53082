// The histogram plot with three markers underneath (minimum, level,
// maximum, each 0 to 255) for the level adjustment. Dragging a marker posts
// the level message with the marker's wParam and the dragged value.
#pragma once

#include "imaging_ui/histogram_control.h"

class COIPHistogramLevelControl : public COIPHistogramControl {
public:
    COIPHistogramLevelControl() = default;

    // A maximum below the level and a minimum above it follow it. The three
    // setters post nothing.
    void SetLevel(int value);
    // At most the level.
    void SetMinimum(int value);
    // At least the level.
    void SetMaximum(int value);

    int levelMessage = 0x400;
    WPARAM levelWParam = 0;
    WPARAM minimumWParam = 0;
    WPARAM maximumWParam = 0;
    int levelMarkerGrabbed = 0;
    int minimumMarkerGrabbed = 0;
    int maximumMarkerGrabbed = 0;
    CRect markerStripRect;
    int level = 128;
    int minimum = 0;
    int maximum = 255;

    // Where a marker's tip touches the strip, and the value a strip x gives.
    int MarkerX(int value) const;
    int ValueAtX(int x) const;

protected:
    void Layout(const CRect& client) override;
    void PaintMarkers(CDC* dc) override;
    BOOL PressBelowHandles(CPoint point) override;
    BOOL DragBelowHandles(CPoint point, BOOL release) override;

private:
    CRect MarkerHitRect(int value) const;
    void PaintMarker(CDC* dc, int value, COLORREF fill) const;
    void MoveGrabbedMarker(CPoint point);
};
