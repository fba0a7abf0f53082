// The pens, brushes and raster operations of the colour schemes, selected
// into a device context for one drawing and put back afterwards.
#pragma once

#include <memory>

#include "annotations/label_record.h"
#include "platform/afx.h"
#include "platform/ui/gdi_types.h"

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

// While one lives on a thread, the Watermark scheme's pens there copy their
// ink instead of merging it. A label whose drawing is all that one ink,
// drawn on black, marks the same pixels either way (the ink merged onto
// black or onto itself is the ink), and a copy needs no layer to mix.
class CWatermarkInkCopied {
public:
    CWatermarkInkCopied();
    ~CWatermarkInkCopied();
    CWatermarkInkCopied(const CWatermarkInkCopied&) = delete;
    CWatermarkInkCopied& operator=(const CWatermarkInkCopied&) = delete;

private:
    bool m_previous;
};

// The colours a label's text and its box take in a scheme: Xor paints a
// black box with white text (a transparent text black), Watermark a white
// box with black text (a transparent text white), Color the label's own.
void LabelTextColours(uint32_t scheme, COLORREF text, BOOL noBox, COLORREF box, COLORREF& outText,
                      COLORREF& outBox);
// Draws one line of text centred on the device anchor, in the font scaled
// by the zoom (height, width and weight; the face forced to end in NUL),
// over a box of its extent widened by a pixel each side unless noBox. The
// box's device rectangle goes to textRect when asked for. Nothing in a
// scheme that draws nothing, or when the scaled height and width are 0 and
// skipWhenSizeless is set.
void DrawLabelCenteredText(CDC* dc, uint32_t scheme, double scale, const CString& text, CPoint anchor,
                           const LOGFONTA& font, COLORREF textColor, BOOL noBox, COLORREF boxColor,
                           CRect* textRect = nullptr, bool skipWhenSizeless = false);
