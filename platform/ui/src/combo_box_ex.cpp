/*
 * Adds the extended insert message to the plain combo box: the record's text and value are
 * unpacked and passed to the inherited InsertString and SetItemData.
 */
#include "platform/ui/combo_box_ex.h"

#include <QString>

#include "control_support.h"

using namespace qm::platform::ui::detail;

BOOL CComboBoxEx::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateNamed(style, rect, parent, id, "ComboBoxEx32");
}

LRESULT CComboBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != CBEM_INSERTITEMW)
        return CComboBox::WindowProc(message, wParam, lParam);
    const auto* item = reinterpret_cast<const COMBOBOXEXITEMW*>(lParam);
    // -1 is let through because InsertString appends on a negative index.
    if (!item || item->iItem < -1 || item->iItem > GetCount())
        return -1;
    // The mask says which fields are filled in; without text the item is inserted empty.
    const QString text = (item->mask & CBEIF_TEXT) && item->pszText ? QString::fromUtf16(item->pszText) : QString();
    const int index = InsertString(static_cast<int>(item->iItem), FromQt(text));
    if (index < 0)
        return -1;
    if (item->mask & CBEIF_LPARAM)
        SetItemData(index, static_cast<DWORD_PTR>(item->lParam));
    return index;
}
