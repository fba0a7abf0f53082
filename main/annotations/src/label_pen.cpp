#include "annotations/label_pen.h"

#include "annotations/label_object.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"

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
        ink = 0;
        fill = 0;
        rop = R2_NOT;
        break;
    case kLabelSchemeWatermark:
        ink = kLabelWatermarkInk;
        fill = kLabelWatermarkInk;
        rop = R2_MERGEPEN;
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
    m_dc->SelectObject(m_previousPen);
    m_dc->SelectObject(m_previousBrush);
    m_dc->SetROP2(m_previousRop);
}
