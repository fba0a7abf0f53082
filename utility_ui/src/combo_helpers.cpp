#include "utility_ui/combo_helpers.h"

#include <QComboBox>

#include <cstring>

#include "platform/ui/combo_box.h"

int OSPComboAddString(CComboBox* combo, const char* text, DWORD_PTR data)
{
    if (combo == nullptr)
        return -1;
    const int index = combo->AddString(text ? text : "");
    if (index >= 0)
        combo->SetItemData(index, data);
    return index;
}

void OSPComboAddStrings(CComboBox* combo, const CStringArray& texts)
{
    if (combo == nullptr)
        return;
    for (INT_PTR i = 0; i < texts.GetSize(); ++i)
        OSPComboAddString(combo, texts.GetAt(i), static_cast<DWORD_PTR>(i));
}

BOOL OSPComboFillStrings(CComboBox* combo, const CStringArray& texts, BOOL clearFirst)
{
    if (combo == nullptr)
        return FALSE;
    if (clearFirst)
        combo->ResetContent();
    OSPComboAddStrings(combo, texts);
    return TRUE;
}

BOOL OSPComboSelectString(CComboBox* combo, const char* text, int start, BOOL selectFirst, BOOL exact)
{
    if (combo == nullptr || combo->GetCount() <= 0)
        return FALSE;
    const char* wanted = text ? text : "";
    int selected = CB_ERR;
    if (exact) {
        // The list's own exact search ignores case; here case counts.
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString item;
            combo->GetLBText(i, item);
            if (std::strcmp(item, wanted) == 0) {
                selected = combo->SetCurSel(i);
                break;
            }
        }
    } else {
        selected = combo->SelectString(start, wanted);
    }
    if (selected == CB_ERR && selectFirst)
        selected = combo->SetCurSel(0);
    return selected != CB_ERR ? TRUE : FALSE;
}

BOOL OSPComboSelectItemData(CComboBox* combo, DWORD_PTR data)
{
    if (combo == nullptr)
        return FALSE;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetItemData(i) == data) {
            combo->SetCurSel(i);
            return TRUE;
        }
    }
    return FALSE;
}

DWORD_PTR OSPComboGetSelectedData(CComboBox* combo, DWORD_PTR defaultData)
{
    if (combo == nullptr)
        return defaultData;
    const int selected = combo->GetCurSel();
    return selected >= 0 ? combo->GetItemData(selected) : defaultData;
}

CString OSPComboGetSelectedText(CComboBox* combo)
{
    CString text;
    if (combo == nullptr)
        return text;
    const int selected = combo->GetCurSel();
    if (selected >= 0)
        combo->GetLBText(selected, text);
    return text;
}

void OSPComboSetDropHeight(CWnd* combo, int items)
{
    auto* box = combo != nullptr ? qobject_cast<QComboBox*>(combo->GetWidget()) : nullptr;
    if (box != nullptr && items > 0)
        box->setMaxVisibleItems(items);
}
