/*
 * Prints pictures several to a page in cells stacked from top to bottom, each with the picture on
 * the left and its caption and two lists of rows on the right. Print prepares the common page
 * boxes once, works out the number of pages, and then repeats the page texts and draws the next
 * group of cells on each page. Entries and their rows belong to this object until Reset;
 * m_lastCells keeps the rectangles of the page drawn last.
 */
#include "printing/print_multiple_images.h"

#include <algorithm>

#include "imaging/image.h"
#include "platform/ui/gdi_pen.h"

namespace {

// Sizes in tenths of a point for the fonts from index 6 up, each 6 pt.
const int kPrintMultipleImagesExtraSizes[] = {60, 60, 60};
const BOOL kPrintMultipleImagesExtraBold[] = {TRUE, FALSE, FALSE};

const COPPPrintPageFrame::Style kMultipleImagesStyle = {
    COPPPrintMultipleImages::kFontCount,
    kPrintMultipleImagesExtraSizes,
    kPrintMultipleImagesExtraBold,
    40,
    30,
    COPPPrintPageFrame::kPageTags | COPPPrintPageFrame::kImageCountTag,
    "<PAGEOFPAGE>",
    FALSE,
    TRUE,
};

}  // namespace

// The rows of both lists are always owned by the entry, the picture only when ownsImage says so.
COPPPrintMultipleImagesImageEntry::~COPPPrintMultipleImagesImageEntry()
{
    if (ownsImage)
        delete image;
    for (COPPPrintRows* rows : {&list1, &list2}) {
        for (INT_PTR i = 0; i < rows->GetSize(); ++i)
            delete (*rows)[i];
        rows->RemoveAll();
    }
}

COPPPrintMultipleImages::COPPPrintMultipleImages() : COPPPrintPageFrame(kMultipleImagesStyle) { Reset(); }

COPPPrintMultipleImages::~COPPPrintMultipleImages() { Reset(); }

// Deletes the entries, so pointers kept for AddImageTaggedText have to be dropped as well.
void COPPPrintMultipleImages::Reset()
{
    ResetFrame();
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
    m_imagesPerPage = 3;
    m_cellFrame = RGB(128, 128, 128);
    m_imageAreaPercent = 85;
    m_imagePartPercent = 60;
}

// The returned entry is the handle for adding rows. A null image still uses up a cell, which then
// stays blank along with its caption and rows.
COPPPrintMultipleImagesImageEntry* COPPPrintMultipleImages::AddImage(COIPImage* image, const char* caption,
                                                                     BOOL ownsImage)
{
    auto* entry = new COPPPrintMultipleImagesImageEntry();
    entry->image = image;
    entry->caption = Text(caption);
    entry->ownsImage = ownsImage;
    m_entries.Add(entry);
    return entry;
}

void COPPPrintMultipleImages::AddImageTaggedText(COPPPrintMultipleImagesImageEntry* entry, const char* label,
                                                 const char* value)
{
    if (entry != nullptr)
        AddRow(entry->list1, label, value);
}

void COPPPrintMultipleImages::AddImageTaggedText2(COPPPrintMultipleImagesImageEntry* entry, const char* label,
                                                  const char* value)
{
    if (entry != nullptr)
        AddRow(entry->list2, label, value);
}

// Runs anew for each page, so tags in the texts pick up the current page number.
void COPPPrintMultipleImages::DrawPageTexts(CDC* dc)
{
    DrawTitle(dc);
    DrawFooter(dc);
    DrawComment(dc);
    DrawRows(dc, m_rows, m_rowsBox, kLabelFont, kValueFont);
}

void COPPPrintMultipleImages::DrawCell(CDC* dc, COPPPrintMultipleImagesImageEntry& entry, const CRect& cell)
{
    if (entry.image == nullptr || cell.IsRectEmpty())
        return;
    CPen pen(PS_SOLID, Inches(dc, 0.02), m_cellFrame);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const int r = Inches(dc, 0.125);
    CRect imagePart = cell;
    // The product is formed in 64 bits so that it cannot overflow. A cell 4500 wide with 60
    // percent gives the picture 2700 and the texts 1800.
    imagePart.right = cell.left + static_cast<int>(static_cast<long long>(cell.Width()) * m_imagePartPercent / 100);
    CRect textPart = cell;
    textPart.left = imagePart.right;
    dc->RoundRect(&cell, CPoint(r, r));
    dc->RoundRect(&imagePart, CPoint(r, r));
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    imagePart.DeflateRect(r, r);
    textPart.DeflateRect(r, r);
    DrawFittedImage(dc, entry.image, imagePart);

    const int captionHeight = DrawBoxText(dc, kCaptionFont, textPart, entry.caption, DT_LEFT, kTop, FALSE);
    // Each text pushes the top down for the next one. The drawn height may exceed the box, so the
    // top is held at the bottom edge and the loop below then stops.
    textPart.top = std::min(textPart.top + captionHeight, static_cast<int>(textPart.bottom));
    const struct {
        COPPPrintRows* rows;
        int font;
    } lists[] = {{&entry.list1, kList1Font}, {&entry.list2, kList2Font}};
    for (const auto& list : lists) {
        if (textPart.IsRectEmpty())
            break;
        // Measures with this list's font and stores the height in each row, where DrawRow may read
        // it.
        RowsHeight(dc, *list.rows, list.font, list.font);
        const int drawn = DrawRows(dc, *list.rows, textPart, list.font, list.font);
        textPart.top = std::min(textPart.top + drawn, static_cast<int>(textPart.bottom));
    }
}

BOOL COPPPrintMultipleImages::Print(CDC* dc, const char* documentName)
{
    // Set before the layout, because the measured texts may contain <IMAGECOUNT>.
    m_imageCount = static_cast<unsigned long>(m_entries.GetSize());
    if (!Prepare(dc, m_imageAreaPercent))
        return FALSE;
    LayoutStacked(dc);
    ShrinkAndTrim(dc);

    const unsigned long entries = static_cast<unsigned long>(m_entries.GetSize());
    m_pageNumber = 1;
    // Rounds up: 7 pictures at 3 per page give 9 / 3 = 3 pages, and no pictures still give one.
    // m_imagesPerPage has to be at least 1, as it is the divisor here and sets the step of the
    // loop below.
    m_pageCount = entries == 0 ? 1 : (entries + m_imagesPerPage - 1) / m_imagesPerPage;
    ComputeDates();
    if (!BeginDocument(dc, documentName))
        return FALSE;

    m_lastCells.RemoveAll();
    // Without pictures one page with just the texts is printed.
    if (entries == 0) {
        dc->StartPage();
        DrawPageTexts(dc);
        CallPageCallback(dc);
        if (m_centerMarks)
            DrawCenterMarks(dc);
        dc->EndPage();
    }
    for (unsigned long next = 0; next < entries;) {
        const unsigned long n = std::min(m_imagesPerPage, entries - next);
        // The cells share the full height, so a page with fewer pictures has taller ones. In an
        // area 3000 high, 7 pictures give cells of 1000 on two pages and one of 3000 on the last.
        // A remainder of the division stays unused at the bottom.
        const int cellHeight = m_imageArea.Height() / static_cast<int>(n);
        dc->StartPage();
        DrawPageTexts(dc);
        if (m_centerMarks)
            DrawCenterMarks(dc);
        m_lastCells.RemoveAll();
        for (unsigned long i = 0; i < n; ++i) {
            const int top = m_imageArea.top + static_cast<int>(i) * cellHeight;
            const CRect cell(m_imageArea.left, top, m_imageArea.right, top + cellHeight);
            m_lastCells.Add(cell);
            DrawCell(dc, *m_entries[static_cast<INT_PTR>(next + i)], cell);
        }
        // Comes after the cells, so m_lastCells already describes this page and the callback draws
        // on top of them.
        CallPageCallback(dc);
        dc->EndPage();
        next += n;
        // After the last page the number stays equal to the page count.
        if (next < entries)
            ++m_pageNumber;
    }
    EndDocument(dc);
    return TRUE;
}
