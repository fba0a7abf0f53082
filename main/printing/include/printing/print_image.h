// COPPPrintImage: one printed page around one image (or around what an image
// callback draws): a framed title box, a subtitle line, a shaded comment box,
// label and value rows, the image fitted or at its real size and a footer.
// Rows marked as continuation rows go on further pages after the image page.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"
#include "platform/ui/dc.h"

class COIPImage;
class COPPPrintImage;

struct COPPPrintImageTaggedText {
    CString label;
    CString value;
    int height = 0;  // device units, computed at print time
};

using OPPPrintImagePageCallback = void (*)(COPPPrintImage* page, CDC* dc, uint32_t value);
using OPPPrintImageImageCallback = void (*)(COPPPrintImage* page, CDC* dc, const CRect& area, uint32_t value);

class COPPPrintImage {
public:
    static constexpr int kFontCount = 6;

    COPPPrintImage();
    ~COPPPrintImage();
    COPPPrintImage(const COPPPrintImage&) = delete;
    COPPPrintImage& operator=(const COPPPrintImage&) = delete;

    void SetComment(const char* text) { m_comment = text != nullptr ? text : ""; }
    void SetTitleLeft(const char* text) { m_titleLeft = text != nullptr ? text : ""; }
    void SetTitleRight(const char* text) { m_titleRight = text != nullptr ? text : ""; }
    void SetSubtitleLeft(const char* text) { m_subtitleLeft = text != nullptr ? text : ""; }
    void SetSubtitleRight(const char* text) { m_subtitleRight = text != nullptr ? text : ""; }
    void SetFooterLeft(const char* text) { m_footerLeft = text != nullptr ? text : ""; }
    void SetFooterCenter(const char* text) { m_footerCenter = text != nullptr ? text : ""; }
    void SetFooterRight(const char* text) { m_footerRight = text != nullptr ? text : ""; }
    void AddTaggedText(const char* label, const char* value, int continuation);
    // The caller keeps the image alive until printing ends.
    void SetImage(COIPImage* image) { m_image = image; }
    void SetPageCallback(OPPPrintImagePageCallback function, uint32_t value);
    void SetImageCallback(OPPPrintImageImageCallback function, uint32_t value);
    // Sizes in the width field, tenths of a point.
    void SetSubtitleFont(LOGFONT font);
    void SetFooterFont(LOGFONT font);
    void SetCenterMarks(BOOL marks) { m_centerMarks = marks; }
    void SetLeftMargin(double inches) { m_margins[0] = inches; }
    void SetRightMargin(double inches) { m_margins[1] = inches; }
    void SetTopMargin(double inches) { m_margins[2] = inches; }
    void SetBottomMargin(double inches) { m_margins[3] = inches; }
    void SetScaleMode(int mode) { m_scaleMode = mode; }  // 0 fit, 1 real size
    void SetShrinkCommentFont(BOOL shrink) { m_shrinkComment = shrink; }
    void SetShrinkRowFonts(BOOL shrink) { m_shrinkRows = shrink; }
    void SetImageAreaPercent(uint32_t percent);
    void SetImageAlignment(uint32_t flags);
    void SetKeepDocumentOpen() { m_keepDocumentOpen = TRUE; }

    uint32_t GetImageAreaPercent() const { return m_imageAreaPercent; }
    uint32_t GetImageAlignment() const { return m_imageAlignment; }
    unsigned long GetPageNumber() const { return m_pageNumber; }
    unsigned long GetPageCount() const { return m_pageCount; }
    BOOL IsDocumentStarted() const { return m_documentStarted; }
    // The boxes of the last print (device units).
    const CRect& GetImageArea() const { return m_imageArea; }
    const CRect& GetTitleBox() const { return m_titleBox; }
    const CRect& GetRowsBox() const { return m_rowsBox; }
    const CRect& GetCommentBox() const { return m_commentBox; }

    // FALSE with the translated reason in OSPLastError; nothing is sent to
    // the printer then.
    BOOL Print(CDC* dc, const char* documentName);
    void Reset();

private:
    CString Tags(const CString& text) const;
    void MakeFonts(CDC* dc);
    void RemakeFont(CDC* dc, int index, int size);
    void ComputeTexts();
    void Layout(CDC* dc);
    int RowsHeight(CDC* dc, CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*>& rows);
    int LabelWidth(CDC* dc, const CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*>& rows);
    void ShrinkCommentFont(CDC* dc);
    void ShrinkRowFonts(CDC* dc);
    int DrawBoxText(CDC* dc, int font, const CRect& box, const CString& text, UINT horizontal, int vertical);
    void DrawTitle(CDC* dc);
    void DrawFooter(CDC* dc);
    void DrawComment(CDC* dc);
    void DrawRow(CDC* dc, const COPPPrintImageTaggedText& row, const CRect& box, int labelWidth, int y);
    void DrawImageArea(CDC* dc);
    void DrawCenterMarks(CDC* dc);
    unsigned long CountContinuationPages(CDC* dc);
    void PrintContinuationRows(CDC* dc);
    int Gap(CDC* dc, double inches) const;

    CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*> m_rows;
    CArray<COPPPrintImageTaggedText*, COPPPrintImageTaggedText*> m_continuationRows;
    CString m_comment;
    CString m_titleLeft;
    CString m_titleRight;
    CString m_subtitleLeft;
    CString m_subtitleRight;
    CString m_footerLeft;
    CString m_footerCenter;
    CString m_footerRight;
    COIPImage* m_image = nullptr;
    uint32_t m_imageAlignment = 36;
    OPPPrintImagePageCallback m_pageCallback = nullptr;
    uint32_t m_pageCallbackValue = 0;
    OPPPrintImageImageCallback m_imageCallback = nullptr;
    uint32_t m_imageCallbackValue = 0;
    COLORREF m_titleFill = RGB(192, 192, 192);
    COLORREF m_titleFrame = RGB(0, 0, 0);
    COLORREF m_commentFill = RGB(240, 240, 240);
    LOGFONT m_fontRecords[kFontCount] = {};
    std::unique_ptr<CFont> m_fonts[kFontCount];
    int m_fontSizes[kFontCount] = {};  // of the fonts made, tenths of a point
    BOOL m_centerMarks = FALSE;
    double m_margins[4] = {0, 0, 0, 0};
    BOOL m_hasContinuationRows = FALSE;
    uint32_t m_imageAreaPercent = 50;
    int m_scaleMode = 0;
    BOOL m_shrinkComment = TRUE;
    BOOL m_shrinkRows = TRUE;
    unsigned long m_pageNumber = 0;
    unsigned long m_pageCount = 1;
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
    CRect m_continuationBox;
    CString m_printedDate;
    CString m_printedDateShort;
    CString m_imageMagnification;
};
