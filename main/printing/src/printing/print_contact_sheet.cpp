/*
 * Prints all added pictures on a single page as a grid of framed, captioned cells. Print lets the
 * base class prepare the fonts and page boxes, shrinks fonts whose text does not fit, and lays the
 * grid over the image area left after that; the document is started only once this has succeeded.
 * The entries belong to the sheet and live until Reset or its destruction.
 */
#include "printing/print_contact_sheet.h"

#include <algorithm>

#include "imaging/image.h"
#include "platform/ui/gdi_pen.h"
#include "utility_ui/text_measure.h"

namespace {

// Fonts from index 6 up take size and weight from these arrays at index minus 6. Sizes are in
// tenths of a point, so 80 is 8 pt.
const int kExtraSizes[] = {80};
const BOOL kExtraBold[] = {FALSE};
constexpr int kCaptionMinimum = 30;

// The date tags work in any style; of the others only the image count is enabled here, so a page
// tag typed into a text prints as it stands.
const COPPPrintPageFrame::Style kContactSheetStyle = {
    COPPPrintContactSheet::kFontCount,
    kExtraSizes,
    kExtraBold,
    40,
    30,
    COPPPrintPageFrame::kImageCountTag,
    "<IMAGECOUNT>",
    FALSE,
    FALSE,
};

}  // namespace

// A picture that is not owned stays the caller's and has to outlive the printing.
COPPPrintContactSheetImageEntry::~COPPPrintContactSheetImageEntry()
{
    if (ownsImage)
        delete image;
}

COPPPrintContactSheet::COPPPrintContactSheet() : COPPPrintPageFrame(kContactSheetStyle) { Reset(); }

COPPPrintContactSheet::~COPPPrintContactSheet() { Reset(); }

// Besides restoring the defaults this deletes the entries, so pointers returned by AddImage are
// dead afterwards.
void COPPPrintContactSheet::Reset()
{
    ResetFrame();
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
    m_shrinkCaption = TRUE;
    m_cellFrame = RGB(128, 128, 128);
    m_imageAreaPercent = 85;
}

// A null image is accepted: its cell stays blank but still takes a place in the grid and counts in
// <IMAGECOUNT>.
COPPPrintContactSheetImageEntry* COPPPrintContactSheet::AddImage(COIPImage* image, const char* caption,
                                                                 BOOL ownsImage)
{
    auto* entry = new COPPPrintContactSheetImageEntry();
    entry->image = image;
    entry->caption = Text(caption);
    entry->ownsImage = ownsImage;
    m_entries.Add(entry);
    return entry;
}

// All captions share one font, so the widest decides. It is measured anew after each step of 10,
// from 80 down to 30 at the lowest; a caption still too wide then is clipped when drawn.
void COPPPrintContactSheet::ShrinkCaptionFont(CDC* dc)
{
    if (!m_shrinkCaption || m_imageArea.IsRectEmpty())
        return;
    // A local grid, because m_grid is laid out only after TrimRowsBox has settled the image area.
    COSPGridLayout grid;
    grid.Layout(m_imageArea, static_cast<int>(m_entries.GetSize()));
    CRect first = grid.GetCell(0);
    const int eighth = Inches(dc, 0.125);
    first.DeflateRect(eighth, eighth);
    auto widest = [&] {
        int width = 0;
        for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
            width = std::max(width, static_cast<int>(
                                        OSPMeasureTextExtent(dc, m_fonts[kCaptionFont].get(), m_entries[i]->caption).cx));
        return width;
    };
    while (m_fontSizes[kCaptionFont] > kCaptionMinimum && widest() > first.Width())
        ShrinkFont(dc, kCaptionFont, kCaptionMinimum);
}

// The caption sits at the bottom and the picture gets the rest. With c = 36, a cell from 0 to 1000
// and a caption 50 high, the caption spans 914 to 964 and the picture 72 to 878.
void COPPPrintContactSheet::DrawCell(CDC* dc, COPPPrintContactSheetImageEntry& entry, const CRect& cell)
{
    if (entry.image == nullptr || cell.IsRectEmpty())
        return;
    const int c = Inches(dc, 0.06);
    CPen pen(PS_SOLID, Inches(dc, 0.02), m_cellFrame);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->RoundRect(&cell, CPoint(c, c));
    // The pen has to leave the context before it is destroyed at the end of this method.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    CRect inset = cell;
    inset.DeflateRect(c, c);
    const int captionHeight = entry.caption.IsEmpty()
                                  ? 0
                                  : static_cast<int>(OSPMeasureTextExtent(dc, m_fonts[kCaptionFont].get(),
                                                                          entry.caption).cy);
    // The maximum keeps a caption taller than the cell from starting above it.
    CRect captionBox(inset.left, std::max(inset.top, inset.bottom - captionHeight), inset.right, inset.bottom);
    CRect imageBox(inset.left, inset.top, inset.right, captionBox.top);
    imageBox.DeflateRect(c, c);
    DrawFittedImage(dc, entry.image, imageBox);
    DrawBoxText(dc, kCaptionFont, captionBox, entry.caption, DT_CENTER, kCentre, FALSE, DT_SINGLELINE);
}

BOOL COPPPrintContactSheet::Print(CDC* dc, const char* documentName)
{
    m_imageCount = static_cast<unsigned long>(m_entries.GetSize());
    if (!Prepare(dc, m_imageAreaPercent))
        return FALSE;
    LayoutStacked(dc);
    ShrinkCommentFont(dc);
    ShrinkRowFonts(dc);
    ShrinkCaptionFont(dc);
    TrimRowsBox(dc);

    ComputeDates();
    // This has to follow TrimRowsBox, which may move the top of the image area up.
    m_grid.Layout(m_imageArea, static_cast<int>(m_entries.GetSize()));
    if (!BeginDocument(dc, documentName))
        return FALSE;
    dc->StartPage();
    DrawTitle(dc);
    DrawFooter(dc);
    DrawComment(dc);
    DrawRows(dc, m_rows, m_rowsBox, kLabelFont, kValueFont);
    CallPageCallback(dc);
    if (m_centerMarks)
        DrawCenterMarks(dc);
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        DrawCell(dc, *m_entries[i], m_grid.GetCell(static_cast<int>(i)));
    dc->EndPage();
    EndDocument(dc);
    return TRUE;
}
