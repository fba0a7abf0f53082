/*
 * Builds brushes as fresh GdiObjectData records, filling the fields their style needs and handing
 * them to SetData last. Refused arguments therefore leave the brush as it was. The constructors
 * drop the creators' results, so a bad hatch or pattern shows only as a brush that received no
 * data. CreateBrushIndirect picks the creator by style.
 */
#include "gdi_object_data.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_sys_colors.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

CBrush::CBrush(COLORREF color)
{
    CreateSolidBrush(color);
}

CBrush::CBrush(int hatch, COLORREF color)
{
    CreateHatchBrush(hatch, color);
}

CBrush::CBrush(CBitmap* pattern)
{
    CreatePatternBrush(pattern);
}

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    auto d = std::make_shared<GdiObjectData>(GdiKind::Brush);
    d->brushStyle = BS_SOLID;
    // The top byte of a COLORREF carries palette flags, not colour.
    d->brushColor = color & 0x00FFFFFFu;
    SetData(std::move(d));
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Brush);
    d->brushStyle = BS_HATCHED;
    d->brushColor = color & 0x00FFFFFFu;
    d->hatch = hatch;
    SetData(std::move(d));
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pattern)
{
    if (!pattern || !pattern->Data() || pattern->Data()->image.isNull())
        return FALSE;
    auto d = std::make_shared<GdiObjectData>(GdiKind::Brush);
    d->brushStyle = BS_PATTERN;
    d->pattern = pattern->Data()->image.copy();  // later changes to the bitmap do not show
    SetData(std::move(d));
    return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return FALSE;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_NULL: {
        auto d = std::make_shared<GdiObjectData>(GdiKind::Brush);
        d->brushStyle = BS_NULL;
        SetData(std::move(d));
        return TRUE;
    }
    // For this style lbHatch carries a bitmap handle. A handle of another kind becomes null, which
    // CreatePatternBrush refuses.
    case BS_PATTERN: return CreatePatternBrush(CBitmap::FromHandle(reinterpret_cast<HBITMAP>(brush->lbHatch)));
    default: return FALSE;
    }
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    // The colour is read once: later changes of the system colour do not reach this brush.
    return CreateSolidBrush(GetSysColor(index));
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const
{
    const auto& d = Data();
    if (!d || !brush)
        return 0;
    brush->lbStyle = d->brushStyle;
    brush->lbColor = d->brushColor;
    // A pattern brush reports 0, since it keeps a copy of the pixels and no bitmap handle.
    brush->lbHatch = d->brushStyle == BS_HATCHED ? static_cast<ULONG_PTR>(d->hatch) : 0;
    return sizeof(LOGBRUSH);
}

CBrush* CBrush::FromHandle(HBRUSH handle)
{
    return dynamic_cast<CBrush*>(CGdiObject::FromHandle(handle));
}
