/*
 * Prints a table of text columns over as many pages as it needs, with a title bar, page number and
 * column headings repeated on each page. Columns are filled through AddColumn and SetCell;
 * PrintReport then makes the fonts, measures the column widths, fits them to the page and prints
 * row by row. The printing methods share m_y, the vertical position, and each moves it down past
 * what it drew. The column widths and line heights have to be worked out before them.
 */
#include "printing/print_column_report.h"

#include "platform/ui/gdi_pen.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

const char kFace[] = "MS Shell Dlg";

std::unique_ptr<CFont> MakeFont(CDC* dc, int size, BOOL bold)
{
    LOGFONT font = OSPMakeLogFont(kFace, size, bold, FALSE, 5);
    OSPFontPointsToHeight(font, dc);
    return OSPCreateFontFromLogFont(font);
}

int TextWidth(CDC* dc, CFont* font, const CString& text)
{
    // The extent depends on the selected font. Putting the old one back lets PrintRow and
    // RowHeight measure while their own font is selected.
    CFont* old = dc->SelectObject(font);
    const int width = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    return width;
}

int LineHeight(CDC* dc, CFont* font)
{
    CFont* old = dc->SelectObject(font);
    const int height = dc->GetTextExtent("WWW").cy;
    dc->SelectObject(old);
    return height;
}

int Inches(CDC* dc, double inches, BOOL horizontal) { return OSPInchesToPixels(inches, dc, horizontal); }

}  // namespace

COPPPrintColumnReport::COPPPrintColumnReport() = default;

COPPPrintColumnReport::~COPPPrintColumnReport()
{
    // The array holds plain pointers from AddColumn, and the report owns them.
    for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        delete m_columns[i];
}

BOOL COPPPrintColumnReport::AddColumn(int index, const char* title, int alignment)
{
    auto* column = new COPPPrintColumnReportColumn();
    column->Title = title != nullptr ? title : "";
    column->Alignment = alignment;
    // The new column gets an empty cell for each existing row. Without them, a column inserted at
    // 0 would bring the row count down to zero, since the first column decides it.
    const int rows = GetRowCount();
    for (int i = 0; i < rows; ++i)
        column->Cells.Add("");
    // An index outside the present columns appends.
    if (index < 0 || index >= GetColumnCount())
        m_columns.Add(column);
    else
        m_columns.InsertAt(index, column);
    return TRUE;
}

void COPPPrintColumnReport::SetCell(int column, int row, const char* text)
{
    if (column < 0 || column >= GetColumnCount() || row < 0)
        return;
    CString value = text != nullptr ? text : "";
    if (MaxCellLength > 0 && value.GetLength() > MaxCellLength)
        value = value.Left(MaxCellLength);
    CStringArray& cells = m_columns[column]->Cells;
    // Gaps are filled with empty cells: setting row 4 of an empty column leaves it with five. A
    // cell below the end of the first column is stored but not printed until the first column is
    // that long.
    while (cells.GetSize() <= row)
        cells.Add("");
    cells[row] = value;
}

int COPPPrintColumnReport::GetRowCount() const
{
    return GetColumnCount() == 0 ? 0 : static_cast<int>(m_columns[0]->Cells.GetSize());
}

CString COPPPrintColumnReport::CellText(int column, int row) const
{
    // A column shorter than the first prints its missing cells empty.
    const CStringArray& cells = m_columns[column]->Cells;
    return row < cells.GetSize() ? cells[row] : CString();
}

void COPPPrintColumnReport::MakeFonts(CDC* dc)
{
    // Font heights are worked out for the context of the first print and then kept, so the sizes
    // have to be set before it. If one font fails, the flag stays false and the next print tries
    // again.
    if (m_fontsMade)
        return;
    m_titleFont = MakeFont(dc, TitleFontSize, TRUE);
    m_headerFont = MakeFont(dc, 80, TRUE);
    m_headingFont = MakeFont(dc, HeadingFontSize, TRUE);
    m_cellFont = MakeFont(dc, CellFontSize, FALSE);
    m_fontsMade = m_titleFont && m_headerFont && m_headingFont && m_cellFont;
}

BOOL COPPPrintColumnReport::PrintReport(CDC* dc)
{
    // The caller must have started the document and its first page, and must end the last page:
    // only the breaks between pages are made here.
    if (dc == nullptr || GetColumnCount() == 0 || GetRowCount() == 0) {
        if (!Quiet) {
            CString text;
            text.Format(OSPTranslateFormat("There is nothing to print in the report '%s'").GetString(),
                        Title.GetString());
            // The text goes in as an argument to "%s", so a percent sign in the title is not read
            // as a format.
            OSPMessageBoxInfo(OSPTranslate("Print Report").GetString(), "%s", text.GetString());
        }
        return FALSE;
    }
    MakeFonts(dc);
    if (!m_fontsMade)
        return FALSE;
    m_titleLine = LineHeight(dc, m_titleFont.get());
    m_headerLine = LineHeight(dc, m_headerFont.get());
    m_headingLine = LineHeight(dc, m_headingFont.get());
    m_cellLine = LineHeight(dc, m_cellFont.get());

    const int rows = GetRowCount();
    m_widths.RemoveAll();
    // Two letters of padding match the one-letter inset that PrintRow leaves on each side of a
    // cell.
    const int padding = TextWidth(dc, m_cellFont.get(), "ww");
    for (int c = 0; c < GetColumnCount(); ++c) {
        const bool leaders = c == 0 && DotLeaders;
        CString title = m_columns[c]->Title;
        // Two more letters in the first column keep some room for dots after its longest text.
        if (leaders)
            title += "XX";
        int width = TextWidth(dc, m_headingFont.get(), title);
        for (int r = 0; r < rows; ++r) {
            CString cell = CellText(c, r);
            if (leaders)
                cell += "XX";
            // Headings are bold and cells are not, so each is measured in its own font and the
            // wider one sets the column.
            width = std::max(width, TextWidth(dc, m_cellFont.get(), cell));
        }
        m_widths.Add(width + padding);
    }

    const int marginX = Inches(dc, 0.5, TRUE);
    const int marginY = Inches(dc, 0.5, FALSE);
    m_page = CRect(marginX, marginY, dc->GetDeviceCaps(HORZRES) - marginX, dc->GetDeviceCaps(VERTRES) - marginY);

    long long total = 0;
    for (INT_PTR i = 0; i < m_widths.GetSize(); ++i)
        total += m_widths[i];
    // The last column alone gives up the excess. On a page 4800 wide, columns of 2000, 2000 and
    // 1500 are 700 over, so the last shrinks to 800; an excess of 1500 or more ends the print.
    // With NoFit the widths stay as measured.
    if (total > m_page.Width() && !NoFit) {
        const long long excess = total - m_page.Width();
        const INT_PTR last = m_widths.GetSize() - 1;
        if (excess >= m_widths[last]) {
            // Quiet or WrapRows suppresses the message, so a caller using either learns of the
            // failure only from the return value.
            if (!Quiet && !WrapRows)
                OSPMessageBoxWarning(OSPTranslate("Printable Area Error").GetString(), "%s",
                                     OSPTranslate("There is not enough printable area on the selected printer to "
                                                  "print the report!\n\nPlease select a different paper orientation "
                                                  "and retry the operation.")
                                         .GetString());
            // Even wrapped rows cannot give a column less than no width.
            return FALSE;
        }
        if (!Quiet && !WrapRows)
            OSPMessageBoxInfo(OSPTranslate("Printable Area Warning").GetString(), "%s",
                              OSPTranslate("There is not enough printable area on the selected printer to print all "
                                           "of the columns at their full length!\n\nIf you require all of the "
                                           "information to be displayed, please select a different paper "
                                           "orientation and then retry the operation.")
                                  .GetString());
        m_widths[last] -= static_cast<int>(excess);
    }

    m_y = m_page.top;
    if (!ContinuePageNumbers)
        PageNumber = 1;
    // Counted apart from PageNumber, which may carry on from an earlier report, so that the
    // introduction still appears on the first page of this one.
    m_pageOfPrint = 1;
    PrintPageHead(dc);
    PrintColumnHeaders(dc);
    for (int r = 0; r < rows; ++r) {
        const int height = RowHeight(dc, r);
        if (m_y + m_cellLine > m_page.bottom) {
            dc->EndPage();
            dc->StartPage();
            ++PageNumber;
            ++m_pageOfPrint;
            m_y = m_page.top;
            PrintPageHead(dc);
            PrintColumnHeaders(dc);
        }
        PrintRow(dc, r, height);
    }
    // Leaves the number of the next page, from which a further print with ContinuePageNumbers goes
    // on.
    ++PageNumber;
    return TRUE;
}

void COPPPrintColumnReport::PrintPageHead(CDC* dc)
{
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // With the null brush Rectangle draws only the frame and leaves the grey fill beneath it
    // visible.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CFont* oldFont = dc->SelectObject(m_titleFont.get());
    // Transparent mode keeps the text from painting its own background box over the grey bar.
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(RGB(0, 0, 0));

    const CRect bar(m_page.left, m_y, m_page.right, m_y + m_titleLine + Inches(dc, 0.125, FALSE));
    dc->FillSolidRect(&bar, 0xC0C0C0);
    dc->Rectangle(&bar);
    CRect inside = bar;
    inside.DeflateRect(Inches(dc, 0.125, TRUE), 0);
    dc->DrawText(Title, &inside, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    CString page;
    page.Format(OSPTranslateFormat("Page #%lu").GetString(), PageNumber);
    inside = bar;
    inside.DeflateRect(Inches(dc, 0.125, TRUE), 0);
    dc->DrawText(page, &inside, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    m_y = bar.bottom;

    if (!HeaderLeft.IsEmpty() || !HeaderRight.IsEmpty()) {
        m_y += Inches(dc, 0.01, FALSE);
        dc->SelectObject(m_headerFont.get());
        CRect line(m_page.left, m_y, m_page.right, m_y + m_headerLine);
        dc->DrawText(HeaderLeft, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        line = CRect(m_page.left, m_y, m_page.right, m_y + m_headerLine);
        dc->DrawText(HeaderRight, &line, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        m_y += m_headerLine;
    }
    if (m_pageOfPrint == 1 && !Introduction.IsEmpty()) {
        m_y += Inches(dc, 0.15, FALSE);
        dc->SelectObject(m_cellFont.get());
        CRect area(m_page.left, m_y, m_page.right, m_page.bottom);
        // DrawText returns the height of the text, which moves the table down. Without
        // DT_WORDBREAK only line breaks in the introduction itself start new lines; longer lines
        // are clipped at the right margin.
        m_y += dc->DrawText(Introduction, &area, DT_LEFT | DT_NOPREFIX);
    }
    m_y += Inches(dc, 0.25, FALSE);

    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
    // The old objects go back before the local pen is destroyed, as a selected pen cannot be
    // deleted.
    dc->SelectObject(oldFont);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void COPPPrintColumnReport::PrintColumnHeaders(CDC* dc)
{
    CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    CFont* oldFont = dc->SelectObject(m_headingFont.get());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int height = m_headingLine + Inches(dc, 0.06, FALSE);
    int x = m_page.left;
    for (int c = 0; c < GetColumnCount(); ++c) {
        CRect cell(x, m_y, x + m_widths[c], m_y + height);
        dc->FillSolidRect(&cell, 0xC0C0C0);
        dc->Rectangle(&cell);
        dc->DrawText(m_columns[c]->Title, &cell, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += m_widths[c];
    }
    // The same small distance that pads the heading box is left again between the box and the
    // first row.
    m_y += height + Inches(dc, 0.06, FALSE);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

int COPPPrintColumnReport::RowHeight(CDC* dc, int row)
{
    if (!WrapRows)
        return m_cellLine;
    CFont* oldFont = dc->SelectObject(m_cellFont.get());
    const int inset = TextWidth(dc, m_cellFont.get(), "w");
    int height = m_cellLine;
    int x = m_page.left;
    for (int c = 0; c < GetColumnCount(); ++c) {
        // Inset and word-break flags must stay the same as in PrintRow, or the measured height
        // would not match the drawn text.
        CRect cell(x + inset, 0, x + m_widths[c] - inset, 0);
        const CString text = CellText(c, row);
        if (!text.IsEmpty()) {
            // DT_CALCRECT only measures: it stretches the bottom of the rectangle to fit the
            // wrapped text and draws nothing. The tallest cell sets the row, which is never lower
            // than one line.
            dc->DrawText(text, &cell, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            height = std::max(height, static_cast<int>(cell.Height()));
        }
        x += m_widths[c];
    }
    dc->SelectObject(oldFont);
    return height;
}

void COPPPrintColumnReport::PrintRow(CDC* dc, int row, int height)
{
    CFont* oldFont = dc->SelectObject(m_cellFont.get());
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const int inset = TextWidth(dc, m_cellFont.get(), "w");
    int x = m_page.left;
    for (int c = 0; c < GetColumnCount(); ++c) {
        CRect cell(x + inset, m_y, x + m_widths[c] - inset, m_y + height);
        const CString text = CellText(c, row);
        const int alignment = m_columns[c]->Alignment;
        // Alignment 1 is right, 2 is centred, and any other value is left.
        UINT format = DT_NOPREFIX | (alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT);
        // Vertical centring works only together with DT_SINGLELINE, so wrapped cells start at the
        // top of the row instead.
        format |= WrapRows ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        CRect drawn = cell;
        dc->DrawText(text, &drawn, format);
        // Dots lead from the first column to the second, so they are left out when either text is
        // empty.
        if (c == 0 && DotLeaders && GetColumnCount() > 1 && !text.IsEmpty() && !CellText(1, row).IsEmpty()) {
            const int textWidth = TextWidth(dc, m_cellFont.get(), text);
            const int from = cell.left + textWidth + inset;
            // Text that fills the cell, or would wrap, leaves no room and gets no dots.
            if (from < cell.right) {
                CString dots;
                // Adds dots while one more still fits: with 170 pixels free and 5 per dot, 34 are
                // drawn. The limit of 1000 ends the loop even if a dot measures no width.
                for (int i = 0; i < 1000 && TextWidth(dc, m_cellFont.get(), dots + ".") <= cell.right - from; ++i)
                    dots += ".";
                CRect leader(from, m_y, cell.right, m_y + height);
                dc->DrawText(dots, &leader, DT_LEFT | DT_NOPREFIX | (WrapRows ? 0 : DT_SINGLELINE | DT_VCENTER));
            }
        }
        x += m_widths[c];
    }
    m_y += height;
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}
