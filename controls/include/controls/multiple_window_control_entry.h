// One tall, narrow owner-drawn button of a multiple-window control: a
// caption read from bottom to top, an optional picture at its foot, and the
// pane window shown while the entry is active. The control creates and owns
// its entries; the pane stays the caller's unless ownsWindow is set.
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/gdi.h"
#include "utility_ui/background.h"

class COCTRLPMultipleWindowControl;

class COCTRLPMultipleWindowControlEntry : public CButton {
public:
    COCTRLPMultipleWindowControlEntry();
    // Destroys and deletes the pane when the entry owns it.
    ~COCTRLPMultipleWindowControlEntry() override;

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void Enable(BOOL enable);
    virtual void DrawEntry(CDC* dc, LPDRAWITEMSTRUCT item);

    // The caption font, made from the description when missing; owned here.
    CFont* GetCaptionFont();
    // Shrinks the caption font from 20 points, a point at a time, until the
    // caption fits its rectangle (3 points at least); repaints.
    void FitCaptionFont();
    // The width the caption (wrapped in the caption rectangle) and the
    // picture need, with the margins.
    int GetRequiredWidth();
    // Loads the picture from a bitmap resource; FALSE leaves none.
    BOOL SetPicture(UINT resourceId, COLORREF transparent);

    // Rectangles in client coordinates; empty for an empty client area (and
    // the picture area without a picture).
    CRect GetPictureArea() const;
    CRect GetCaptionRect() const;
    // Where the picture is drawn: centred in the picture area.
    CRect GetPictureRect() const;

    COSPBackground background;
    int key = 0;
    CString caption;
    BOOL active = FALSE;
    CWnd* window = nullptr;
    BOOL ownsWindow = FALSE;
    LOGFONT captionFontDescription{};
    std::unique_ptr<CFont> captionFont;
    COLORREF color = RGB(255, 255, 255);
    std::unique_ptr<CBitmap> picture;
    BITMAP pictureInfo{};
    COLORREF transparentColor = OSP_NO_COLOR;
    // The control whose margins lay the entry out; set when it makes the entry.
    COCTRLPMultipleWindowControl* control = nullptr;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnMove(int x, int y) override;
    void OnEnable(BOOL enable) override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    struct Margins {
        int left, captionInset, right, bottom;
    };
    Margins GetMargins() const;
    BOOL IsDrawnEnabled() const;
};
