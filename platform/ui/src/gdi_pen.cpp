/*
 * Builds pens by checking the arguments and handing fresh data to SetData, so a refused call
 * leaves the pen as it was.
 */
#include "gdi_object_data.h"
#include "platform/ui/gdi_pen.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

CPen::CPen(int style, int width, COLORREF color)
{
    CreatePen(style, width, color);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME || width < 0)
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Pen);
    d->penStyle = static_cast<UINT>(style);
    d->penWidth = width;
    // Only the three colour bytes are kept: 0x020000FF becomes 0x000000FF.
    d->penColor = color & 0x00FFFFFFu;
    SetData(std::move(d));
    return TRUE;
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int, const DWORD*)
{
    if (!brush)
        return FALSE;
    // A null brush draws nothing, so the pen becomes a null pen whatever style was asked for.
    if (brush->lbStyle == BS_NULL)
        return CreatePen(PS_NULL, width, COLORREF{0});
    return CreatePen(style, width, brush->lbColor);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen)
{
    return pen && CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pen) const
{
    const auto& d = Data();
    if (!d || !pen)
        return 0;
    pen->lopnStyle = d->penStyle;
    pen->lopnWidth = POINT{d->penWidth, 0};
    pen->lopnColor = d->penColor;
    return sizeof(LOGPEN);
}

CPen* CPen::FromHandle(HPEN handle)
{
    // Gives null when the handle belongs to another kind of object.
    return dynamic_cast<CPen*>(CGdiObject::FromHandle(handle));
}
