// Up to six short texts drawn into the corners and edge centres of a
// rectangle over a picture (an image, a calibration pattern). A plain record:
// the owner sets the texts, colour, margins and font description directly
// and calls ResetFont after changing the description.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"

class CWnd;

class COCTRLPTextOverlay {
public:
    COCTRLPTextOverlay();
    ~COCTRLPTextOverlay();
    COCTRLPTextOverlay(const COCTRLPTextOverlay&) = delete;
    COCTRLPTextOverlay& operator=(const COCTRLPTextOverlay&) = delete;

    // Height 0 with the size in tenths of a point in the width until the
    // font is made.
    LOGFONT m_logFont{};
    CString m_topLeft;
    CString m_topRight;
    CString m_topCenter;
    CString m_bottomLeft;
    CString m_bottomRight;
    CString m_bottomCenter;
    COLORREF m_textColor = 0;
    int m_horizontalMargin = 10;
    int m_verticalMargin = 10;

    // The next drawing makes the font anew from the description.
    void ResetFont();
    // ResetFont, no texts, black.
    void Clear();
    // Made from the description on first use; null when it cannot be made.
    CFont* GetFont();

    // Word-wrapped in the rectangle's width; 0 for an empty text.
    int MeasureTextHeight(CDC* dc, const CString& text, const CRect& rect);
    // DrawText with the overlay's font and colour, transparent. DT_VCENTER and
    // DT_BOTTOM also work together with DT_WORDBREAK. Nothing for an empty
    // text or without a device context.
    void DrawTextAt(CDC* dc, const CString& text, int left, int top, int right, int bottom, UINT flags);
    // The same, only while the window is live.
    void DrawTextFor(const CString& text, CWnd* window, CDC* dc, const CRect& rect, UINT flags);
    // The six texts in the rectangle less the margins.
    void DrawAll(CWnd* window, CDC* dc, const CRect& rect);
    void DrawAllInClient(CWnd* window, CDC* dc);

private:
    std::unique_ptr<CFont> m_font;
};
