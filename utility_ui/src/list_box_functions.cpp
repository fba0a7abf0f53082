#include "utility_ui/list_box_functions.h"

#include "platform/ui/list_box.h"

namespace {

bool MultipleSelection(const CListBox& listBox)
{
    return (listBox.GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
}

}  // namespace

int OSPListBoxAddItem(CListBox* listBox, const char* text, DWORD_PTR itemData)
{
    if (listBox == nullptr)
        return -1;
    const int index = listBox->AddString(text);
    if (index >= 0)
        listBox->SetItemData(index, itemData);
    return index;
}

int OSPListBoxFindItemData(CListBox* listBox, DWORD_PTR itemData)
{
    if (listBox == nullptr)
        return -1;
    const int count = listBox->GetCount();
    for (int index = 0; index < count; ++index) {
        if (listBox->GetItemData(index) == itemData)
            return index;
    }
    return -1;
}

void OSPListBoxClearSelection(CListBox* listBox)
{
    if (listBox == nullptr)
        return;
    if (MultipleSelection(*listBox))
        listBox->SetSel(-1, FALSE);
    else
        listBox->SetCurSel(-1);
}

int OSPListBoxSelect(CListBox* listBox, int index)
{
    if (listBox == nullptr)
        return 0;
    const int count = listBox->GetCount();
    if (index < 0 || index >= count)
        return count;
    if (MultipleSelection(*listBox))
        listBox->SetSel(index, TRUE);
    else
        listBox->SetCurSel(index);
    return listBox->SetTopIndex(index);
}

BOOL OSPListBoxSelectItemData(CListBox* listBox, DWORD_PTR itemData)
{
    OSPListBoxClearSelection(listBox);
    const int index = OSPListBoxFindItemData(listBox, itemData);
    if (index < 0)
        return FALSE;
    OSPListBoxSelect(listBox, index);
    return TRUE;
}
