// A check box whose box is drawn from a small image list made from two
// bitmaps (checked and unchecked), so it looks the same on any theme, over
// a background that blends into the dialog's. It can have more than two
// states: each click advances the state, wrapping to 0.
#pragma once

#include "platform/ui/button.h"
#include "utility_ui/background.h"
#include "utility_ui/image_list.h"

class COCTRLPCheckBox : public CButton {
public:
    // The mark colour of the check-box bitmaps.
    static constexpr COLORREF kMarkColor = 0x808000;
    static constexpr COLORREF kMaskColor = 0xFF00FF;

    COCTRLPCheckBox();
    ~COCTRLPCheckBox() override;

    // A visible child needs WS_CHILD | WS_VISIBLE; BS_MULTILINE wraps the text.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Builds the own list from the checked and unchecked bitmaps: normal,
    // pressed and disabled looks, with boxColour and the mark colour mapped
    // to the system colours of each look.
    void SetImages(UINT checkedImageId, UINT uncheckedImageId, COLORREF boxColour);
    // The previous state; a state beyond the count becomes 1.
    int SetCheck(int newState);
    int GetCheck() const { return state; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void DrawContents(CDC* dc, const CRect& rect);
    void DrawImage(CDC* dc, int top, int bottom);

    COSPImageList* externalImageList = nullptr;  // not owned
    COSPImageList ownImageList;
    int state = 0;
    int stateCount = 2;
    BOOL ownerDrawApplied = FALSE;
    BOOL pressed = FALSE;
    BOOL tracking = FALSE;
    int imageWidth = 0;
    int imageHeight = 0;
    COLORREF textColor;
    COSPBackground background;

protected:
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void PreSubclassWindow() override;

private:
    void RegisterInWindowMap();
    void Press();
    void RedrawImage();
    void ApplyOwnerDraw();
};
