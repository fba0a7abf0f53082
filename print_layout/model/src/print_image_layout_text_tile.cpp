/*
 * Implements the layout tile that shows text: copying it, reading and writing its file record, and
 * drawing it. It holds two strings: the template, which is stored in the file and drawn in the
 * design view, and the filled text, which is drawn in the content view and never written. Both
 * views end in DrawText, which fits a font to the rectangle. The base class handles the rectangle,
 * identifier, type and selection, and its selection and handle drawing use m_drawnRect, so that
 * must be set first.
 */
#include "platform/ui/frame_control.h"
#include "print_layout/print_image_layout.h"
#include "utility_ui/text_measure.h"

COPPPrintImageLayoutTextTile::COPPPrintImageLayoutTextTile() : COPPPrintImageLayoutTileBase(TypeText) {}

COPPPrintImageLayoutTextTile& COPPPrintImageLayoutTextTile::operator=(const COPPPrintImageLayoutTextTile& other)
{
    // Without this test a self-assignment would lose data, since Reset empties the rectangle and
    // the selection before they are copied.
    if (this == &other)
        return *this;
    Reset();
    CopyBaseFrom(other);
    m_reference = other.m_reference;
    m_format = other.m_format;
    m_color = other.m_color;
    m_template = other.m_template;
    m_face = other.m_face;
    m_maxSize = other.m_maxSize;
    m_filledText = other.m_filledText;
    return *this;
}

COPPPrintImageLayoutTextTile* COPPPrintImageLayoutTextTile::Clone() const
{
    // The new tile gets a fresh identifier from its constructor, but the assignment replaces it
    // with this tile's, so references to the identifier also hold among cloned tiles. The caller
    // owns the result.
    auto* tile = new COPPPrintImageLayoutTextTile();
    *tile = *this;
    return tile;
}

// The template, format, colour, face and maximum size keep their values.
void COPPPrintImageLayoutTextTile::Reset() { COPPPrintImageLayoutTileBase::Reset(); }

void COPPPrintImageLayoutTextTile::ClearContent() { m_filledText.Empty(); }

BOOL COPPPrintImageLayoutTextTile::HasContent() const { return !m_filledText.IsEmpty(); }

// The order of the fields is the file format and must match Write. A failure can leave the base
// fields or the template already replaced, so a tile that fails to read should be discarded.
BOOL COPPPrintImageLayoutTextTile::Read(COSPBufferedFile* file, UINT version)
{
    if (file == nullptr || !ReadBase(file))
        return FALSE;
    ULONGLONG reference = 0;
    UINT format = 0;
    UINT color = 0;
    if (!file->Read(reference) || !file->Read(format) || !file->Read(color) || !file->ReadString(m_template))
        return FALSE;
    m_reference = reference;
    m_format = format;
    m_color = color;
    // Older records end at the template; face and maximum size then keep the values the tile
    // already had.
    if (version >= 2)
        return file->ReadString(m_face) && file->Read(m_maxSize);
    return TRUE;
}

BOOL COPPPrintImageLayoutTextTile::Write(COSPBufferedFile* file, UINT version)
{
    if (file == nullptr || !WriteBase(file))
        return FALSE;
    // The casts select the overload of Write and with it the number of bytes in the record.
    if (!file->Write(static_cast<ULONGLONG>(m_reference)) || !file->Write(static_cast<unsigned int>(m_format)) ||
        !file->Write(static_cast<unsigned int>(m_color)) || !file->WriteString(m_template.GetString()))
        return FALSE;
    if (version >= 2)
        return file->WriteString(m_face.GetString()) && file->Write(static_cast<unsigned int>(m_maxSize));
    return TRUE;
}

void COPPPrintImageLayoutTextTile::DrawText(CDC* dc, CRect rect, const CString& text) const
{
    const int size = OSPComputeFittingFontSizeLines(dc, rect, text, FALSE, m_face.GetString(), FALSE,
                                                    CLEARTYPE_QUALITY, 40, static_cast<int>(m_maxSize));
    std::unique_ptr<CFont> font =
        OSPFitFontToRectByFace(dc, rect, text, size, m_face.GetString(), FALSE, FALSE, CLEARTYPE_QUALITY, nullptr);
    // Without a fitting font nothing is drawn, and the context has not been changed yet.
    if (!font)
        return;
    // 8 is DT_BOTTOM and 4 is DT_VCENTER; bottom wins if both are set. The shift is done by moving
    // the top edge, so a format of 0x815 is centred here and passed on below as 0x811.
    if (m_format & 8)
        rect.top += OSPTextBottomOffset(dc, font.get(), rect, text);
    else if (m_format & 4)
        rect.top += OSPTextCenterOffset(dc, font.get(), rect, text);
    CFont* old = dc->SelectObject(font.get());
    const COLORREF oldColor = dc->SetTextColor(m_color);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // The vertical bits were applied above: the context draws from the top.
    dc->DrawText(text, &rect, m_format & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM));
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColor);
    // The font must leave the context before the unique_ptr deletes it at the end of the method.
    dc->SelectObject(old);
}

void COPPPrintImageLayoutTextTile::DrawDesign(CDC* dc, int originX, int originY, double scale)
{
    m_drawnRect = GetScaledRect(originX, originY, scale);
    CRect frame = m_drawnRect;
    DrawFrameControl(dc->GetSafeHdc(), &frame, DFC_BUTTON, DFCS_BUTTONPUSH);
    // Comes before the text, because DrawSelection fills the inside of the tile and would cover
    // it.
    if (m_selected)
        DrawSelection(dc);
    const CRect inner(m_drawnRect.left + 2, m_drawnRect.top + 2, m_drawnRect.right - 3, m_drawnRect.bottom - 3);
    if (!inner.IsRectEmpty()) {
        // Text that does not fit is clipped to the inside of the frame. Restoring the context
        // removes the clip again, which the resize handle needs because it reaches beyond the
        // tile.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(&inner);
        DrawText(dc, inner, m_template);
        dc->RestoreDC(saved);
    }
    if (m_selected)
        DrawResizeHandle(dc);
}

void COPPPrintImageLayoutTextTile::DrawContent(CDC* dc, int originX, int originY, double scale)
{
    const CRect rect = GetScaledRect(originX, originY, scale);
    // Stored even when nothing is drawn, so that the tile's device position follows the latest
    // drawing.
    m_drawnRect = rect;
    if (rect.IsRectEmpty() || m_filledText.IsEmpty())
        return;
    DrawText(dc, rect, m_filledText);
}
