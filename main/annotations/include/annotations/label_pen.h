// The pens, brushes and raster operations of the colour schemes, selected
// into a device context for one drawing and put back afterwards.
#pragma once

#include <memory>

#include "annotations/label_record.h"
#include "platform/afx.h"

class CDC;
class CPen;
class CBrush;
class CGdiObject;

class CLabelSchemePen {
public:
    // Scheme 0: R2_COPYPEN in the pen colour (and fill colour); 1: R2_NOT in
    // black; 3: R2_MERGEPEN in 0xE0E0E0. Any other scheme draws nothing.
    CLabelSchemePen(CDC* dc, const LabelCommonRecord& record, double zoom, BOOL hollow, COLORREF fill);
    ~CLabelSchemePen();
    CLabelSchemePen(const CLabelSchemePen&) = delete;
    CLabelSchemePen& operator=(const CLabelSchemePen&) = delete;

    bool Draws() const { return m_draws; }

private:
    CDC* m_dc;
    bool m_draws = false;
    int m_previousRop = 0;
    std::unique_ptr<CPen> m_pen;
    std::unique_ptr<CBrush> m_brush;
    CPen* m_previousPen = nullptr;
    CGdiObject* m_previousBrush = nullptr;
};

constexpr COLORREF kLabelWatermarkInk = 0x00E0E0E0u;
