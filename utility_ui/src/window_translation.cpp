#include "utility_ui/window_translation.h"

#include "platform/ui/combo_box.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/menu.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/wnd.h"
#include "utility/string_functions_trim.h"
#include "utility/translator.h"

namespace {

constexpr int kWindowTextLimit = 2047;
constexpr int kTabCaptionLimit = 1023;
constexpr int kColumnHeadingLimit = 255;
constexpr int kMenuTextLimit = 255;

CString Cut(const CString& text, int limit)
{
    return OSPTruncateText(text, limit, FALSE);
}

// Menu texts are looked up with their tab written as backslash-t, as the
// language files hold them.
CString TranslateMenuText(const CString& text)
{
    CString key = text;
    key.Replace("\t", "\\t");
    CString translated = OSPTranslate(key);
    translated.Replace("\\t", "\t");
    return Cut(translated, kMenuTextLimit);
}

}  // namespace

void OSPTranslateComboBox(CComboBox* comboBox)
{
    if (!OSPIsTranslationActive() || comboBox == nullptr || comboBox->GetSafeHwnd() == nullptr)
        return;
    const int count = comboBox->GetCount();
    const int selection = comboBox->GetCurSel();
    for (int index = 0; index < count; ++index) {
        CString text;
        comboBox->GetLBText(index, text);
        const DWORD_PTR data = comboBox->GetItemData(index);
        comboBox->DeleteString(static_cast<UINT>(index));
        comboBox->InsertString(index, OSPTranslate(text));
        comboBox->SetItemData(index, data);
    }
    if (selection >= 0)
        comboBox->SetCurSel(selection);
}

void OSPTranslateTabCtrl(CTabCtrl* tabCtrl)
{
    if (!OSPIsTranslationActive() || tabCtrl == nullptr || tabCtrl->GetSafeHwnd() == nullptr)
        return;
    const int count = tabCtrl->GetItemCount();
    for (int index = 0; index < count; ++index) {
        char caption[kTabCaptionLimit + 1] = {};
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = caption;
        item.cchTextMax = sizeof caption;
        if (!tabCtrl->GetItem(index, &item))
            continue;
        CString translated = Cut(OSPTranslate(caption), kTabCaptionLimit);
        item.pszText = translated.GetBuffer();
        tabCtrl->SetItem(index, &item);
        translated.ReleaseBuffer();
    }
}

void OSPTranslateListCtrlColumns(CListCtrl* listCtrl)
{
    if (!OSPIsTranslationActive() || listCtrl == nullptr || listCtrl->GetSafeHwnd() == nullptr)
        return;
    for (int column = 0;; ++column) {
        char heading[kColumnHeadingLimit + 1] = {};
        LVCOLUMN item{};
        item.mask = LVCF_TEXT;
        item.pszText = heading;
        item.cchTextMax = sizeof heading;
        if (!listCtrl->GetColumn(column, &item))
            break;
        CString translated = Cut(OSPTranslate(heading), kColumnHeadingLimit);
        item.pszText = translated.GetBuffer();
        listCtrl->SetColumn(column, &item);
        translated.ReleaseBuffer();
    }
}

BOOL OSPTranslateMenu(HMENU handle, BOOL withSubmenus)
{
    if (!OSPIsTranslationActive() || handle == nullptr)
        return OSPIsTranslationActive();
    CMenu* menu = CMenu::FromHandle(handle);
    if (menu == nullptr)
        return TRUE;
    const int count = menu->GetMenuItemCount();
    for (int position = 0; position < count; ++position) {
        CString text;
        if (menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION) <= 0 || text.IsEmpty())
            continue;  // separators
        CMenu* submenu = menu->GetSubMenu(position);
        const UINT id = submenu ? 0 : menu->GetMenuItemID(position);
        CString resource;
        if (id != 0 && resource.LoadString(id))
            OSPGetTranslator().AddSplitTranslation(resource, "\n");
        const UINT state =
            menu->GetMenuState(static_cast<UINT>(position), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        const CString translated = TranslateMenuText(text);
        if (submenu) {
            menu->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_POPUP | MF_STRING | state,
                             reinterpret_cast<UINT_PTR>(submenu->GetSafeHmenu()), translated);
            if (withSubmenus)
                OSPTranslateMenu(submenu->GetSafeHmenu(), TRUE);
        } else {
            menu->ModifyMenu(static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | state, id, translated);
        }
    }
    return TRUE;
}

void OSPTranslateMenuObject(CMenu* menu)
{
    if (!OSPIsTranslationActive() || menu == nullptr)
        return;
    OSPTranslateMenu(menu->GetSafeHmenu(), TRUE);
}

void OSPTranslateWindow(CMenu* menu)
{
    OSPTranslateMenuObject(menu);
}

void OSPTranslateWindow(CWnd* window)
{
    if (!OSPIsTranslationActive() || window == nullptr || window->GetSafeHwnd() == nullptr)
        return;
    if (auto* comboBox = dynamic_cast<CComboBox*>(window)) {
        OSPTranslateComboBox(comboBox);
        return;
    }
    if (auto* tabCtrl = dynamic_cast<CTabCtrl*>(window)) {
        OSPTranslateTabCtrl(tabCtrl);
        return;
    }
    if (auto* listCtrl = dynamic_cast<CListCtrl*>(window)) {
        OSPTranslateListCtrlColumns(listCtrl);
        return;
    }
    CString text;
    window->GetWindowText(text);
    text = Cut(text, kWindowTextLimit);
    if (!text.IsEmpty())
        window->SetWindowText(OSPTranslate(text));
    for (CWnd* child : window->GetChildren())
        OSPTranslateWindow(child);
}
