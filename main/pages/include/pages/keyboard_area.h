// The "KEYBOARD" tab and the on-screen keyboard along the bottom of the
// query and worklist pages. With "Show on-screen keyboards" on, the tab
// stands at the bottom and a click on it shows or hides the keyboard, which
// then fills the lowest quarter of the page with the tab directly above it;
// with the option off neither is shown. The page keeps whether the keyboard
// is shown and lays out its other controls above the area's base line.
#pragma once

#include "controls/color_tab.h"
#include "controls/on_screen_keyboard.h"
#include "platform/afx.h"

// A colour tab that tells its parent of a click as WM_COMMAND with its id.
class CClickableColorTab : public COCTRLPColorTab {
protected:
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CPageKeyboardArea {
public:
    static constexpr UINT IDC_TAB = 1087;
    static constexpr UINT IDC_KEYBOARD = 1090;

    // The tab and the keyboard as hidden children of the page.
    BOOL Create(CWnd* page);
    // The shared keyboard and tab styles, and this workstation's keyboard options.
    void Style();
    // Places the tab and the keyboard in the client rectangle and returns
    // the base line above which the page's controls go: the tab's top, or
    // the client bottom when the option is off.
    int Arrange(const CRect& client, BOOL keyboardShown);
    static BOOL IsOffered();

    COCTRLPColorTab& GetTab() { return m_tab; }
    COCTRLPOnScreenKeyboard& GetKeyboard() { return m_keyboard; }

private:
    CClickableColorTab m_tab;
    COCTRLPOnScreenKeyboard m_keyboard;
};
