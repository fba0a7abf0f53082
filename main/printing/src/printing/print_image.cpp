#include "printing/print_image.h"

#include <algorithm>
#include <ctime>

#include "imaging/image.h"
#include "platform/ui/gdi_pen.h"
#include "utility/font_sizes.h"
#include "utility/last_error.h"
#include "utility/string_functions_replace.h"
#include "utility/text_measure.h"
#include "utility/translator.h"

namespace {

const char kFace[] = "MS Shell Dlg";
constexpr int kTitleFont = 0;
constexpr int kSubtitleFont = 1;
constexpr int kCommentFont = 2;
constexpr int kLabelFont = 3;
constexpr int kValueFont = 4;
constexpr int kFooterFont = 5;
constexpr int kMinimumSize = 60;  // no font of this page shrinks below 6 pt
constexpr int kTop = 0;
constexpr int kCentre = 1;
constexpr int kBottom = 2;

LOGFONT DefaultRecord(int index)
{
    static const int sizes[COPPPrintImage::kFontCount] = {120, 50, 80, 80, 80, 60};
    static const BOOL bold[COPPPrintImage::kFontCount] = {TRUE, FALSE, FALSE, TRUE, FALSE, FALSE};
    return OSPMakeLogFont(kFace, sizes[index], bold[index], FALSE, 5);
}

CString FormatNow(const char* pattern)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[256] = {};
    const CString translated = OSPTranslateFormat(pattern);
    if (std::strftime(buffer, sizeof buffer, translated.GetString(), &local) == 0)
        return CString();
    return CString(buffer);
}

}  // namespace

COPPPrintImage::COPPPrintImage() { Reset(); }

COPPPrintImage::~COPPPrintImage() { Reset(); }

void COPPPrintImage::Reset()
{
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i)
        delete m_rows[i];
    m_rows.RemoveAll();
    for (INT_PTR i = 0; i < m_continuationRows.GetSize(); ++i)
        delete m_continuationRows[i];
    m_continuationRows.RemoveAll();
    m_hasContinuationRows = FALSE;
    m_comment = m_titleLeft = m_titleRight = "";
    m_subtitleLeft = "<PAGEOFPAGE>";
    m_subtitleRight = "<PRINTEDDATE>";
    m_footerLeft = m_footerCenter = m_footerRight = "";
    m_image = nullptr;
    for (int i = 0; i < kFontCount; ++i) {
        m_fonts[i].reset();
        m_fontRecords[i] = DefaultRecord(i);
        m_fontSizes[i] = 0;
    }
    m_imageAreaPercent = 50;
    for (double& margin : m_margins)
        margin = 0;
    m_shrinkComment = TRUE;
    m_shrinkRows = TRUE;
    m_pageNumber = 0;
    m_pageCount = 1;
    m_centerMarks = FALSE;
    m_scaleMode = 0;
    m_titleFill = RGB(192, 192, 192);
    m_titleFrame = RGB(0, 0, 0);
}

void COPPPrintImage::AddTaggedText(const char* label, const char* value, int continuation)
{
    auto* row = new COPPPrintImageTaggedText();
    row->label = label != nullptr ? label : "";
    row->value = value != nullptr ? value : "";
    if (continuation != 0) {
        m_continuationRows.Add(row);
        m_hasContinuationRows = TRUE;
    } else {
        m_rows.Add(row);
    }
}

void COPPPrintImage::SetPageCallback(OPPPrintImagePageCallback function, uint32_t value)
{
    m_pageCallback = function;
    m_pageCallbackValue = value;
}

void COPPPrintImage::SetImageCallback(OPPPrintImageImageCallback function, uint32_t value)
{
    m_imageCallback = function;
    m_imageCallbackValue = value;
}

void COPPPrintImage::SetSubtitleFont(LOGFONT font)
{
    m_fontRecords[kSubtitleFont] = font;
    m_fonts[kSubtitleFont].reset();
}

void COPPPrintImage::SetFooterFont(LOGFONT font)
{
    m_fontRecords[kFooterFont] = font;
    m_fonts[kFooterFont].reset();
}

void COPPPrintImage::SetImageAreaPercent(uint32_t percent) { m_imageAreaPercent = std::clamp<uint32_t>(percent, 25, 90); }

void COPPPrintImage::SetImageAlignment(uint32_t flags)
{
    const uint32_t low = flags & 0xFF;
    const uint32_t horizontal = (low & 1) ? 1 : (low & 2) ? 2 : 4;
    const uint32_t vertical = (low & 8) ? 8 : (low & 16) ? 16 : 32;
    m_imageAlignment = horizontal | vertical;
}

int COPPPrintImage::Gap(CDC* dc, double inches) const { return OSPInchesToPixels(inches, dc, FALSE); }

void COPPPrintImage::RemakeFont(CDC* dc, int index, int size)
{
    LOGFONT record = m_fontRecords[index];
    record.lfWidth = size;
    OSPFontPointsToHeight(record, dc);
    m_fonts[index] = OSPCreateFontFromLogFont(record);
    m_fontSizes[index] = size;
}

void COPPPrintImage::MakeFonts(CDC* dc)
{
    for (int i = 0; i < kFontCount; ++i)
        if (!m_fonts[i])
            RemakeFont(dc, i, m_fontRecords[i].lfWidth);
}

void COPPPrintImage::ComputeTexts()
{
    m_printedDate = FormatNow("Printed %Y/%m/%d %I:%M%p");
    m_printedDateShort = FormatNow("Printed %Y/%m/%d");
    m_imageMagnification = OSPTranslate(m_scaleMode == 1 ? "Image printed real size" : "Image printed to fit");
}

CString COPPPrintImage::Tags(const CString& text) const
{
    // Texts are only substituted into, never used as formats.
    CString result = text;
    OSPReplaceAll(&result, "\\n", "\n");
    CString page;
    page.Format(OSPTranslateFormat("Page #%lu").GetString(), m_pageNumber);
    OSPReplaceAll(&result, "<PAGE>", page.GetString());
    CString pageOfPage;
    pageOfPage.Format(OSPTranslateFormat("Page %lu of %lu").GetString(), m_pageNumber, m_pageCount);
    OSPReplaceAll(&result, "<PAGEOFPAGE>", pageOfPage.GetString());
    OSPReplaceAll(&result, "<PRINTEDDATESHORT>", m_printedDateShort.GetString());
    OSPReplaceAll(&result, "<PRINTEDDATE>", m_printedDate.GetString());
    OSPReplaceAll(&result, "<IMAGEMAG>", m_imageMagnification.GetString());
    return result;
}

int COPPPrintImage::LabelWidth(CDC* dc, const CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*>& rows)
{
    const CRect half(0, 0, m_printable.Width() / 2, 0);
    int width = 0;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i)
        width = std::max(width, static_cast<int>(
                                    OSPMeasureText(dc, m_fonts[kLabelFont].get(), half, Tags(rows[i]->label), TRUE).cx));
    return width;
}

int COPPPrintImage::RowsHeight(CDC* dc, CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*>& rows)
{
    const CRect half(0, 0, m_printable.Width() / 2, 0);
    int total = 0;
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        COPPPrintImageTaggedText* row = rows[i];
        row->height = std::max(OSPMeasureTextHeight(dc, m_fonts[kLabelFont].get(), half, Tags(row->label), TRUE),
                               OSPMeasureTextHeight(dc, m_fonts[kValueFont].get(), half, Tags(row->value), TRUE));
        total += row->height;
    }
    return total;
}

void COPPPrintImage::Layout(CDC* dc)
{
    const CRect& p = m_printable;
    const int g = m_gaps[0];
    const int eighth = Gap(dc, 0.125);
    const int quarter = Gap(dc, 0.25);
    const bool bothTitles = !m_titleLeft.IsEmpty() && !m_titleRight.IsEmpty();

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
    int footerHeight = 0;
    for (const CString* text : {&m_footerLeft, &m_footerCenter, &m_footerRight})
        footerHeight = std::max(footerHeight, OSPMeasureTextHeight(dc, m_fonts[kFooterFont].get(), full, Tags(*text), TRUE));

    m_titleBox = CRect(p.left, p.top, p.right, p.top + titleHeight);
    m_subtitleLine = CRect(p.left, m_titleBox.bottom + 5, p.right, m_titleBox.bottom + 5 + subtitleHeight);
    m_footerBox = CRect(p.left, p.bottom - footerHeight, p.right, p.bottom);
    const int imageBottom = footerHeight != 0 ? m_footerBox.top - g : m_footerBox.top;
    m_imageArea = CRect(p.left, imageBottom - m_imageAreaHeight, p.right, imageBottom);
    const int commentHeight = OSPMeasureTextHeight(dc, m_fonts[kCommentFont].get(), full, Tags(m_comment), TRUE);
    const int below = m_subtitleLine.bottom + g;
    m_commentBox = CRect(p.left, below, p.right, below + commentHeight);
    const int rowsHeight = RowsHeight(dc, m_rows);
    m_rowsBox = CRect(p.left, below, p.right, below + rowsHeight);

    const int last = below + commentHeight + g + rowsHeight + g;
    if (m_imageArea.top >= last) {
        m_rowsBox = CRect(p.left, m_commentBox.bottom + g, p.right, last);
        m_imageArea.top = m_rowsBox.bottom + eighth;
    } else if (m_rows.GetSize() == 0) {
        m_commentBox.bottom = m_imageArea.top - g;
        m_rowsBox = CRect(p.left, m_commentBox.bottom, p.right, m_commentBox.bottom);
    } else if (m_comment.IsEmpty()) {
        m_commentBox = CRect(p.left, m_subtitleLine.bottom, p.right, m_subtitleLine.bottom);
        m_rowsBox.bottom = m_imageArea.top - g;
    } else {
        const int halfHeight = (m_imageArea.top - m_subtitleLine.bottom) / 2;
        m_commentBox.bottom = std::min(static_cast<int>(m_commentBox.bottom), m_commentBox.top + halfHeight);
        m_rowsBox = CRect(p.left, m_commentBox.bottom + g, p.right, m_imageArea.top - g);
    }
    m_continuationBox = CRect(p.left, below, p.right, m_footerBox.top - g);
    for (CRect* box : {&m_titleBox, &m_subtitleLine, &m_commentBox, &m_rowsBox, &m_imageArea, &m_footerBox,
                       &m_continuationBox})
        if (box->bottom < box->top)
            box->bottom = box->top;
}

void COPPPrintImage::ShrinkCommentFont(CDC* dc)
{
    if (!m_shrinkComment || m_commentBox.IsRectEmpty())
        return;
    const CRect full(0, 0, m_printable.Width(), 0);
    while (m_fontSizes[kCommentFont] > kMinimumSize &&
           m_commentBox.Height() <
               OSPMeasureTextHeight(dc, m_fonts[kCommentFont].get(), full, Tags(m_comment), TRUE))
        RemakeFont(dc, kCommentFont, std::max(kMinimumSize, m_fontSizes[kCommentFont] - 10));
}

void COPPPrintImage::ShrinkRowFonts(CDC* dc)
{
    if (!m_shrinkRows)
        return;
    while ((m_fontSizes[kLabelFont] > kMinimumSize || m_fontSizes[kValueFont] > kMinimumSize) &&
           m_rowsBox.Height() < RowsHeight(dc, m_rows)) {
        RemakeFont(dc, kLabelFont, std::max(kMinimumSize, m_fontSizes[kLabelFont] - 10));
        RemakeFont(dc, kValueFont, std::max(kMinimumSize, m_fontSizes[kValueFont] - 10));
    }
}

int COPPPrintImage::DrawBoxText(CDC* dc, int font, const CRect& box, const CString& text, UINT horizontal,
                                int vertical)
{
    const CString shown = Tags(text);
    if (shown.IsEmpty())
        return 0;
    CRect place = box;
    if (vertical == kCentre)
        place.top += OSPTextCenterOffset(dc, m_fonts[font].get(), box, shown);
    else if (vertical == kBottom)
        place.top += OSPTextBottomOffset(dc, m_fonts[font].get(), box, shown);
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&box);
    CFont* oldFont = dc->SelectObject(m_fonts[font].get());
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    const int height = dc->DrawText(shown, &place, DT_WORDBREAK | DT_NOPREFIX | horizontal);
    dc->SelectObject(oldFont);
    dc->RestoreDC(saved);
    return height;
}

void COPPPrintImage::DrawTitle(CDC* dc)
{
    if (m_titleBox.IsRectEmpty())
        return;
    dc->FillSolidRect(&m_titleBox, m_titleFill);
    CPen pen(PS_SOLID, 2, m_titleFrame);
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&m_titleBox);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);

    const bool bothTitles = !m_titleLeft.IsEmpty() && !m_titleRight.IsEmpty();
    CRect inside = m_titleBox;
    const int eighth = Gap(dc, 0.125);
    inside.DeflateRect(eighth, eighth);
    CRect left = inside;
    CRect right = inside;
    if (bothTitles) {
        left.right = inside.left + inside.Width() / 2;
        right.left = left.right;
    }
    DrawBoxText(dc, kTitleFont, left, m_titleLeft, DT_LEFT, kCentre);
    DrawBoxText(dc, kTitleFont, right, m_titleRight, DT_RIGHT, kCentre);

    left = right = m_subtitleLine;
    if (bothTitles) {
        left.right = m_subtitleLine.left + m_subtitleLine.Width() / 2;
        right.left = left.right;
    }
    DrawBoxText(dc, kSubtitleFont, left, m_subtitleLeft, DT_LEFT, kTop);
    DrawBoxText(dc, kSubtitleFont, right, m_subtitleRight, DT_RIGHT, kTop);
}

void COPPPrintImage::DrawFooter(CDC* dc)
{
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerLeft, DT_LEFT, kBottom);
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerCenter, DT_CENTER, kBottom);
    DrawBoxText(dc, kFooterFont, m_footerBox, m_footerRight, DT_RIGHT, kBottom);
}

void COPPPrintImage::DrawComment(CDC* dc)
{
    if (m_commentBox.IsRectEmpty())
        return;
    dc->FillSolidRect(&m_commentBox, m_commentFill);
    DrawBoxText(dc, kCommentFont, m_commentBox, m_comment, DT_LEFT, kTop);
}

void COPPPrintImage::DrawRow(CDC* dc, const COPPPrintImageTaggedText& row, const CRect& box, int labelWidth, int y)
{
    const CRect label(box.left, y, box.left + labelWidth, box.bottom);
    const CRect value(label.right + Gap(dc, 0.125), y, box.right, box.bottom);
    DrawBoxText(dc, kLabelFont, label, row.label, DT_LEFT, kTop);
    DrawBoxText(dc, kValueFont, value, row.value, DT_LEFT, kTop);
}

void COPPPrintImage::DrawImageArea(CDC* dc)
{
    if (m_imageArea.IsRectEmpty())
        return;
    if (m_image == nullptr) {
        if (m_imageCallback != nullptr) {
            const int saved = dc->SaveDC();
            dc->IntersectClipRect(&m_imageArea);
            m_imageCallback(this, dc, m_imageArea, m_imageCallbackValue);
            dc->RestoreDC(saved);
        }
        return;
    }
    const int imageWidth = static_cast<int>(m_image->GetWidth());
    const int imageHeight = static_cast<int>(m_image->GetHeight());
    if (imageWidth <= 0 || imageHeight <= 0)
        return;
    const int areaWidth = m_imageArea.Width();
    const int areaHeight = m_imageArea.Height();
    CRect destination;
    CRect source;
    if (m_scaleMode == 1) {
        const double xResolution = m_image->GetXResolution() > 0 ? m_image->GetXResolution() : 1;
        const double yResolution = m_image->GetYResolution() > 0 ? m_image->GetYResolution() : 1;
        const double scale = std::min(dc->GetDeviceCaps(LOGPIXELSX) / xResolution,
                                      dc->GetDeviceCaps(LOGPIXELSY) / yResolution);
        const int width = std::min(areaWidth, static_cast<int>(imageWidth * scale));
        const int height = std::min(areaHeight, static_cast<int>(imageHeight * scale));
        destination = CRect(0, 0, width, height);
        destination.OffsetRect(m_imageArea.left + (areaWidth - width) / 2, m_imageArea.top + (areaHeight - height) / 2);
        const int sourceWidth = std::min(imageWidth, static_cast<int>(width / scale));
        const int sourceHeight = std::min(imageHeight, static_cast<int>(height / scale));
        int x = 0;
        if (sourceWidth < imageWidth)
            x = (m_imageAlignment & 1) ? 0 : (m_imageAlignment & 2) ? imageWidth - sourceWidth
                                                                    : (imageWidth - sourceWidth) / 2;
        // The offset counts from the bottom row, as the rows of a bitmap are
        // stored bottom-up; the picture here is addressed from its top row.
        int fromBottom = 0;
        if (sourceHeight < imageHeight)
            fromBottom = (m_imageAlignment & 8) ? imageHeight - sourceHeight
                         : (m_imageAlignment & 16) ? 0
                                                   : (imageHeight - sourceHeight) / 2;
        source = CRect(x, imageHeight - sourceHeight - fromBottom, x + sourceWidth, imageHeight - fromBottom);
    } else {
        const double scale = std::min(static_cast<double>(areaWidth) / imageWidth,
                                      static_cast<double>(areaHeight) / imageHeight);
        const int width = static_cast<int>(imageWidth * scale);
        const int height = static_cast<int>(imageHeight * scale);
        destination = CRect(0, 0, width, height);
        destination.OffsetRect(m_imageArea.left + (areaWidth - width) / 2, m_imageArea.top + (areaHeight - height) / 2);
        source = CRect(0, 0, imageWidth, imageHeight);
    }
    if (destination.IsRectEmpty() || source.IsRectEmpty())
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&destination);
    dc->SetStretchBltMode(COLORONCOLOR);
    dc->SetBrushOrg(0, 0);
    m_image->StretchDIBits(dc, destination.left, destination.top, destination.Width(), destination.Height(),
                           source.left, source.top, source.Width(), source.Height());
    dc->RestoreDC(saved);
}

void COPPPrintImage::DrawCenterMarks(CDC* dc)
{
    if (m_printable.IsRectEmpty())
        return;
    const CRect& p = m_printable;
    const int a = Gap(dc, 0.125);
    const int middleX = p.left + p.Width() / 2;
    const int middleY = p.top + p.Height() / 2;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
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

unsigned long COPPPrintImage::CountContinuationPages(CDC* dc)
{
    if (m_continuationRows.GetSize() == 0 || m_continuationBox.Height() <= 0)
        return 0;
    RowsHeight(dc, m_continuationRows);
    unsigned long pages = 1;
    int y = m_continuationBox.top;
    bool holdsRow = false;
    for (INT_PTR i = 0; i < m_continuationRows.GetSize(); ++i) {
        const int height = m_continuationRows[i]->height;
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
    RowsHeight(dc, m_continuationRows);
    const int labelWidth = LabelWidth(dc, m_continuationRows);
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
        const COPPPrintImageTaggedText& row = *m_continuationRows[i];
        if (holdsRow && y + row.height > m_continuationBox.bottom) {
            newPage();
            y = m_continuationBox.top;
        }
        if (y < m_continuationBox.bottom)
            DrawRow(dc, row, m_continuationBox, labelWidth, y);
        y += row.height;
        holdsRow = true;
    }
}

BOOL COPPPrintImage::Print(CDC* dc, const char* documentName)
{
    if (dc == nullptr || dc->GetSafeHdc() == nullptr) {
        OSPLastError = OSPTranslate("Invalid print DC specified.");
        return FALSE;
    }
    MakeFonts(dc);
    ComputeTexts();
    m_printable = CRect(0, 0, dc->GetDeviceCaps(HORZRES), dc->GetDeviceCaps(VERTRES));
    m_printable.left += OSPInchesToPixels(m_margins[0], dc, TRUE);
    m_printable.right -= OSPInchesToPixels(m_margins[1], dc, TRUE);
    m_printable.top += OSPInchesToPixels(m_margins[2], dc, FALSE);
    m_printable.bottom -= OSPInchesToPixels(m_margins[3], dc, FALSE);
    if (m_printable.left > m_printable.right)
        std::swap(m_printable.left, m_printable.right);
    if (m_printable.top > m_printable.bottom)
        std::swap(m_printable.top, m_printable.bottom);
    if (m_printable.IsRectEmpty()) {
        OSPLastError = OSPTranslate("An empty printable area was specified.");
        return FALSE;
    }
    for (int& gap : m_gaps)
        gap = Gap(dc, 0.125);
    m_imageAreaHeight = static_cast<int>(static_cast<long long>(m_printable.Height()) * m_imageAreaPercent / 100);
    if (m_imageAreaHeight < Gap(dc, 1.0)) {
        OSPLastError = OSPTranslate("Image could not fit on the page!");
        return FALSE;
    }
    for (const auto& font : m_fonts)
        if (!font) {
            OSPLastError = OSPTranslate("The printer fonts could not be made.");
            return FALSE;
        }

    Layout(dc);
    ShrinkCommentFont(dc);
    ShrinkRowFonts(dc);
    const int rowsHeight = RowsHeight(dc, m_rows);
    if (rowsHeight < m_rowsBox.Height())
        m_rowsBox.bottom = m_rowsBox.top + rowsHeight;
    if (m_rowsBox.bottom + m_gaps[0] < m_imageArea.top)
        m_imageArea.top = m_rowsBox.bottom + m_gaps[0];

    m_pageNumber = 1;
    m_pageCount = 1 + CountContinuationPages(dc);
    ComputeTexts();

    if (!m_documentStarted) {
        if (dc->StartDoc(documentName != nullptr ? documentName : "") <= 0) {
            OSPLastError = OSPTranslate("The printer document could not be started.");
            return FALSE;
        }
        m_documentStarted = TRUE;
    }
    dc->StartPage();
    DrawTitle(dc);
    DrawFooter(dc);
    DrawComment(dc);
    const int labelWidth = LabelWidth(dc, m_rows);
    int y = m_rowsBox.top;
    for (INT_PTR i = 0; i < m_rows.GetSize(); ++i) {
        if (y >= m_rowsBox.bottom)
            break;
        DrawRow(dc, *m_rows[i], m_rowsBox, labelWidth, y);
        y += m_rows[i]->height;
    }
    DrawImageArea(dc);
    if (m_pageCallback != nullptr)
        m_pageCallback(this, dc, m_pageCallbackValue);
    if (m_centerMarks)
        DrawCenterMarks(dc);
    PrintContinuationRows(dc);
    dc->EndPage();
    if (!m_keepDocumentOpen) {
        dc->EndDoc();
        m_documentStarted = FALSE;
    }
    return TRUE;
}
