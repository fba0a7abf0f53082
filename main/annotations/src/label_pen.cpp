/*
 * Prepares a device context for drawing labels under one of three colour schemes, and draws label
 * text centred on a point. A CLabelSchemePen selects raster mode, pen and brush for as long as it
 * lives and puts the old ones back when destroyed, while the text function does its own selecting
 * and restoring within a single call. Both leave the context untouched when the scheme is unknown
 * or the context is null. A per-thread flag, raised by a scoped guard, changes how the watermark
 * scheme combines its ink with the pixels already there.
 */
#include "annotations/label_pen.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "annotations/label_object.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"

namespace {

thread_local bool g_watermarkInkCopied = false;

}  // namespace

// Remembers the earlier value instead of assuming false, so when guards nest, the inner one ending
// leaves the flag set for the outer one.
CWatermarkInkCopied::CWatermarkInkCopied() : m_previous(g_watermarkInkCopied)
{
    g_watermarkInkCopied = true;
}

CWatermarkInkCopied::~CWatermarkInkCopied()
{
    g_watermarkInkCopied = m_previous;
}

CLabelSchemePen::CLabelSchemePen(CDC* dc, const LabelCommonRecord& record, double zoom, BOOL hollow, COLORREF fill)
    : m_dc(dc)
{
    COLORREF ink = 0;
    int rop = 0;
    switch (record.colorScheme) {
    case kLabelSchemeColor:
        ink = record.color;
        rop = R2_COPYPEN;
        break;
    case kLabelSchemeXor:
        // R2_NOT inverts the destination and ignores pen and brush colour, so ink and fill are
        // only placeholders here.
        ink = 0;
        fill = 0;
        rop = R2_NOT;
        break;
    case kLabelSchemeWatermark:
        ink = kLabelWatermarkInk;
        fill = kLabelWatermarkInk;
        // R2_MERGEPEN ORs the ink into the destination, while R2_COPYPEN replaces it: ink 0x80
        // over 0x40 gives 0xC0 merged, 0x80 copied.
        rop = g_watermarkInkCopied ? R2_COPYPEN : R2_MERGEPEN;
        break;
    default:
        return;
    }
    if (dc == nullptr)
        return;
    m_draws = true;
    m_previousRop = dc->SetROP2(rop);
    m_pen = std::make_unique<CPen>(PS_SOLID, LabelPenWidth(zoom, record.penSize), ink);
    m_previousPen = dc->SelectObject(m_pen.get());
    if (hollow) {
        m_previousBrush = dc->SelectStockObject(NULL_BRUSH);
    } else {
        m_brush = std::make_unique<CBrush>(fill);
        m_previousBrush = dc->SelectObject(m_brush.get());
    }
}

CLabelSchemePen::~CLabelSchemePen()
{
    if (!m_draws)
        return;
    // GDI objects must not be deleted while selected; this body runs before the members holding
    // the pen and brush are destroyed.
    m_dc->SelectObject(m_previousPen);
    m_dc->SelectObject(m_previousBrush);
    m_dc->SetROP2(m_previousRop);
}

namespace {

int ScaledFontField(double v)
{
    if (!std::isfinite(v))
        return 0;
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined. A height of -13 at scale 1.5 is -19.5 and becomes -19.
    return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

}  // namespace

void LabelTextColours(uint32_t scheme, COLORREF text, BOOL noBox, COLORREF box, COLORREF& outText, COLORREF& outBox)
{
    outText = text;
    outBox = box;
    if (scheme == kLabelSchemeXor) {
        outText = noBox ? 0x000000u : 0xFFFFFFu;
        outBox = 0x000000u;
    } else if (scheme == kLabelSchemeWatermark) {
        outText = noBox ? 0xFFFFFFu : 0x000000u;
        outBox = 0xFFFFFFu;
    }
}

void DrawLabelCenteredText(CDC* dc, uint32_t scheme, double scale, const CString& text, CPoint anchor,
                           const LOGFONTA& font, COLORREF textColor, BOOL noBox, COLORREF boxColor, CRect* textRect,
                           bool skipWhenSizeless)
{
    if (dc == nullptr)
        return;
    int rop = 0;
    switch (scheme) {
    case kLabelSchemeColor:
        rop = R2_COPYPEN;
        break;
    case kLabelSchemeXor:
        rop = R2_NOT;
        break;
    case kLabelSchemeWatermark:
        rop = R2_MERGEPEN;
        break;
    default:
        return;
    }
    LOGFONTA scaled = font;
    scaled.lfFaceName[LF_FACESIZE - 1] = '\0';
    scaled.lfHeight = ScaledFontField(scale * scaled.lfHeight);
    scaled.lfWidth = ScaledFontField(scale * scaled.lfWidth);
    scaled.lfWeight = ScaledFontField(scale * scaled.lfWeight);
    // GDI reads a zero height as a request for its default size, so text scaled down to nothing
    // would otherwise appear at that size.
    if (skipWhenSizeless && scaled.lfHeight == 0 && scaled.lfWidth == 0)
        return;
    CFont created;
    if (!created.CreateFontIndirect(&scaled))
        return;
    COLORREF shownText = 0, shownBox = 0;
    LabelTextColours(scheme, textColor, noBox, boxColor, shownText, shownBox);
    CFont* oldFont = dc->SelectObject(&created);
    const int mode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldText = dc->SetTextColor(shownText);
    const int previous = dc->SetROP2(rop);
    if (textRect != nullptr || !noBox) {
        CRect measured(0, 0, textRect != nullptr ? 10000 : 0, textRect != nullptr ? 10000 : 0);
        dc->DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        const int w = measured.Width();
        const int h = measured.Height();
        // Adding the full width to the left edge keeps odd sizes exact: width 15 around x 100
        // spans 93 to 108, then 92 to 109 once inflated.
        CRect box(anchor.x - w / 2, anchor.y - h / 2, anchor.x - w / 2 + w, anchor.y - h / 2 + h);
        box.InflateRect(1, 0);
        if (!noBox)
            dc->FillSolidRect(&box, shownBox);
        if (textRect != nullptr)
            *textRect = box;
    }
    // With an empty rectangle at the anchor, the centring flags place the text around that point,
    // and DT_NOCLIP lets it extend outside.
    CRect at(anchor.x, anchor.y, anchor.x, anchor.y);
    dc->DrawText(text, &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    dc->SetROP2(previous);
    dc->SetTextColor(oldText);
    dc->SetBkMode(mode);
    dc->SelectObject(oldFont);
}
