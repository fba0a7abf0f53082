// COSPThemeHelper: draws owner-drawn push buttons and combo boxes in the
// platform's visual style, picking the style state from the owner-draw item
// state. The "theme" held is the style of the window it was opened for.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi_types.h"
#include "platform/ui/win_messages.h"

class CDC;
class CWnd;

// The owner-draw item description of an owner-drawn control (the fields and
// values of the WM_DRAWITEM record).
struct OSPDrawItem {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};

// Control types.
constexpr UINT OSP_ODT_COMBOBOX = 3;
constexpr UINT OSP_ODT_BUTTON = 4;
// Item states.
constexpr UINT OSP_ODS_SELECTED = 0x0001;
constexpr UINT OSP_ODS_GRAYED = 0x0002;
constexpr UINT OSP_ODS_DISABLED = 0x0004;
constexpr UINT OSP_ODS_CHECKED = 0x0008;
constexpr UINT OSP_ODS_FOCUS = 0x0010;
constexpr UINT OSP_ODS_DEFAULT = 0x0020;
constexpr UINT OSP_ODS_HOTLIGHT = 0x0040;
constexpr UINT OSP_ODS_INACTIVE = 0x0080;
constexpr UINT OSP_ODS_COMBOBOXEDIT = 0x1000;

// Theme states of the push-button part.
constexpr int OSP_PBS_NORMAL = 1;
constexpr int OSP_PBS_HOT = 2;
constexpr int OSP_PBS_PRESSED = 3;
constexpr int OSP_PBS_DISABLED = 4;
constexpr int OSP_PBS_DEFAULTED = 5;
// Theme states of the read-only combo-box part.
constexpr int OSP_CBRO_NORMAL = 1;
constexpr int OSP_CBRO_HOT = 2;
constexpr int OSP_CBRO_PRESSED = 3;
constexpr int OSP_CBRO_DISABLED = 4;

class COSPThemeHelper {
public:
    COSPThemeHelper();
    ~COSPThemeHelper();
    COSPThemeHelper(const COSPThemeHelper&) = delete;
    COSPThemeHelper& operator=(const COSPThemeHelper&) = delete;

    // Close a held theme and open the window's "Button" or "ComboBox"
    // theme; TRUE when one was opened.
    BOOL OpenButtonTheme(CWnd* window);
    BOOL OpenComboBoxTheme(CWnd* window);
    BOOL EnsureButtonTheme(CWnd* window);
    void CloseTheme();
    BOOL IsOpen() const { return m_theme != nullptr; }

    // The part in the state on the rectangle (clipped to clip when given),
    // opening the class's theme when none is held; FALSE without window,
    // device context or theme.
    BOOL DrawButtonBackground(CWnd* window, CDC* dc, const RECT& rect, int state, const RECT* clip);
    BOOL DrawComboBoxBackground(CWnd* window, CDC* dc, const RECT& rect, int state, const RECT* clip);
    // State 0 derives it from the item; FALSE for an item that is not a
    // button / not the edit part of a combo box.
    BOOL DrawPushButton(CWnd* window, CDC* dc, const OSPDrawItem* item, const RECT* clip, int state, bool hot);
    BOOL DrawComboBox(CWnd* window, CDC* dc, const OSPDrawItem* item, const RECT* clip, int state, bool hot);
    // DrawComboBox on the item's own device context.
    BOOL DrawComboBoxItem(CWnd* window, const OSPDrawItem* item, const RECT* clip, int state, bool hot);

    // The theme state for an owner-draw item; 0 when the item is of the
    // wrong kind.
    static int PushButtonState(const OSPDrawItem& item, bool hot);
    static int ComboBoxState(const OSPDrawItem& item, bool hot);

    struct Theme;

private:
    BOOL Open(CWnd* window, int themeClass);
    BOOL DrawPart(CWnd* window, CDC* dc, const RECT& rect, int themeClass, int state, const RECT* clip);

    std::unique_ptr<Theme> m_theme;
};
