// COPPPrintColumnReport: a table printed onto a printer device context the
// caller has opened (StartDoc and StartPage done): a title bar with the page
// number, an optional header line, an optional introduction on the first
// page, column headers and rows, breaking pages itself.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/dc.h"

class COPPPrintColumnReportColumn {
public:
    CString Title;
    int Alignment = 0;  // 1 right, 2 centred, anything else left
    CStringArray Cells;
};

class COPPPrintColumnReport {
public:
    COPPPrintColumnReport();
    ~COPPPrintColumnReport();
    COPPPrintColumnReport(const COPPPrintColumnReport&) = delete;
    COPPPrintColumnReport& operator=(const COPPPrintColumnReport&) = delete;

    BOOL AddColumn(int index, const char* title, int alignment);
    void SetCell(int column, int row, const char* text);
    int GetRowCount() const;
    int GetColumnCount() const { return static_cast<int>(m_columns.GetSize()); }
    BOOL PrintReport(CDC* dc);
    // The widths the last print used (device pixels).
    const CArray<int, int>& GetColumnWidths() const { return m_widths; }

    CString Title;
    CString HeaderLeft;
    CString HeaderRight;
    CString Introduction;
    int MaxCellLength = 0;
    int TitleFontSize = 120;
    int HeadingFontSize = 100;
    int CellFontSize = 80;
    BOOL Quiet = FALSE;
    BOOL NoFit = TRUE;
    BOOL ContinuePageNumbers = FALSE;
    BOOL WrapRows = FALSE;
    BOOL DotLeaders = TRUE;
    unsigned long PageNumber = 1;

private:
    void MakeFonts(CDC* dc);
    void PrintPageHead(CDC* dc);
    void PrintColumnHeaders(CDC* dc);
    int RowHeight(CDC* dc, int row);
    void PrintRow(CDC* dc, int row, int height);
    CString CellText(int column, int row) const;

    CArray<COPPPrintColumnReportColumn*, COPPPrintColumnReportColumn*> m_columns;
    CArray<int, int> m_widths;
    BOOL m_fontsMade = FALSE;
    std::unique_ptr<CFont> m_titleFont;
    std::unique_ptr<CFont> m_headerFont;
    std::unique_ptr<CFont> m_headingFont;
    std::unique_ptr<CFont> m_cellFont;
    CRect m_page;
    int m_titleLine = 0;
    int m_headerLine = 0;
    int m_headingLine = 0;
    int m_cellLine = 0;
    int m_y = 0;
    int m_pageOfPrint = 1;
};
