// COCTRLPInformationBox: the framed header that explains a dialog or page: a
// bitmap at the left behind an etched separator, a bold title (the window
// text) and a smaller body text, over a background that may be cut to
// rounded corners. The owner sets colours, fonts and texts through the
// setters, or the public fields followed by a repaint.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

// The window class the box registers (CS_VREDRAW, CS_HREDRAW, CS_DBLCLKS).
inline constexpr const char* kInformationBoxClass = "COCTRLPInformationBox";

class COCTRLPInformationBox : public CWnd {
public:
    COCTRLPInformationBox();
    ~COCTRLPInformationBox() override;

    // Registers the box's window class and makes the window with the title.
    BOOL Create(LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // No bitmap, no texts.
    virtual void Clear();
    virtual void SetTexts(LPCTSTR title, LPCTSTR text);
    virtual void SetText(LPCTSTR text);
    // The third colour is kept but not drawn with.
    virtual void SetColors(COLORREF title, COLORREF text, COLORREF third);
    virtual void SetSeparatorColors(COLORREF light, COLORREF dark);
    virtual void SetFrame(BOOL draw, int width);
    virtual void SetFrameColor(COLORREF colour);
    virtual void SetRoundedFill(BOOL on, COLORREF outside);
    virtual void SetMargin(int pixels);
    // TRUE when the box was disabled before.
    virtual BOOL EnableControl(BOOL enable);
    // A BITMAP resource of this program, by number or by name; FALSE (and
    // no bitmap) when it cannot be loaded.
    BOOL SetIcon(UINT resourceId, COLORREF transparent);
    BOOL SetIcon(LPCTSTR resourceName, COLORREF transparent);
    // Sizes in tenths of a point travel in the LOGFONTs' width field.
    void SetFonts(const LOGFONT& title, const LOGFONT& text);
    // "MS Shell Dlg": the title bold, the text normal.
    void SetFontSizes(int titleTenths, int textTenths);
    void SetTitleWordWrap(BOOL wrap);

    // Where the parts go in a client rectangle: the bitmap area (empty
    // without a bitmap) and the text rectangle.
    void ComputeAreas(const CRect& client, CRect& bitmapArea, CRect& textRect) const;
    // Draws the whole box into the context over the client rectangle.
    void Draw(CDC* dc, const CRect& client);

    CString bodyText;
    COLORREF titleColor = 0;
    COLORREF textColor = 0;
    COLORREF thirdColor = 0xC0C0C0;
    COLORREF separatorLightColor;
    COLORREF separatorDarkColor;
    BOOL drawFrame = FALSE;
    COLORREF frameColor = 0;
    int frameWidth = 2;
    BYTE roundedFill = FALSE;
    COLORREF outsideColor = 0;
    COSPBackground background;
    std::unique_ptr<CBitmap> bitmap;
    COLORREF transparentColor = OSP_NO_COLOR;
    BITMAP imageInfo{};
    // Bit 0: the area is at least minimumAreaWidth by minimumAreaHeight;
    // bit 1: it is as tall as the box less two margins.
    int bitmapAreaFlags = 2;
    int minimumAreaWidth = 0;
    int minimumAreaHeight = 0;
    int gap = 10;
    int margin = 8;
    BYTE titleWordWrap = TRUE;
    std::unique_ptr<CFont> titleFont;
    std::unique_ptr<CFont> textFont;
    // The size (tenths of a point) the body was last drawn in when it had to
    // be fitted; 0 when it was drawn in textFont.
    int fittedBodySize = 0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;

private:
    BOOL TakeBitmap(std::unique_ptr<CBitmap> loaded, COLORREF transparent);
    void Repaint(BOOL erase);
};
