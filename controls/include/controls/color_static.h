// A text label that paints its own background (so it blends into tiled or
// gradient dialog backgrounds), with its own font, colour, alignment,
// margins, and optionally an icon in place of the text or its own cursor.
// The owner sets the public fields, then calls ResetFont or repaints.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPColorStatic : public CWnd {
public:
    COCTRLPColorStatic();
    ~COCTRLPColorStatic() override;

    // A visible child needs WS_CHILD | WS_VISIBLE in the style.
    BOOL Create(LPCTSTR initialText, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Paints the whole control into the context; returns the result of
    // putting back the font that was selected before.
    virtual CFont* Draw(CDC* dc);
    virtual BOOL EnableControl(BOOL enable);
    BOOL DestroyWindow() override;

    void GetText(CString& out) const { out = text; }
    void SetTextNow(LPCTSTR newText);
    void SetTextAndFont(LPCTSTR newText, COLORREF colour, BOOL bold);
    void SetColorAndWeight(COLORREF colour, BOOL bold);
    void SetMargins(int left, int top, int right, int bottom);
    void SetCenter(BOOL on);
    void SetVerticalCenter(BOOL on);
    void SetRightAlign();
    void SetLeftAlign();
    void SetBottomAlign();
    void SetWordBreak(BOOL on);
    void ResetFont();
    void CopyFont(CFont* other);
    // The stored text (or the sample when it is empty) in the control's font:
    // wrapped in the client width with wrap, else as one line.
    CSize GetTextSize(BOOL wrap, LPCTSTR sample);
    CSize MeasureText(LPCTSTR sample);
    // Narrows the control to its text; never widens it.
    void ShrinkToText();
    void PaintBuffered(CDC* dc);
    // The font the control paints with, built when missing (null when it
    // cannot be made).
    CFont* BuildFont();

    CString text;
    LOGFONT fontDescription{};
    std::unique_ptr<CFont> cachedFont;
    BOOL doubleBuffer = TRUE;
    UINT drawTextFlags = DT_WORDBREAK;
    COLORREF textColor;
    COSPBackground background;
    HICON icon = nullptr;      // not owned
    HCURSOR cursor = nullptr;  // not owned
    BYTE fitFontToBox = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    void InvalidateIfLive(BOOL erase = FALSE);
};

// Where a static's text goes: the client rectangle less the margins; a
// word-wrapped text that is centred or bottom-aligned is placed as a block
// (DrawText does that for single lines only), and the flags lose what
// placed it.
void OCTRLPLayoutStaticText(CDC* dc, const CString& text, const CRect& client, UINT flags, int marginLeft,
                            int marginRight, int marginTop, int marginBottom, CRect& textRect, UINT& finalFlags);
