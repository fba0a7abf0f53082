// Report-view list controls: columns sized to their content, selection,
// search and check boxes by item data (the value each row carries, as a rule
// an index or identifier of the record it shows). UI thread only; every
// function does nothing when given no control.
#pragma once

#include "platform/afx.h"

class CListCtrl;
class COSPImageList;

using OSPItemDataArray = CArray<DWORD_PTR, DWORD_PTR>;

// Sets the column to the widest of its header and item texts (+ 20, and
// + column0Extra for column 0), at least minimumWidth. characterLimit -1
// measures whole texts, else their first characters; itemLimit 0 measures
// every item, else the first ones.
void OSPListAutoSizeColumn(CListCtrl* list, int column, int minimumWidth, int column0Extra, int characterLimit = -1,
                           int itemLimit = 0);
void OSPListAutoSizeColumns(CListCtrl* list, int minimumWidth, int column0Extra, int characterLimit = -1,
                            int itemLimit = 0);
int OSPListGetColumnCount(CListCtrl* list);

int OSPListGetSelectedIndex(CListCtrl* list);
DWORD_PTR OSPListGetSelectedData(CListCtrl* list, DWORD_PTR defaultData);
// Appends (the array is not emptied) and returns the array's size.
int OSPListGetSelectedDataArray(CListCtrl* list, OSPItemDataArray& data);
int OSPListGetSelectedCount(CListCtrl* list);
BOOL OSPListIsItemSelected(CListCtrl* list, int index);
void OSPListDeselectAll(CListCtrl* list);
// Selects, focuses and scrolls the item fully into view.
void OSPListSelectItem(CListCtrl* list, int index);
int OSPListFindByData(CListCtrl* list, DWORD_PTR data);
// Deselects all, then selects the first item with the data; FALSE (nothing
// selected) when no item has it.
BOOL OSPListSelectByData(CListCtrl* list, DWORD_PTR data);

void OSPListSetFullRowSelect(CListCtrl* list);
void OSPListSetCheckBoxes(CListCtrl* list);
void OSPListCheckAll(CListCtrl* list);
void OSPListUncheckAll(CListCtrl* list);
// No items and no columns afterwards.
void OSPListDeleteAll(CListCtrl* list);

// The row's drag image, as Windows draws one: the row's small picture and
// its first column's text on a see-through ground, made the one image of
// the list (created again at that size). With a hot spot, the point of the
// picture under pressedAt (a point of the list's client area), kept inside
// the picture. FALSE for a row that does not exist.
BOOL OSPListCreateDragImage(CListCtrl* list, int row, COSPImageList* image, POINT pressedAt = POINT{0, 0},
                            POINT* hotSpot = nullptr);
