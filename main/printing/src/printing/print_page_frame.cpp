/*
 * Supplies what the printed pages have in common: fonts, texts with tags, page boxes, drawing and
 * the start and end of the document. Prepare has to come first, as it makes the fonts and the
 * printable rectangle; the layout methods then measure the texts into boxes, the shrink and trim
 * methods adjust fonts and boxes, and the draw methods fill them. Measuring and drawing both go
 * through Tags, so values used in tags should be set before the layout. Failures return FALSE and
 * leave their text in OSPLastError.
 */
#include "printing/print_page_frame.h"

#include <algorithm>
#include <ctime>

#include <QImage>

#include "imaging/image.h"
#include "platform/dib_section.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_pen.h"
#include "utility_ui/font_sizes.h"
#include "utility/last_error.h"
#include "utility/string_functions_replace.h"
#include "utility_ui/text_measure.h"
#include "utility/translator.h"

namespace {

const char kPrintPageFrameFace[] = "MS Shell Dlg";

CString FormatNow(const char* pattern)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256] = {};
    const CString translated = OSPTranslateFormat(pattern);
    // A result of 0 means the text did not fit or was empty, and the buffer cannot be relied on
    // then.
    if (std::strftime(buffer, sizeof buffer, translated.GetString(), &local) == 0)
        return CString();
    return CString(buffer);
}

// The part `source` of an 8- or 24-bit picture as it is shown, top row first,
// as the device context takes pictures: the same pixels that drawing the
// picture's section gives (a flipped picture's rows stored from the top,
// outside the picture black). A null image for other depths.
QImage PrintedPixels(const COIPImage& image, const CRect& source)
{
    const DWORD bits = image.GetBitsPerPixel();
    const qm::platform::DibSection* section = qm::platform::DibSectionOf(image.GetBitmapHandle());
    // A null result sends DrawImage to StretchDIBits instead.
    if ((bits != 8 && bits != 24) || section == nullptr || image.GetPixels() == nullptr)
        return QImage();
    QImage out(source.Width(), source.Height(), QImage::Format_RGB32);
    if (out.isNull())
        return out;
    out.fill(Qt::black);
    // All 256 entries are filled, black beyond the picture's own colours, so any byte in an 8-bit
    // row is a valid index.
    QRgb table[256];
    for (uint32_t i = 0; i < 256; ++i)
        table[i] = i < section->colorCount
                       ? qRgb(section->colors[i].rgbRed, section->colors[i].rgbGreen, section->colors[i].rgbBlue)
                       : qRgb(0, 0, 0);
    const int width = static_cast<int>(image.GetWidth());
    const int height = static_cast<int>(image.GetHeight());
    // Only the overlap of source and picture is copied; the rest keeps the black from the fill.
    const int left = std::max(0, static_cast<int>(source.left));
    const int right = std::min(width, static_cast<int>(source.right));
    for (int y = std::max(0, static_cast<int>(source.top)); y < std::min(height, static_cast<int>(source.bottom));
         ++y) {
        // Rows normally lie bottom-up, so in a picture 100 high the top row is stored as row 99. A
        // flipped one is read straight.
        const BYTE* row = image.GetBufferRow(static_cast<DWORD>(image.IsFlipped() ? y : height - 1 - y));
        // Shifted back by the left edge so that o[x] takes the picture's own column: with a left
        // edge of 50, column 50 lands on the first pixel of the output row.
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y - source.top)) - source.left;
        if (bits == 24) {
            // Pixels are stored as blue, green, red, three bytes each.
            const BYTE* p = row + 3 * left;
            for (int x = left; x < right; ++x, p += 3)
                o[x] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
        } else {
            for (int x = left; x < right; ++x)
                o[x] = table[row[x]];
        }
    }
    return out;
}

}  // namespace

COPPPrintPageFrame::COPPPrintPageFrame(const Style& style) : m_style(style) { ResetFrame(); }

COPPPrintPageFrame::~COPPPrintPageFrame() { ClearRows(m_rows); }

void COPPPrintPageFrame::ClearRows(COPPPrintRows& rows)
{
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        delete rows[i];
    rows.RemoveAll();
}

void COPPPrintPageFrame::AddRow(COPPPrintRows& rows, const char* label, const char* value)
{
    auto* row = new COPPPrintTaggedText();
    row->label = Text(label);
    row->value = Text(value);
    rows.Add(row);
}

// Puts texts, fonts, margins and page numbers back to their defaults. The page callback is left in
// place.
void COPPPrintPageFrame::ResetFrame()
{
    // Sizes in tenths of a point, in the order of the font indices.
    static const int sizes[6] = {120, 50, 80, 80, 80, 60};
    static const BOOL bold[6] = {TRUE, FALSE, FALSE, TRUE, FALSE, FALSE};
    ClearRows(m_rows);
    m_comment = m_titleLeft = m_titleRight = "";
    m_subtitleLeft = m_style.subtitleLeft;
    m_subtitleRight = "<PRINTEDDATE>";
    m_footerLeft = m_footerCenter = m_footerRight = "";
    for (int i = 0; i < kMaxFonts; ++i) {
        // Dropping the font makes Prepare build it again at its original size; otherwise one
        // shrunk by an earlier print would stay small.
        m_fonts[i].reset();
        m_fontSizes[i] = 0;
        // The first six fonts are common to all pages; the style's arrays start with font 6, hence
        // the index minus 6.
        if (i < 6)
            m_fontRecords[i] = OSPMakeLogFont(kPrintPageFrameFace, sizes[i], bold[i], FALSE, 5);
        else if (i < m_style.fontCount)
            m_fontRecords[i] = OSPMakeLogFont(kPrintPageFrameFace, m_style.extraSizes[i - 6], m_style.extraBold[i - 6], FALSE, 5);
    }
    for (double& margin : m_margins)
        margin = 0;
    m_shrinkComment = TRUE;
    m_shrinkRows = TRUE;
    m_pageNumber = 0;
    m_pageCount = 1;
    m_centerMarks = FALSE;
    m_titleFill = RGB(192, 192, 192);
    m_titleFrame = RGB(0, 0, 0);
}

void COPPPrintPageFrame::SetPageCallback(OPPPrintPageCallback function, uint32_t value)
{
    m_pageCallback = function;
    m_pageCallbackValue = value;
}

// The record's lfWidth has to hold the size in tenths of a point, since Prepare takes the size
// from there. Dropping the old font makes the new record take effect at the next Prepare.
void COPPPrintPageFrame::SetSubtitleFont(LOGFONT font)
{
    m_fontRecords[kSubtitleFont] = font;
    m_fonts[kSubtitleFont].reset();
}

// The same rule for lfWidth applies as in SetSubtitleFont.
void COPPPrintPageFrame::SetFooterFont(LOGFONT font)
{
    m_fontRecords[kFooterFont] = font;
    m_fonts[kFooterFont].reset();
}

// Uses the same direction flag as the top and bottom margins, for horizontal distances too.
int COPPPrintPageFrame::Inches(CDC* dc, double inches) const { return OSPInchesToPixels(inches, dc, FALSE); }

// Works on a copy of the record, so the original size survives any shrinking. lfWidth only carries
// the size to OSPFontPointsToHeight, which converts it for this device; the size in use is kept in
// m_fontSizes.
void COPPPrintPageFrame::RemakeFont(CDC* dc, int index, int size)
{
    LOGFONT record = m_fontRecords[index];
    record.lfWidth = size;
    OSPFontPointsToHeight(record, dc);
    m_fonts[index] = OSPCreateFontFromLogFont(record);
    m_fontSizes[index] = size;
}

void COPPPrintPageFrame::ComputeDates()
{
    m_printedDate = FormatNow("Printed %Y/%m/%d %I:%M%p");
    m_printedDateShort = FormatNow("Printed %Y/%m/%d");
}

// Replaces the tags in a copy, so the stored text can be used again for the next page. Dates are
// always replaced, the other tags only when the style enables them; a tag not enabled stays
// visible in the output.
CString COPPPrintPageFrame::Tags(const CString& text) const
{
    // Texts are only substituted into, never used as formats.
    CString result = text;
    // Turns a typed backslash followed by n into a real line break.
    if (m_style.tags & kLineBreakTag)
        OSPReplaceAll(&result, "\\n", "\n");
    if (m_style.tags & kPageTags) {
        CString page;
        page.Format(OSPTranslateFormat("Page #%lu").GetString(), m_pageNumber);
        // This does not touch <PAGEOFPAGE>, because the closing bracket is part of the search
        // text.
        OSPReplaceAll(&result, "<PAGE>", page.GetString());
        CString pageOfPage;
        pageOfPage.Format(OSPTranslateFormat("Page %lu of %lu").GetString(), m_pageNumber, m_pageCount);
        OSPReplaceAll(&result, "<PAGEOFPAGE>", pageOfPage.GetString());
    }
    OSPReplaceAll(&result, "<PRINTEDDATESHORT>", m_printedDateShort.GetString());
    OSPReplaceAll(&result, "<PRINTEDDATE>", m_printedDate.GetString());
    if (m_style.tags & kImageMagTag)
        OSPReplaceAll(&result, "<IMAGEMAG>", m_imageMagnification.GetString());
    if (m_style.tags & kImageCountTag) {
        CString count;
        if (m_imageCount == 0)
            count = OSPTranslate("<No Images>");
        else if (m_imageCount == 1)
            count = OSPTranslate("1 Image");
        else
            count.Format(OSPTranslateFormat("%lu Images").GetString(), m_imageCount);
        OSPReplaceAll(&result, "<IMAGECOUNT>", count.GetString());
    }
    return result;
}

// Checks the context and works out everything the layout depends on. The order matters: fonts and
// dates are needed for measuring, and the printable area for the image height.
BOOL COPPPrintPageFrame::Prepare(CDC* dc, uint32_t imageAreaPercent)
{
    if (dc == nullptr || dc->GetSafeHdc() == nullptr) {
        OSPLastError = OSPTranslate("Invalid print DC specified.");
        return FALSE;
    }
    // Only missing fonts are made, so those from an earlier print are reused in their current
    // size. A failure shows up in the check at the end.
    for (int i = 0; i < m_style.fontCount; ++i)
        if (!m_fonts[i])
            RemakeFont(dc, i, m_fontRecords[i].lfWidth);
    // The dates have to exist before any text is measured, as the default right subtitle consists
    // of one.
    ComputeDates();
    m_printable = CRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    m_printable.left += OSPInchesToPixels(m_margins[0], dc, TRUE);
    m_printable.right -= OSPInchesToPixels(m_margins[1], dc, TRUE);
    m_printable.top += OSPInchesToPixels(m_margins[2], dc, FALSE);
    m_printable.bottom -= OSPInchesToPixels(m_margins[3], dc, FALSE);
    // Margins that cross are not an error; the edges change places. On a page 1000 wide, margins
    // of 700 and 600 give left 700 and right 400, which become 400 to 700.
    if (m_printable.left > m_printable.right)
        std::swap(m_printable.left, m_printable.right);
    if (m_printable.top > m_printable.bottom)
        std::swap(m_printable.top, m_printable.bottom);
    if (m_printable.IsRectEmpty()) {
        OSPLastError = OSPTranslate("An empty printable area was specified.");
        return FALSE;
    }
    for (int& gap : m_gaps)
        gap = Inches(dc, 0.125);
    // Multiplied in 64 bits to avoid overflow: 85 percent of 6000 is 5100. Less than one inch is
    // refused below.
    m_imageAreaHeight = static_cast<int>(static_cast<long long>(m_printable.Height()) * imageAreaPercent / 100);
    if (m_imageAreaHeight < Inches(dc, 1.0)) {
        OSPLastError = OSPTranslate("Image could not fit on the page!");
        return FALSE;
    }
    for (int i = 0; i < m_style.fontCount; ++i)
        if (!m_fonts[i]) {
            OSPLastError = OSPTranslate("The printer fonts could not be made.");
            return FALSE;
        }
    return TRUE;
}

// The widest label sets where the values of all rows begin. Labels are measured against half the
// printable width.
int COPPPrintPageFrame::LabelWidth(CDC* dc, const COPPPrintRows& rows, int labelFont)
{
    const CRect half(0, 0, m_printable.Width() / 2, 0);
    int width = 0;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        width = std::max(width, static_cast<int>(OSPMeasureText(dc, m_fonts[labelFont].get(), half,
                                                                Tags(rows[i]->label), m_style.wrapLabels)
                                                     .cx));
    return width;
}

// Also stores the height in each row, the larger of label and value. DrawRow and the page breaks
// of the continuation rows read it, so this has to run again whenever a font changes.
int COPPPrintPageFrame::RowsHeight(CDC* dc, COPPPrintRows& rows, int labelFont, int valueFont)
{
    const CRect half(0, 0, m_printable.Width() / 2, 0);
    int total = 0;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        COPPPrintTaggedText* row = rows[i];
        row->height =
            std::max(OSPMeasureTextHeight(dc, m_fonts[labelFont].get(), half, Tags(row->label), m_style.wrapLabels),
                     OSPMeasureTextHeight(dc, m_fonts[valueFont].get(), half, Tags(row->value), TRUE));
        total += row->height;
    }
    return total;
}

// Measures the texts and places each box on its own: title and subtitle from the top, footer and
// image area from the bottom. Comment and rows both start below the subtitle and may overlap each
// other and the image area; the calling layout has to separate them.
void COPPPrintPageFrame::LayoutFrame(CDC* dc)
{
    const CRect& p = m_printable;
    const int g = m_gaps[0];
    const int eighth = Inches(dc, 0.125);
    const int quarter = Inches(dc, 0.25);
    const bool bothTitles = !m_titleLeft.IsEmpty() && !m_titleRight.IsEmpty();

    // Leaves the same eighth of an inch on each side that DrawTitle takes off, and halves the
    // width when two titles share the line, so the text wraps as it was measured.
    int titleWidth = p.Width() - 2 * eighth;
    if (bothTitles)
        titleWidth /= 2;
    const CRect titleMeasure(0, 0, titleWidth, 0);
    const int titleHeight =
        std::max(OSPMeasureTextHeight(dc, m_fonts[kTitleFont].get(), titleMeasure, Tags(m_titleLeft), TRUE),
                 OSPMeasureTextHeight(dc, m_fonts[kTitleFont].get(), titleMeasure, Tags(m_titleRight), TRUE)) +
        quarter;
    const CRect half(0, 0, p.Width() / 2, 0);
    const int subtitleHeight =
        std::max(OSPMeasureTextHeight(dc, m_fonts[kSubtitleFont].get(), half, Tags(m_subtitleLeft), TRUE),
                 OSPMeasureTextHeight(dc, m_fonts[kSubtitleFont].get(), half, Tags(m_subtitleRight), TRUE));
    const CRect full(0, 0, p.Width(), 0);
    m_footerHeight = 0;
    for (const CString* text : {&m_footerLeft, &m_footerCenter, &m_footerRight})
        m_footerHeight =
            std::max(m_footerHeight, OSPMeasureTextHeight(dc, m_fonts[kFooterFont].get(), full, Tags(*text), TRUE));

    m_titleBox = CRect(p.left, p.top, p.right, p.top + titleHeight);
    m_subtitleLine = CRect(p.left, m_titleBox.bottom + 5, p.right, m_titleBox.bottom + 5 + subtitleHeight);
    m_footerBox = CRect(p.left, p.bottom - m_footerHeight, p.right, p.bottom);
    // Without a footer the image area reaches the bottom of the page and no gap is needed.
    const int imageBottom = m_footerHeight != 0 ? m_footerBox.top - g : m_footerBox.top;
    // Built upwards from its bottom edge: ending at 6000 with a height of 5100 it starts at 900,
    // whether or not texts lie there.
    m_imageArea = CRect(p.left, imageBottom - m_imageAreaHeight, p.right, imageBottom);
    const int commentHeight = OSPMeasureTextHeight(dc, m_fonts[kCommentFont].get(), full, Tags(m_comment), TRUE);
    const int below = m_subtitleLine.bottom + g;
    m_commentBox = CRect(p.left, below, p.right, below + commentHeight);
    m_rowsBox = CRect(p.left, below, p.right, below + RowsHeight(dc, m_rows, kLabelFont, kValueFont));
}

// Puts the rows under the comment, both at full height, and lets the image area give way. Rows
// ending at 1200 with a gap of 75 move an image area from 900 down to 1275.
void COPPPrintPageFrame::LayoutStacked(CDC* dc)
{
    LayoutFrame(dc);
    const int g = m_gaps[0];
    if (m_rows.GetSize() > 0) {
        const int rowsHeight = m_rowsBox.Height();
        m_rowsBox = CRect(m_printable.left, m_commentBox.bottom + g, m_printable.right,
                          m_commentBox.bottom + g + rowsHeight);
    } else {
        m_rowsBox = m_commentBox;
    }
    if (m_imageArea.top < m_rowsBox.bottom)
        m_imageArea.top = m_rowsBox.bottom + g;
    // An area pushed past its own bottom becomes empty instead of negative, and nothing is drawn
    // in it.
    for (CRect* box : {&m_titleBox, &m_subtitleLine, &m_commentBox, &m_rowsBox, &m_imageArea, &m_footerBox})
        if (box->bottom < box->top)
            box->bottom = box->top;
}

// The trimming comes last because it measures the rows with their final fonts.
void COPPPrintPageFrame::ShrinkAndTrim(CDC* dc)
{
    ShrinkCommentFont(dc);
    ShrinkRowFonts(dc);
    TrimRowsBox(dc);
}

// Cuts the rows box to the height its rows now need. If it then ends more than a gap above the
// image area, that area grows upwards to meet it.
void COPPPrintPageFrame::TrimRowsBox(CDC* dc)
{
    const int rowsHeight = RowsHeight(dc, m_rows, kLabelFont, kValueFont);
    if (rowsHeight < m_rowsBox.Height())
        m_rowsBox.bottom = m_rowsBox.top + rowsHeight;
    if (m_rowsBox.bottom + m_gaps[0] < m_imageArea.top)
        m_imageArea.top = m_rowsBox.bottom + m_gaps[0];
}

// Goes down one point at a time but not past the minimum: from 45 with a minimum of 40 the result
// is 40, not 35.
void COPPPrintPageFrame::ShrinkFont(CDC* dc, int index, int minimum)
{
    RemakeFont(dc, index, std::max(minimum, m_fontSizes[index] - 10));
}

void COPPPrintPageFrame::ShrinkCommentFont(CDC* dc)
{
    if (!m_shrinkComment || m_commentBox.IsRectEmpty())
        return;
    const CRect full(0, 0, m_printable.Width(), 0);
    // There is work here only when the box is lower than its text, as after a layout that had to
    // cut it. At the minimum the loop ends even if the text is still too high, and drawing clips
    // it.
    while (m_fontSizes[kCommentFont] > m_style.commentMinimum &&
           m_commentBox.Height() < OSPMeasureTextHeight(dc, m_fonts[kCommentFont].get(), full, Tags(m_comment), TRUE))
        ShrinkFont(dc, kCommentFont, m_style.commentMinimum);
}

void COPPPrintPageFrame::ShrinkRowFonts(CDC* dc)
{
    if (!m_shrinkRows)
        return;
    const int minimum = m_style.rowMinimum;
    // Label and value shrink together until the rows fit or both have reached the minimum.
    // Starting at 80 with a minimum of 60 they pass through 70 and 60. RowsHeight stores the new
    // row heights on the way.
    while ((m_fontSizes[kLabelFont] > minimum || m_fontSizes[kValueFont] > minimum) &&
           m_rowsBox.Height() < RowsHeight(dc, m_rows, kLabelFont, kValueFont)) {
        ShrinkFont(dc, kLabelFont, minimum);
        ShrinkFont(dc, kValueFont, minimum);
    }
}

// Draws text clipped to the box and returns its full height, which can be more than the box holds;
// an empty text gives 0. Callers use the result to place what follows. With tags off, text such as
// <PAGE> is printed literally.
int COPPPrintPageFrame::DrawBoxText(CDC* dc, int font, const CRect& box, const CString& text, UINT horizontal,
                                    int vertical, BOOL tags, UINT format)
{
    const CString shown = tags ? Tags(text) : text;
    if (shown.IsEmpty())
        return 0;
    CRect place = box;
    // Vertical placement is done by moving the top edge, so it works for wrapped text too.
    if (vertical == kCentre)
        place.top += OSPTextCenterOffset(dc, m_fonts[font].get(), box, shown);
    else if (vertical == kBottom)
        place.top += OSPTextBottomOffset(dc, m_fonts[font].get(), box, shown);
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&box);
    CFont* oldFont = dc->SelectObject(m_fonts[font].get());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    // DT_NOPREFIX prints an ampersand as itself instead of underlining the next letter.
    const int height = dc->DrawText(shown, &place, format | DT_NOPREFIX | horizontal);
    dc->SelectObject(oldFont);
    // Brings back the clipping, colour and background mode that the caller had.
    dc->RestoreDC(saved);
    return height;
}

void COPPPrintPageFrame::DrawTitle(CDC* dc)
{
    if (m_titleBox.IsRectEmpty())
        return;
    dc->FillSolidRect(&m_titleBox, m_titleFill);
    CPen pen(PS_SOLID, 2, m_titleFrame);
    CPen* oldPen = dc->SelectObject(&pen);
    // With an empty brush the rectangle draws only its outline and keeps the fill beneath it.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_titleBox);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);

    // The same test as in LayoutFrame. A single title uses the whole width, two get half each.
    const bool bothTitles = !m_titleLeft.IsEmpty() && !m_titleRight.IsEmpty();
    CRect inside = m_titleBox;
    const int eighth = Inches(dc, 0.125);
    inside.DeflateRect(eighth, eighth);
    CRect left = inside;
    CRect right = inside;
    if (bothTitles) {
        left.right = inside.left + inside.Width() / 2;
        right.left = left.right;
    }
    DrawBoxText(dc, kTitleFont, left, m_titleLeft, DT_LEFT, kCentre);
    DrawBoxText(dc, kTitleFont, right, m_titleRight, DT_RIGHT, kCentre);

    // The subtitles are divided only when there are two titles; otherwise both may use the whole
    // line and are kept apart just by their alignment.
    left = right = m_subtitleLine;
    if (bothTitles) {
        left.right = m_subtitleLine.left + m_subtitleLine.Width() / 2;
        right.left = left.right;
    }
    DrawBoxText(dc, kSubtitleFont, left, m_subtitleLeft, DT_LEFT, kTop);
    DrawBoxText(dc, kSubtitleFont, right, m_subtitleRight, DT_RIGHT, kTop);
}

// The three parts share one box and differ only in alignment, so long texts can run into each
// other.
void COPPPrintPageFrame::DrawFooter(CDC* dc)
{
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerLeft, DT_LEFT, kBottom);
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerCenter, DT_CENTER, kBottom);
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerRight, DT_RIGHT, kBottom);
}

void COPPPrintPageFrame::DrawComment(CDC* dc)
{
    if (m_commentBox.IsRectEmpty())
        return;
    dc->FillSolidRect(&m_commentBox, m_commentFill);
    DrawBoxText(dc, kCommentFont, m_commentBox, m_comment, DT_LEFT, kTop);
}

// The caller has to measure the rows first, as the step down may come from the stored height.
// Depending on the style the step is either that height or the drawn height of the value, which
// ignores a taller label.
void COPPPrintPageFrame::DrawRow(CDC* dc, const COPPPrintTaggedText& row, const CRect& box, int labelWidth, int y,
                                 int labelFont, int valueFont, int* advance)
{
    const CRect label(box.left, y, box.left + labelWidth, box.bottom);
    const CRect value(label.right + Inches(dc, 0.125), y, box.right, box.bottom);
    DrawBoxText(dc, labelFont, label, row.label, DT_LEFT, kTop, TRUE, m_style.wrapLabels ? DT_WORDBREAK : DT_SINGLELINE);
    const int drawn = DrawBoxText(dc, valueFont, value, row.value, DT_LEFT, kTop);
    *advance = m_style.advanceByValue ? drawn : row.height;
}

// Draws rows until one would start at or below the bottom; a row that starts inside is drawn and
// clipped. The result is the height used, at most that of the box: two rows of 60 in a box from
// 100 to 200 give 100.
int COPPPrintPageFrame::DrawRows(CDC* dc, const COPPPrintRows& rows, const CRect& box, int labelFont, int valueFont)
{
    const int labelWidth = LabelWidth(dc, rows, labelFont);
    int y = box.top;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        if (y >= box.bottom)
            break;
        int advance = 0;
        DrawRow(dc, *rows[i], box, labelWidth, y, labelFont, valueFont, &advance);
        y += advance;
    }
    return std::min(y, static_cast<int>(box.bottom)) - box.top;
}

// Marks the middle of each edge with a short line along it and a tick pointing inwards.
void COPPPrintPageFrame::DrawCenterMarks(CDC* dc)
{
    if (m_printable.IsRectEmpty())
        return;
    const CRect& p = m_printable;
    const int a = Inches(dc, 0.125);
    const int middleX = p.left + p.Width() / 2;
    const int middleY = p.top + p.Height() / 2;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // One pixel inside the edge, since the right and bottom edges of a rectangle lie just outside
    // it; the left and top marks are set in likewise.
    dc->MoveTo(p.left + 1, middleY - a);
    dc->LineTo(p.left + 1, middleY + a);
    dc->MoveTo(p.left, middleY);
    dc->LineTo(p.left + a, middleY);
    dc->MoveTo(p.right - 1, middleY - a);
    dc->LineTo(p.right - 1, middleY + a);
    dc->MoveTo(p.right, middleY);
    dc->LineTo(p.right - a, middleY);
    dc->MoveTo(middleX - a, p.top + 1);
    dc->LineTo(middleX + a, p.top + 1);
    dc->MoveTo(middleX, p.top);
    dc->LineTo(middleX, p.top + a);
    dc->MoveTo(middleX - a, p.bottom - 1);
    dc->LineTo(middleX + a, p.bottom - 1);
    dc->MoveTo(middleX, p.bottom);
    dc->LineTo(middleX, p.bottom - a);
    dc->SelectObject(oldPen);
}

void COPPPrintPageFrame::CallPageCallback(CDC* dc)
{
    if (m_pageCallback != nullptr)
        m_pageCallback(this, dc, m_pageCallbackValue);
}

// Stretches the source part, given in picture coordinates from the top row, over the destination.
void COPPPrintPageFrame::DrawImage(CDC* dc, COIPImage* image, const CRect& destination, const CRect& source)
{
    if (destination.IsRectEmpty() || source.IsRectEmpty())
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&destination);
    // Drops surplus rows and columns when reducing instead of combining them with their
    // neighbours.
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    // The pixels are made for this one drawing and freed after it. Drawing
    // the picture's section would select it into a context, which leaves a
    // full-size copy of the picture with the section for as long as the
    // picture lives: a job of many images held all those copies at once.
    const QImage pixels = PrintedPixels(*image, source);
    // Depths other than 8 and 24 bits, among other cases, give no pixels and are drawn by the
    // picture itself.
    if (!pixels.isNull())
        dc->StretchImage(destination.left, destination.top, destination.Width(), destination.Height(), pixels, FALSE,
                         SRCCOPY);
    else
        image->StretchDIBits(dc, destination.left, destination.top, destination.Width(), destination.Height(),
                             source.left, source.top, source.Width(), source.Height());
    dc->RestoreDC(saved);
}

void COPPPrintPageFrame::DrawFittedImage(CDC* dc, COIPImage* image, const CRect& box)
{
    if (image == nullptr || box.IsRectEmpty())
        return;
    const int imageWidth = static_cast<int>(image->GetWidth());
    const int imageHeight = static_cast<int>(image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    // The smaller ratio lets the whole picture fit, and small pictures are enlarged as well. A
    // 4000 by 3000 picture in a box of 2000 by 2000 gets 0.5, becomes 2000 by 1500 and is moved
    // down by 250 to be centred.
    const double scale = std::min(static_cast<double>(box.Width()) / imageWidth,
                                  static_cast<double>(box.Height()) / imageHeight);
    const int width = static_cast<int>(imageWidth * scale);
    const int height = static_cast<int>(imageHeight * scale);
    CRect destination(0, 0, width, height);
    destination.OffsetRect(box.left + (box.Width() - width) / 2, box.top + (box.Height() - height) / 2);
    DrawImage(dc, image, destination, CRect(0, 0, imageWidth, imageHeight));
}

// A document already open is continued, so several prints can go into one job; the name of the
// first one stands.
BOOL COPPPrintPageFrame::BeginDocument(CDC* dc, const char* documentName)
{
    if (m_documentStarted)
        return TRUE;
    // StartDoc reports failure with zero or a negative value.
    if (dc->StartDoc(documentName != nullptr ? documentName : "") <= 0) {
        OSPLastError = OSPTranslate("The printer document could not be started.");
        return FALSE;
    }
    m_documentStarted = TRUE;
    return TRUE;
}

void COPPPrintPageFrame::EndDocument(CDC* dc)
{
    // While this flag is set the job stays open for the next Print. The last one has to run with
    // it cleared, so that EndDoc is called and a later print starts a new document.
    if (m_keepDocumentOpen)
        return;
    dc->EndDoc();
    m_documentStarted = FALSE;
}
