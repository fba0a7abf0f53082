/*
 * Prints one picture with its title, comment, rows and footer, followed by as many continuation
 * pages as the second set of rows needs. Print lays the page out, shrinks and trims the texts, and
 * counts the pages before drawing, since the first page may already show the total.
 * CountContinuationPages and PrintContinuationRows walk the rows by the same rule and have to be
 * changed together.
 */
#include "printing/print_image.h"

#include <algorithm>

#include "imaging/image.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

const COPPPrintPageFrame::Style kSingleImageStyle = {
    COPPPrintImage::kFontCount,
    nullptr,
    nullptr,
    60,  // no font of this page shrinks below 6 pt
    60,
    COPPPrintPageFrame::kLineBreakTag | COPPPrintPageFrame::kPageTags | COPPPrintPageFrame::kImageMagTag,
    "<PAGEOFPAGE>",
    TRUE,
    FALSE,
};

}  // namespace

COPPPrintImage::COPPPrintImage() : COPPPrintPageFrame(kSingleImageStyle) { Reset(); }

COPPPrintImage::~COPPPrintImage() { Reset(); }

// The picture is only let go, not deleted, as it belongs to the caller. The image callback and the
// alignment keep their values.
void COPPPrintImage::Reset()
{
    ResetFrame();
    ClearRows(m_continuationRows);
    m_hasContinuationRows = FALSE;
    m_image = nullptr;
    m_imageAreaPercent = 50;
    m_scaleMode = 0;
}

void COPPPrintImage::AddTaggedText(const char* label, const char* value, int continuation)
{
    if (continuation != 0) {
        AddRow(m_continuationRows, label, value);
        m_hasContinuationRows = TRUE;
    } else {
        AddRow(m_rows, label, value);
    }
}

void COPPPrintImage::SetImageCallback(OPPPrintImageImageCallback function, uint32_t value)
{
    m_imageCallback = function;
    m_imageCallbackValue = value;
}

// Values outside 25 to 90 are pulled to the nearer limit, so 10 becomes 25.
void COPPPrintImage::SetImageAreaPercent(uint32_t percent) { m_imageAreaPercent = std::clamp<uint32_t>(percent, 25, 90); }

// Reduces the flags to one horizontal bit (1 left, 2 right, 4 centre) and one vertical bit (8 top,
// 16 bottom, 32 centre). The lower bit wins and centre is the default: 19 becomes 17, and 0
// becomes 36.
void COPPPrintImage::SetImageAlignment(uint32_t flags)
{
    const uint32_t low = flags & 0xFF;
    const uint32_t horizontal = (low & 1) ? 1 : (low & 2) ? 2 : 4;
    const uint32_t vertical = (low & 8) ? 8 : (low & 16) ? 16 : 32;
    m_imageAlignment = horizontal | vertical;
}

// Unlike LayoutStacked, this keeps the height of the image area when space is short and squeezes
// the comment and rows into the room above it.
void COPPPrintImage::Layout(CDC* dc)
{
    LayoutFrame(dc);
    const CRect& p = m_printable;
    const int g = m_gaps[0];
    const int below = m_subtitleLine.bottom + g;
    const int commentHeight = m_commentBox.Height();
    const int rowsHeight = m_rowsBox.Height();

    // The bottom of the texts at full height. With below 300, a comment of 100, rows of 200 and
    // gaps of 20 this is 640, so an image area starting at 700 leaves room for everything.
    const int last = below + commentHeight + g + rowsHeight + g;
    if (m_imageArea.top >= last) {
        m_rowsBox = CRect(p.left, m_commentBox.bottom + g, p.right, last);
        // The texts fit, so the image area starts right after them rather than where its
        // percentage put it.
        m_imageArea.top = m_rowsBox.bottom + Inches(dc, 0.125);
    } else if (m_rows.GetSize() == 0) {
        // Without rows the comment gets all the room above the picture, and the rows box is closed
        // to zero height.
        m_commentBox.bottom = m_imageArea.top - g;
        m_rowsBox = CRect(p.left, m_commentBox.bottom, p.right, m_commentBox.bottom);
    } else if (m_comment.IsEmpty()) {
        // Without a comment the rows get that room and the comment box is closed.
        m_commentBox = CRect(p.left, m_subtitleLine.bottom, p.right, m_subtitleLine.bottom);
        m_rowsBox.bottom = m_imageArea.top - g;
    } else {
        // Both are present and too high together: the comment gets at most half the room, the rows
        // the remainder. With the subtitle ending at 200, the image at 800 and gaps of 20, a
        // comment from 220 ends at 520 or earlier.
        const int halfHeight = (m_imageArea.top - m_subtitleLine.bottom) / 2;
        m_commentBox.bottom = std::min(static_cast<int>(m_commentBox.bottom), m_commentBox.top + halfHeight);
        m_rowsBox = CRect(p.left, m_commentBox.bottom + g, p.right, m_imageArea.top - g);
    }
    // Later pages repeat only title and footer, so their rows may use everything between the
    // subtitle and the footer.
    m_continuationBox = CRect(p.left, below, p.right, m_footerBox.top - g);
    // A box turned upside down by lack of space becomes an empty one, which the drawing methods
    // skip.
    for (CRect* box : {&m_titleBox, &m_subtitleLine, &m_commentBox, &m_rowsBox, &m_imageArea, &m_footerBox,
                       &m_continuationBox})
        if (box->bottom < box->top)
            box->bottom = box->top;
}

void COPPPrintImage::DrawImageArea(CDC* dc)
{
    if (m_imageArea.IsRectEmpty())
        return;
    if (m_image == nullptr) {
        if (m_imageCallback != nullptr) {
            // The saved state undoes the clipping and whatever the callback changes in the
            // context.
            const int saved = dc->SaveDC();
            dc->IntersectClipRect(&m_imageArea);
            m_imageCallback(this, dc, m_imageArea, m_imageCallbackValue);
            dc->RestoreDC(saved);
        }
        return;
    }
    // Mode 1 prints at real size; any other value fits the whole picture into the area.
    if (m_scaleMode != 1) {
        DrawFittedImage(dc, m_image, m_imageArea);
        return;
    }
    const int imageWidth = static_cast<int>(m_image->GetWidth());
    const int imageHeight = static_cast<int>(m_image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const int areaWidth = m_imageArea.Width();
    const int areaHeight = m_imageArea.Height();
    // A resolution that is not positive counts as 1, which avoids a division by zero below.
    const double xResolution = m_image->GetXResolution() > 0 ? m_image->GetXResolution() : 1;
    const double yResolution = m_image->GetYResolution() > 0 ? m_image->GetYResolution() : 1;
    // One scale for both axes keeps the proportions. A 300 dpi picture on a 600 dpi printer gives
    // 2, so 1000 pixels want 2000 device pixels.
    const double scale =
        std::min(dc->GetDeviceCaps(LOGPIXELSX) / xResolution, dc->GetDeviceCaps(LOGPIXELSY) / yResolution);
    const int width = std::min(areaWidth, static_cast<int>(imageWidth * scale));
    const int height = std::min(areaHeight, static_cast<int>(imageHeight * scale));
    CRect destination(0, 0, width, height);
    destination.OffsetRect(m_imageArea.left + (areaWidth - width) / 2, m_imageArea.top + (areaHeight - height) / 2);
    // Where the area is too small the picture is cropped, not reduced. At scale 2 an area 1500
    // wide shows 750 of 1000 columns, starting at 0 for left, 250 for right and 125 for centre.
    const int sourceWidth = std::min(imageWidth, static_cast<int>(width / scale));
    const int sourceHeight = std::min(imageHeight, static_cast<int>(height / scale));
    int x = 0;
    if (sourceWidth < imageWidth)
        x = (m_imageAlignment & 1) ? 0 : (m_imageAlignment & 2) ? imageWidth - sourceWidth
                                                                : (imageWidth - sourceWidth) / 2;
    // The offset counts from the bottom row, as the rows of a bitmap are
    // stored bottom-up; the picture here is addressed from its top row.
    int fromBottom = 0;
    // With 600 of 1000 rows visible, top gives 400 and so rows 0 to 600, bottom gives 0 and rows
    // 400 to 1000, centre gives 200 and rows 200 to 800.
    if (sourceHeight < imageHeight)
        fromBottom = (m_imageAlignment & 8) ? imageHeight - sourceHeight
                     : (m_imageAlignment & 16) ? 0
                                               : (imageHeight - sourceHeight) / 2;
    DrawImage(dc, m_image, destination,
              CRect(x, imageHeight - sourceHeight - fromBottom, x + sourceWidth, imageHeight - fromBottom));
}

// In a box 100 high, three rows of 40 need two pages: the third would end at 120.
unsigned long COPPPrintImage::CountContinuationPages(CDC* dc)
{
    if (m_continuationRows.GetSize() == 0 || m_continuationBox.Height() <= 0)
        return 0;
    RowsHeight(dc, m_continuationRows, kLabelFont, kValueFont);
    unsigned long pages = 1;
    int y = m_continuationBox.top;
    bool holdsRow = false;
    for (INT_PTR i = 0; i < m_continuationRows.GetSize(); ++i) {
        const int height = m_continuationRows[i]->height;
        // Without holdsRow a first row taller than the box would leave an empty page before it.
        if (holdsRow && y + height > m_continuationBox.bottom) {
            ++pages;
            y = m_continuationBox.top;
        }
        y += height;
        holdsRow = true;
    }
    return pages;
}

void COPPPrintImage::PrintContinuationRows(CDC* dc)
{
    if (m_continuationRows.GetSize() == 0 || m_continuationBox.Height() <= 0)
        return;
    RowsHeight(dc, m_continuationRows, kLabelFont, kValueFont);
    const int labelWidth = LabelWidth(dc, m_continuationRows, kLabelFont);
    // Closes the page before opening the next, so the last one stays open for Print to end.
    auto newPage = [&] {
        dc->EndPage();
        dc->StartPage();
        ++m_pageNumber;
        DrawTitle(dc);
        DrawFooter(dc);
    };
    newPage();
    int y = m_continuationBox.top;
    bool holdsRow = false;
    for (INT_PTR i = 0; i < m_continuationRows.GetSize(); ++i) {
        const COPPPrintTaggedText& row = *m_continuationRows[i];
        if (holdsRow && y + row.height > m_continuationBox.bottom) {
            newPage();
            y = m_continuationBox.top;
        }
        int advance = 0;
        if (y < m_continuationBox.bottom)
            DrawRow(dc, row, m_continuationBox, labelWidth, y, kLabelFont, kValueFont, &advance);
        // Steps by the measured height and ignores what was drawn, so the breaks fall where they
        // were counted.
        y += row.height;
        holdsRow = true;
    }
}

BOOL COPPPrintImage::Print(CDC* dc, const char* documentName)
{
    // Set before the layout, which measures texts with <IMAGEMAG> already replaced.
    m_imageMagnification = OSPTranslate(m_scaleMode == 1 ? "Image printed real size" : "Image printed to fit");
    if (!Prepare(dc, m_imageAreaPercent))
        return FALSE;
    Layout(dc);
    ShrinkAndTrim(dc);

    m_pageNumber = 1;
    // Needs the continuation box from Layout and the fonts in their final sizes.
    m_pageCount = 1 + CountContinuationPages(dc);
    ComputeDates();

    if (!BeginDocument(dc, documentName))
        return FALSE;
    dc->StartPage();
    DrawTitle(dc);
    DrawFooter(dc);
    DrawComment(dc);
    DrawRows(dc, m_rows, m_rowsBox, kLabelFont, kValueFont);
    DrawImageArea(dc);
    CallPageCallback(dc);
    if (m_centerMarks)
        DrawCenterMarks(dc);
    PrintContinuationRows(dc);
    dc->EndPage();
    EndDocument(dc);
    return TRUE;
}
