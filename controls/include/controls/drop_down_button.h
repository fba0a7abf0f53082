// An owner-drawn push button with a drop-down arrow at its right end and hot
// tracking, for buttons that open a menu of choices below themselves (the
// owner shows its menu at GetDropPoint when the button is clicked).
#pragma once

#include "platform/ui/button.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/themed_drawing.h"

class COCTRLPDropDownButton : public CButton {
public:
    static constexpr int kArrowWidth = 15;

    COCTRLPDropDownButton();
    // Creates the button owner-drawn, whatever the style says.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The bottom-left corner of the window rectangle (screen); (0, 0) without a window.
    CPoint GetDropPoint() const;

    COSPMouseTracker mouseTracker;
    COSPThemeHelper theme;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
};
