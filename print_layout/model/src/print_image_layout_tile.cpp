/*
 * Holds what the tile classes share: identity, the scaled rectangle, the common start of a file
 * record, and the marks of a selected tile. ReadBase and WriteBase handle the same three fields in
 * the same order, and a derived class adds its own after them. The drawing helpers work from
 * m_drawnRect, which the derived class sets from GetScaledRect beforehand.
 */
#include <cmath>

#include "platform/ui/frame_control.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"
#include "print_layout/print_image_layout.h"
#include "utility/id_generator.h"
#include "utility/last_error.h"
#include "utility/translator.h"

COPPPrintImageLayoutTileBase::COPPPrintImageLayoutTileBase(UINT type)
    : m_id(OSPTileIDGenerator().NextID()), m_type(type)
{
}

void COPPPrintImageLayoutTileBase::Reset()
{
    m_rect.SetRectEmpty();
    m_selected = 0;
    ClearContent();
}

// Left and top are truncated while right and bottom are rounded, so neighbours overlap by a pixel
// rather than leave a gap: at scale 1.5 a tile ending at 3 ends at pixel 5, and one starting at 3
// starts at pixel 4.
CRect COPPPrintImageLayoutTileBase::GetScaledRect(int originX, int originY, double scale) const
{
    if (m_rect.IsRectEmpty())
        return CRect(0, 0, 0, 0);
    CRect scaled(static_cast<int>(m_rect.left * scale), static_cast<int>(m_rect.top * scale),
                 static_cast<int>(m_rect.right * scale + 0.5), static_cast<int>(m_rect.bottom * scale + 0.5));
    scaled.OffsetRect(originX, originY);
    return scaled;
}

BOOL COPPPrintImageLayoutTileBase::ReadBase(COSPBufferedFile* file)
{
    // Reading into locals keeps the tile's rectangle and identifier unchanged if a read or a check
    // fails.
    RECT rect{};
    ULONGLONG id = 0;
    UINT type = 0;
    if (!file->Read(rect) || !file->Read(id) || !file->Read(type))
        return FALSE;
    // The type was read once already to choose this tile's class; a record
    // that names another type is not a record of this tile.
    if (type != m_type)
        return FALSE;
    // Layout arithmetic (widths, bounds, the shift to 0, 0) stays within
    // 32 bits only for coordinates of at most 30 bits.
    const LONG limit = 0x3FFFFFFF;
    // At the limits the width is 0x3FFFFFFF + 0x3FFFFFFF = 0x7FFFFFFE, which still fits a signed
    // 32-bit value.
    for (LONG v : {rect.left, rect.top, rect.right, rect.bottom}) {
        if (v < -limit || v > limit)
            return FALSE;
    }
    m_rect = rect;
    m_id = id;
    return TRUE;
}

BOOL COPPPrintImageLayoutTileBase::WriteBase(COSPBufferedFile* file) const
{
    return file->Write(static_cast<const RECT&>(m_rect)) && file->Write(static_cast<ULONGLONG>(m_id)) &&
           file->Write(static_cast<unsigned int>(m_type));
}

// The identifier is copied too, so a copy is found by the same references as its source.
void COPPPrintImageLayoutTileBase::CopyBaseFrom(const COPPPrintImageLayoutTileBase& other)
{
    m_rect = other.m_rect;
    m_id = other.m_id;
    m_type = other.m_type;
    m_selected = other.m_selected;
}

void COPPPrintImageLayoutTileBase::DrawSelection(CDC* dc) const
{
    // In opaque mode the gaps of the dotted pen are painted in the background colour, white here,
    // so the outline shows on dark surroundings too.
    const int oldMode = dc->SetBkMode(OPAQUE);
    const COLORREF oldBack = dc->SetBkColor(RGB(255, 255, 255));
    // A COLORREF has blue in its high byte, so this pen is blue; the fill 0xC0FFFF below is a pale
    // yellow.
    CPen pen(PS_DOT, 0, 0xFF0000);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_drawnRect);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SetBkColor(oldBack);
    dc->SetBkMode(oldMode);
    CRect inner(m_drawnRect.left + 2, m_drawnRect.top + 2, m_drawnRect.right - 3, m_drawnRect.bottom - 3);
    if (!inner.IsRectEmpty())
        dc->FillSolidRect(&inner, 0xC0FFFF);
}

// The handle is a 16 × 16 pixel square centred on the bottom right corner, so half of it lies
// outside the tile each way. Inverting keeps it visible on any colour except mid-grey, and it has
// to be drawn last to act on the finished tile.
void COPPPrintImageLayoutTileBase::DrawResizeHandle(CDC* dc) const
{
    CRect handle(m_drawnRect.right - 8, m_drawnRect.bottom - 8, m_drawnRect.right + 8, m_drawnRect.bottom + 8);
    dc->InvertRect(&handle);
}
