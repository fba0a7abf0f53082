// COPPPrintPageFrame: what the three page composers (single image, multiple
// images, contact sheet) print around their images: the eight page texts and
// their tags, the page rows, the fonts made for the printer context, the
// margins and printable area, the title box and subtitle line, the comment
// box, the footer, the centre marks, font shrinking, and the checks that fail
// a print before anything reaches the printer. Each composer describes what
// differs in a Style and lays out and draws its image area itself.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"
#include "platform/ui/dc.h"

class COIPImage;
class COPPPrintPageFrame;

struct COPPPrintTaggedText {
    CString label;
    CString value;
    int height = 0;  // device units, computed at print time
};

using COPPPrintRows = CArray<COPPPrintTaggedText*, COPPPrintTaggedText*>;

// Called on each finished page with (page, device context, value).
using OPPPrintPageCallback = void (*)(COPPPrintPageFrame* page, CDC* dc, uint32_t value);

class COPPPrintPageFrame {
public:
    static constexpr int kMaxFonts = 9;
    static constexpr int kTitleFont = 0;
    static constexpr int kSubtitleFont = 1;
    static constexpr int kCommentFont = 2;
    static constexpr int kLabelFont = 3;
    static constexpr int kValueFont = 4;
    static constexpr int kFooterFont = 5;

    // The tags a page replaces in its texts.
    enum : uint32_t {
        kLineBreakTag = 1,   // backslash-n
        kPageTags = 2,       // <PAGE>, <PAGEOFPAGE>
        kImageMagTag = 4,    // <IMAGEMAG>
        kImageCountTag = 8,  // <IMAGECOUNT>
    };

    struct Style {
        int fontCount;           // 6 to kMaxFonts
        const int* extraSizes;   // of the fonts after the first six, tenths of a point
        const BOOL* extraBold;
        int commentMinimum;      // tenths of a point
        int rowMinimum;
        uint32_t tags;           // besides <PRINTEDDATE> and <PRINTEDDATESHORT>
        const char* subtitleLeft;
        BOOL wrapLabels;         // row labels word-wrapped, else on one line
        BOOL advanceByValue;     // the next row starts below the value drawn
    };

    COPPPrintPageFrame(const COPPPrintPageFrame&) = delete;
    COPPPrintPageFrame& operator=(const COPPPrintPageFrame&) = delete;

    void SetComment(const char* text) { m_comment = Text(text); }
    void SetTitleLeft(const char* text) { m_titleLeft = Text(text); }
    void SetTitleRight(const char* text) { m_titleRight = Text(text); }
    void SetSubtitleLeft(const char* text) { m_subtitleLeft = Text(text); }
    void SetSubtitleRight(const char* text) { m_subtitleRight = Text(text); }
    void SetFooterLeft(const char* text) { m_footerLeft = Text(text); }
    void SetFooterCenter(const char* text) { m_footerCenter = Text(text); }
    void SetFooterRight(const char* text) { m_footerRight = Text(text); }
    void SetPageCallback(OPPPrintPageCallback function, uint32_t value);
    // Sizes in the width field, tenths of a point.
    void SetSubtitleFont(LOGFONT font);
    void SetFooterFont(LOGFONT font);
    void SetCenterMarks(BOOL marks) { m_centerMarks = marks; }
    void SetLeftMargin(double inches) { m_margins[0] = inches; }
    void SetRightMargin(double inches) { m_margins[1] = inches; }
    void SetTopMargin(double inches) { m_margins[2] = inches; }
    void SetBottomMargin(double inches) { m_margins[3] = inches; }
    void SetShrinkCommentFont(BOOL shrink) { m_shrinkComment = shrink; }
    void SetShrinkRowFonts(BOOL shrink) { m_shrinkRows = shrink; }

    unsigned long GetPageNumber() const { return m_pageNumber; }
    unsigned long GetPageCount() const { return m_pageCount; }
    BOOL IsDocumentStarted() const { return m_documentStarted; }
    // The boxes of the last print (device units).
    const CRect& GetPrintableArea() const { return m_printable; }
    const CRect& GetImageArea() const { return m_imageArea; }
    const CRect& GetTitleBox() const { return m_titleBox; }
    const CRect& GetRowsBox() const { return m_rowsBox; }
    const CRect& GetCommentBox() const { return m_commentBox; }
    // The size of a font as last made, tenths of a point (0 before a print).
    int GetFontSize(int index) const { return m_fontSizes[index]; }

protected:
    explicit COPPPrintPageFrame(const Style& style);
    ~COPPPrintPageFrame();

    static CString Text(const char* text) { return CString(text != nullptr ? text : ""); }
    static void ClearRows(COPPPrintRows& rows);
    static void AddRow(COPPPrintRows& rows, const char* label, const char* value);

    // Rows, texts, fonts, margins, shrink flags, page number and count,
    // centre marks and the title box colours back to their defaults.
    void ResetFrame();
    // The checks before anything is printed: a context, a printable area, an
    // image area of at least an inch at the given percentage. Makes the
    // fonts, the printed date texts, the printable area, the gaps and the
    // image area height. FALSE with the reason in OSPLastError.
    BOOL Prepare(CDC* dc, uint32_t imageAreaPercent);
    void ComputeDates();
    // Title box, subtitle line, footer box and the image area above the
    // footer; the comment and rows boxes start under the subtitle line.
    void LayoutFrame(CDC* dc);
    // The layout of the pages of several images: comment box, rows box
    // below it, the image area pushed below the rows.
    void LayoutStacked(CDC* dc);
    // Shrink both fonts, then TrimRowsBox.
    void ShrinkAndTrim(CDC* dc);
    // The rows box ends at the rows, and the image area takes the room left
    // above it.
    void TrimRowsBox(CDC* dc);
    void ShrinkFont(CDC* dc, int index, int minimum);
    void ShrinkCommentFont(CDC* dc);
    void ShrinkRowFonts(CDC* dc);
    void RemakeFont(CDC* dc, int index, int size);

    CString Tags(const CString& text) const;
    int Inches(CDC* dc, double inches) const;
    int RowsHeight(CDC* dc, COPPPrintRows& rows, int labelFont, int valueFont);
    int LabelWidth(CDC* dc, const COPPPrintRows& rows, int labelFont);
    // Draws the rows from the top of the box; answers the height drawn.
    int DrawRows(CDC* dc, const COPPPrintRows& rows, const CRect& box, int labelFont, int valueFont);
    void DrawRow(CDC* dc, const COPPPrintTaggedText& row, const CRect& box, int labelWidth, int y, int labelFont,
                 int valueFont, int* advance);
    // After tag replacement; answers the height drawn (0 for no text).
    int DrawBoxText(CDC* dc, int font, const CRect& box, const CString& text, UINT horizontal, int vertical,
                    BOOL tags = TRUE, UINT format = DT_WORDBREAK);
    void DrawTitle(CDC* dc);
    void DrawFooter(CDC* dc);
    void DrawComment(CDC* dc);
    void DrawCenterMarks(CDC* dc);
    void CallPageCallback(CDC* dc);
    // The image fitted into the box with one scale factor, centred.
    static void DrawFittedImage(CDC* dc, COIPImage* image, const CRect& box);
    static void DrawImage(CDC* dc, COIPImage* image, const CRect& destination, const CRect& source);

    BOOL BeginDocument(CDC* dc, const char* documentName);
    void EndDocument(CDC* dc);

    static constexpr int kTop = 0;
    static constexpr int kCentre = 1;
    static constexpr int kBottom = 2;

    const Style m_style;
    COPPPrintRows m_rows;
    CString m_comment;
    CString m_titleLeft;
    CString m_titleRight;
    CString m_subtitleLeft;
    CString m_subtitleRight;
    CString m_footerLeft;
    CString m_footerCenter;
    CString m_footerRight;
    OPPPrintPageCallback m_pageCallback = nullptr;
    uint32_t m_pageCallbackValue = 0;
    COLORREF m_titleFill = RGB(192, 192, 192);
    COLORREF m_titleFrame = RGB(0, 0, 0);
    COLORREF m_commentFill = RGB(240, 240, 240);
    LOGFONT m_fontRecords[kMaxFonts] = {};
    std::unique_ptr<CFont> m_fonts[kMaxFonts];
    int m_fontSizes[kMaxFonts] = {};
    BOOL m_centerMarks = FALSE;
    double m_margins[4] = {0, 0, 0, 0};
    BOOL m_shrinkComment = TRUE;
    BOOL m_shrinkRows = TRUE;
    unsigned long m_pageNumber = 0;
    unsigned long m_pageCount = 1;
    unsigned long m_imageCount = 0;  // of <IMAGECOUNT>
    BOOL m_keepDocumentOpen = FALSE;
    BOOL m_documentStarted = FALSE;
    CRect m_printable;
    int m_gaps[4] = {0, 0, 0, 0};
    int m_imageAreaHeight = 0;
    CRect m_titleBox;
    CRect m_subtitleLine;
    CRect m_commentBox;
    CRect m_rowsBox;
    CRect m_imageArea;
    CRect m_footerBox;
    int m_footerHeight = 0;
    CString m_printedDate;
    CString m_printedDateShort;
    CString m_imageMagnification;
};
