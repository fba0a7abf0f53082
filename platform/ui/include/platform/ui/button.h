// CButton: push buttons, check boxes, radio buttons and group boxes (the
// style's BS_ type picks which). A click sends BN_CLICKED to the parent.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/owner_draw.h"
#include "platform/ui/wnd.h"

class CButton : public CWnd {
public:
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Check boxes and radio buttons; a push button reports BST_UNCHECKED.
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    // The BS_DEFPUSHBUTTON look.
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    // Presses the button as a click would.
    void Click();
    // BS_OWNERDRAW: draws the face for the record of WM_DRAWITEM (nothing
    // by default), in the record's device context.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
    void OnPaint() override;
};

// Windows' helpers for a dialog's buttons.
BOOL CheckDlgButton(CWnd* dialog, int id, UINT check);
UINT IsDlgButtonChecked(const CWnd* dialog, int id);
// Checks `check` and clears the others of first..last.
BOOL CheckRadioButton(CWnd* dialog, int first, int last, int check);
// The checked id of first..last, 0 when none.
int GetCheckedRadioButton(const CWnd* dialog, int first, int last);
