// CMenu: menus kept as item lists behind HMENU handles and shown as Qt
// menus. Before a popup shows, its owner gets WM_INITMENUPOPUP, whose
// default runs the owner's command-UI handlers (CWnd::MapUpdateCommandUI)
// for every item, so items are enabled, checked and named as the code says.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/wnd.h"

// Item flags.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_RADIOCHECK = 0x0200;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MFT_RADIOCHECK = MF_RADIOCHECK;
constexpr UINT MF_ERROR = 0xFFFFFFFFu;

// TrackPopupMenu flags.
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

class CMenu {
public:
    CMenu() = default;
    ~CMenu();  // destroys a menu still attached
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }  // NOLINT: implicit as in MFC

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // Destroys the menu and its submenus.
    BOOL DestroyMenu();
    BOOL Attach(HMENU menu);
    HMENU Detach();
    // A view of a live menu (owned by the menu's table, valid while it lives).
    static CMenu* FromHandle(HMENU menu);

    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCTSTR text = nullptr);
    // Remove keeps a submenu alive, Delete destroys it.
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    // The previous state (MF_CHECKED / MF_GRAYED bits), MF_ERROR (-1) when no item.
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    int GetMenuItemCount() const;  // -1 for no menu
    // -1 for a submenu, 0 for a separator or a bad position.
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);

    // Shows the popup at the screen point; the owner gets WM_INITMENUPOPUP
    // first. With TPM_RETURNCMD the chosen command (0 for none) is returned;
    // otherwise the owner receives WM_COMMAND with it (unless TPM_NONOTIFY)
    // and the result is TRUE when something was chosen.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, LPCRECT ignored = nullptr);

private:
    bool m_temporary = false;
};

// One item's command-UI state, handed to the owner's update handlers.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CWnd* m_pOther = nullptr;  // a control instead of a menu item

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);  // 0 clear, 1 check, 2 indeterminate (shown checked)
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCTSTR text);
    // Runs the target's handler for m_nID; FALSE when it has none.
    BOOL DoUpdate(CWnd* target);
};

namespace qm::platform::ui {
// Tests choose instead of the user: while set, a popup is not shown and the
// hook's answer (a command id, 0 for none) is taken as the choice. It sees
// the menu after the command-UI update.
using MenuChoiceHook = std::function<UINT(CMenu& menu)>;
void SetMenuChoiceHook(MenuChoiceHook hook);
}  // namespace qm::platform::ui
