/*
 * Moves option groups between an entry and the rows of a property grid, by window messages alone.
 * ShowOptionsPage attaches the option set, gives the top-level rows check boxes and checks the
 * groups into which FillGroup could put a stored value. MarkOptionGroup checks a group when an
 * option below it changes. StoreOptionsPage reads the check marks and hands each group's property
 * to StoreOptionGroup. Row 0 stands for no row, and as a parent for the top level of the grid.
 */
#include "negotiation_page.h"

#include <string>

#include "Ko/Error.h"
#include "negotiation_options.h"
#include "window_calls.h"

namespace Vu::Dialogs {
namespace {

// The item starts zeroed, so a field the grid does not fill reads as null or 0. A caller that asks
// for the name or the property owns what comes back, and frees or releases it as StoreOptionsPage
// does.
Ko::PGITEM ReadItem(HWND grid, Ko::PropertyGridRow row, uint32_t mask, uint32_t stateMask = 0)
{
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = mask;
    item.stateMask = stateMask;
    Vu::Window::Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return item;
}

void SetState(HWND grid, Ko::PropertyGridRow row, uint32_t state, uint32_t mask)
{
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_STATE;
    item.state = state;
    item.stateMask = mask;
    Vu::Window::Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void SetCheckBoxStyle(HWND grid, Ko::PropertyGridRow row)
{
    Ko::PGITEM item{};
    item.version = 1;
    item.mask = Ko::PGIF_STYLE;
    item.style = Ko::PGRS_CHECKBOX;
    Vu::Window::Send(grid, Ko::PGM_SETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Row 0 is refused, so the result of a failed FindByName can be passed straight in.
bool PutCell(HWND grid, Ko::PropertyGridRow row, const Ko::Variant& value)
{
    if (row == 0)
        return false;
    Ko::PGCELL cell{};
    cell.version = 1;
    cell.mask = Ko::PGCF_VALUE;
    cell.column = 1;
    cell.value = value;
    return Vu::Window::Send(grid, Ko::PGM_SETCELL, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell)) != 0;
}

Ko::PropertyGridRow FindByName(HWND grid, Ko::PropertyGridRow parent, const std::string& name)
{
    // `text` has to outlive the message, since the find structure points into it.
    Ko::String text(name.c_str());
    Ko::PGFIND find{};
    find.version = 1;
    find.flags = Ko::PGFF_NAME;
    find.name = text.Get();
    const LRESULT found = Vu::Window::Send(grid, Ko::PGM_FINDCHILD, static_cast<WPARAM>(parent), reinterpret_cast<LPARAM>(&find));
    // The grid reports a miss as -1; it becomes 0, which the other helpers treat as no row.
    return found == -1 ? 0 : found;
}

std::string TakeName(KoString* name)
{
    std::string text = name && name->data ? std::string(name->data, name->length) : std::string();
    Ko_FreeString(name);
    return text;
}

// The stored group's options that have a value, put into the rows under
// `group`; true when at least one was.
bool FillGroup(HWND grid, Ko::PropertyGridRow group, const Ko::PropertySet& entry, const char* name)
{
    if (group == 0 || !entry.Get())
        return false;
    Ko::Variant value;
    Ko::PropertySet stored(nullptr);
    if (!entry.TryGetValue(name, value) || !value.TryGetPropertySet(stored) || !stored.Get())
        return false;
    bool put = false;
    for (UINT i = 0; i < stored.GetCount(); ++i) {
        const Ko::Property option = stored.GetAt(i);
        if (!option.Get() || !option.HasValue())
            continue;
        // The |= goes on calling PutCell after the first success; a short-circuiting || would
        // leave the later options unfilled.
        put |= PutCell(grid, FindByName(grid, group, option.GetName()), option.GetValue());
    }
    return put;
}

}  // namespace

void ShowOptionsPage(HWND grid, const Ko::PropertySet& options, const Ko::PropertySet& entry)
{
    if (!grid || !options.Get()) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    Vu::Window::Send(grid, Ko::PGM_SETPROPERTYSET, 0, reinterpret_cast<LPARAM>(static_cast<IUnknown*>(options.Get())));
    const LRESULT count = Vu::Window::Send(grid, Ko::PGM_GETCHILDCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        SetCheckBoxStyle(grid, Vu::Window::Send(grid, Ko::PGM_GETCHILD, 0, i));
    // "RoleSelect" comes first in the option set, and the grid keeps its order.
    const Ko::PropertyGridRow roles = count > 0 ? Vu::Window::Send(grid, Ko::PGM_GETCHILD, 0, 0) : 0;
    if (FillGroup(grid, roles, entry, "RoleSelect"))
        SetState(grid, roles, Ko::PGIS_CHECKED, Ko::PGIS_CHECKED);
    // When the option set has no such group the lookup gives 0, FillGroup returns false and
    // nothing is checked.
    const Ko::PropertyGridRow negotiation = FindByName(grid, 0, "ExtNeg");
    if (FillGroup(grid, negotiation, entry, "ExtNeg"))
        SetState(grid, negotiation, Ko::PGIS_CHECKED, Ko::PGIS_CHECKED);
}

void MarkOptionGroup(HWND grid, Ko::PropertyGridRow row)
{
    if (!grid || row == 0)
        return;
    const Ko::PGITEM item = ReadItem(grid, row, Ko::PGIF_PARENT);
    // A row without a parent is itself a group row and is left alone.
    if (item.parent != 0)
        SetState(grid, item.parent, Ko::PGIS_CHECKED, Ko::PGIS_CHECKED);
}

void StoreOptionsPage(HWND grid, const Ko::PropertySet& entry)
{
    if (!grid || !entry.Get()) {
        Ko_SetError(E_POINTER, nullptr);
        return;
    }
    // Only groups that have a row are touched: an ExtNeg group in an entry whose kind offers none
    // stays as it was.
    const LRESULT count = Vu::Window::Send(grid, Ko::PGM_GETCHILDCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const Ko::PropertyGridRow row = Vu::Window::Send(grid, Ko::PGM_GETCHILD, 0, i);
        const Ko::PGITEM item = ReadItem(grid, row, Ko::PGIF_NAME | Ko::PGIF_STATE | Ko::PGIF_PROPERTY, Ko::PGIS_CHECKED);
        const std::string name = TakeName(item.name);
        Ko::Property property(item.property);
        // The wrapper keeps a reference of its own, so the one that came with the item is given
        // back here.
        if (item.property)
            item.property->Release();
        if (!property.Get()) {
            entry.Remove(name.c_str());
            continue;
        }
        StoreOptionGroup(entry, property, (item.state & Ko::PGIS_CHECKED) != 0);
    }
}

}  // namespace Vu::Dialogs
