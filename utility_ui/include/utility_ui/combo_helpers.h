// Filling and querying combo boxes. A missing combo box makes each do
// nothing and return the value given in its comment.
#pragma once

#include "platform/afx.h"

class CComboBox;
class CWnd;

// Adds the text with the item data; the new index [-1].
int OSPComboAddString(CComboBox* combo, const char* text, DWORD_PTR data);
// Adds every text with its array index as item data.
void OSPComboAddStrings(CComboBox* combo, const CStringArray& texts);
// Empties the list when asked, then adds every text with its index as item data; TRUE [FALSE].
BOOL OSPComboFillStrings(CComboBox* combo, const CStringArray& texts, BOOL clearFirst);
// Exact: the first item equal to the text, case counting. Otherwise the
// first item after `start` (-1: from the beginning) that begins with the
// text in any case. Without a match the first item is selected when asked.
// TRUE when an item was selected; FALSE for an empty list [FALSE].
BOOL OSPComboSelectString(CComboBox* combo, const char* text, int start, BOOL selectFirst, BOOL exact);
// Selects the first item with the data; TRUE when found [FALSE].
BOOL OSPComboSelectItemData(CComboBox* combo, DWORD_PTR data);
// The selected item's data; the default without a selection [the default].
DWORD_PTR OSPComboGetSelectedData(CComboBox* combo, DWORD_PTR defaultData);
// The selected item's text; empty without a selection [empty].
CString OSPComboGetSelectedText(CComboBox* combo);
// The drop-down list shows that many items (Qt lists drop down apart from
// the field, so the field keeps its height).
void OSPComboSetDropHeight(CWnd* combo, int items);
