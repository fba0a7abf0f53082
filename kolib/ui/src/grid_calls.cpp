/*
 * Turns typed calls into the property grid's window messages. Setters and readers build a record
 * on the stack, mark in its mask which fields count, and pass its address through Send, the single
 * way to the grid here. With a null grid no message goes out and the answer is 0, so readers then
 * return whatever their zeroed record holds. Rows are plain handles in which 0 means none, and
 * several calls test for that before sending.
 */
#include "grid_calls.h"

#include "Ko/ClientString.h"
#include "Ko/Error.h"
#include "window_calls.h"

namespace Vu::Dialogs::Grid {
namespace {

// Starts from a zeroed record, so any field the caller does not fill goes out as 0 or null. The
// mask has to name each field that is filled in afterwards.
Ko::PGITEM Record(uint32_t mask)
{
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = mask;
    return item;
}

}  // namespace

LRESULT Send(HWND grid, UINT message, WPARAM wParam, LPARAM lParam)
{
    return grid ? Vu::Window::Send(grid, message, wParam, lParam) : 0;
}

void Reset(HWND grid)
{
    Send(grid, Ko::PGM_CLEAR, 0, 1);
}

void InsertColumn(HWND grid, int index, const char* heading)
{
    // The column record only holds a pointer into this string, so the string must stay alive until
    // Send has returned.
    Ko::String text(heading);
    Ko::PGCOLUMN column{};
    column.version = 1;
    column.mask = Ko::PGCOLF_TEXT;
    column.text = text.Get();
    Send(grid, Ko::PGM_INSERTCOLUMN, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

void SetColumnWidth(HWND grid, int column, int code)
{
    Send(grid, Ko::PGM_SETCOLUMNWIDTH, static_cast<WPARAM>(static_cast<intptr_t>(column)), code);
}

Ko::PropertyGridRow Selection(HWND grid)
{
    return Send(grid, Ko::PGM_GETSELECTION);
}

int ChildCount(HWND grid, Ko::PropertyGridRow row)
{
    return static_cast<int>(Send(grid, Ko::PGM_GETCHILDCOUNT, static_cast<WPARAM>(row)));
}

Ko::PropertyGridRow Child(HWND grid, Ko::PropertyGridRow row, int index)
{
    return Send(grid, Ko::PGM_GETCHILD, static_cast<WPARAM>(row), index);
}

int IndexOf(HWND grid, Ko::PropertyGridRow row)
{
    // Row 0 is answered here, because an index of 0 would read as the first child.
    return row == 0 ? -1 : static_cast<int>(Send(grid, Ko::PGM_GETINDEX, static_cast<WPARAM>(row)));
}

Ko::PGITEM ReadItem(HWND grid, Ko::PropertyGridRow row, uint32_t mask, uint32_t stateMask)
{
    Ko::PGITEM item = Record(mask);
    item.stateMask = stateMask;
    // Without a row the record stays zeroed: DataOf and ParentOf then give 0 and IsVisible gives
    // false.
    if (row != 0)
        Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return item;
}

LPARAM DataOf(HWND grid, Ko::PropertyGridRow row)
{
    return ReadItem(grid, row, Ko::PGIF_DATA).data;
}

Ko::PropertyGridRow ParentOf(HWND grid, Ko::PropertyGridRow row)
{
    return ReadItem(grid, row, Ko::PGIF_PARENT).parent;
}

Ko::Property PropertyOf(HWND grid, Ko::PropertyGridRow row)
{
    const Ko::PGITEM item = ReadItem(grid, row, Ko::PGIF_PROPERTY);
    // The wrapper is built before the record's reference is released. In the other order the
    // object could be gone before the wrapper gets hold of it.
    Ko::Property property(item.property);
    if (item.property)
        item.property->Release();
    // A row without a property still returns a wrapper, an empty one, and the reason is left in
    // the error state. Callers test Get() before using it.
    if (!property.Get())
        Ko_SetError(E_POINTER, nullptr);
    return property;
}

bool IsVisible(HWND grid, Ko::PropertyGridRow row)
{
    return (ReadItem(grid, row, Ko::PGIF_STATE, Ko::PGIS_VISIBLE).state & Ko::PGIS_VISIBLE) != 0;
}

void SetVisible(HWND grid, Ko::PropertyGridRow row, bool visible)
{
    Ko::PGITEM item = Record(Ko::PGIF_STATE);
    item.state = visible ? Ko::PGIS_VISIBLE : 0;
    // The state mask names the visible bit alone, so a state of 0 means hidden and says nothing
    // about the row's other states.
    item.stateMask = Ko::PGIS_VISIBLE;
    Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetData(HWND grid, Ko::PropertyGridRow row, LPARAM data)
{
    Ko::PGITEM item = Record(Ko::PGIF_DATA);
    item.data = data;
    Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetRowText(HWND grid, Ko::PropertyGridRow row, const std::string& text)
{
    Ko::String shown(text);
    Ko::PGITEM item = Record(Ko::PGIF_TEXT);
    item.text = shown.Get();
    Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

Ko::PropertyGridRow InsertTextRow(HWND grid, const std::string& text)
{
    Ko::String shown(text);
    Ko::PGITEM item = Record(Ko::PGIF_TYPE | Ko::PGIF_EDITOR | Ko::PGIF_TEXT);
    item.type = Ko::VariantTypeString;
    item.editor = Ko::PGE_NONE;
    item.text = shown.Get();
    return Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item));
}

Ko::PropertyGridRow InsertPropertyRow(HWND grid, Ko::IProperty* property)
{
    Ko::PGITEM item = Record(Ko::PGIF_PROPERTY);
    item.property = property;
    return Send(grid, Ko::PGM_INSERTROW, 0, reinterpret_cast<LPARAM>(&item));
}

bool SetCell(HWND grid, Ko::PropertyGridRow row, int column, const Ko::Variant& value, bool unconverted)
{
    if (row == 0)
        return false;
    Ko::PGCELL cell{};
    cell.version = 1;
    // The value travels in the same field either way; only the mask tells the grid whether to take
    // it as unconverted.
    cell.mask = unconverted ? Ko::PGCF_UNCONVERTED : Ko::PGCF_VALUE;
    cell.column = column;
    cell.value = value;
    return Send(grid, Ko::PGM_SETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 0;
}

Ko::Variant GetCell(HWND grid, Ko::PropertyGridRow row, int column)
{
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = Ko::PGCF_VALUE;
    cell.column = column;
    // For row 0 the cell is never filled, so the caller gets a default Variant.
    if (row != 0)
        Send(grid, Ko::PGM_GETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
    return cell.value;
}

Ko::PropertyGridRow FindByName(HWND grid, const std::string& name)
{
    Ko::String text(name);
    Ko::PGFIND find{};
    find.version = 1;
    find.flags = Ko::PGFF_NAME;
    find.name = text.Get();
    const LRESULT found = Send(grid, Ko::PGM_FINDCHILD, 0, reinterpret_cast<LPARAM>(&find));
    // The grid answers -1 when nothing matches, while callers test rows against 0. A null grid
    // ends up as 0 too, through Send.
    return found == -1 ? 0 : found;
}

}  // namespace Vu::Dialogs::Grid
