// List-box items found and selected by the 32-bit value stored with each.
// Every function takes a missing list box (null) without harm.
#pragma once

#include "platform/afx.h"

class CListBox;

// Adds the text (sorted when the list box sorts) with its item data; the
// index, -1 without list box.
int OSPListBoxAddItem(CListBox* listBox, const char* text, DWORD_PTR itemData);
// The first item holding the data, -1 when none or without list box.
int OSPListBoxFindItemData(CListBox* listBox, DWORD_PTR itemData);
void OSPListBoxClearSelection(CListBox* listBox);
// Below the count: selects the item and scrolls it to the top, giving the
// result of that; otherwise the count; 0 without list box.
int OSPListBoxSelect(CListBox* listBox, int index);
// Clears the selection, then selects and scrolls to the item with the data.
BOOL OSPListBoxSelectItemData(CListBox* listBox, DWORD_PTR itemData);
