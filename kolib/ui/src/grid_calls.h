// The DICOM server dialogs' messages to their property grids ("KoPropUIWnd")
// as calls: rows read, inserted and labelled, cells and columns set.
#pragma once

#include <string>

#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"

namespace Vu::Dialogs::Grid {

LRESULT Send(HWND grid, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Rows and columns go; the grid's text is shown while it has no rows.
void Reset(HWND grid);
void InsertColumn(HWND grid, int index, const char* heading);
void SetColumnWidth(HWND grid, int column, int code);
Ko::PropertyGridRow Selection(HWND grid);
int ChildCount(HWND grid, Ko::PropertyGridRow row);
Ko::PropertyGridRow Child(HWND grid, Ko::PropertyGridRow row, int index);
// The index of the row among its parent's children; -1 for none.
int IndexOf(HWND grid, Ko::PropertyGridRow row);
// Read with the mask (and state mask); the strings and property of the
// record are the caller's to free (see the readers below).
Ko::PGITEM ReadItem(HWND grid, Ko::PropertyGridRow row, uint32_t mask, uint32_t stateMask = 0);
LPARAM DataOf(HWND grid, Ko::PropertyGridRow row);
Ko::PropertyGridRow ParentOf(HWND grid, Ko::PropertyGridRow row);
Ko::Property PropertyOf(HWND grid, Ko::PropertyGridRow row);
bool IsVisible(HWND grid, Ko::PropertyGridRow row);
void SetVisible(HWND grid, Ko::PropertyGridRow row, bool visible);
void SetData(HWND grid, Ko::PropertyGridRow row, LPARAM data);
void SetRowText(HWND grid, Ko::PropertyGridRow row, const std::string& text);
// A read-only text row (type String, no editor) at the top level.
Ko::PropertyGridRow InsertTextRow(HWND grid, const std::string& text);
// A top-level row built from the property.
Ko::PropertyGridRow InsertPropertyRow(HWND grid, Ko::IProperty* property);
bool SetCell(HWND grid, Ko::PropertyGridRow row, int column, const Ko::Variant& value, bool unconverted = false);
Ko::Variant GetCell(HWND grid, Ko::PropertyGridRow row, int column);
// The top-level row whose property is named so; 0 when none.
Ko::PropertyGridRow FindByName(HWND grid, const std::string& name);

}  // namespace Vu::Dialogs::Grid
