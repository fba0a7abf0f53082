#include "property_grid_item.h"

#include "window_calls.h"

namespace Vu {

bool PropertyGridItem::Read(uint32_t mask, Ko::PGITEM& item) const noexcept
{
    item = Ko::PGITEM{};
    item.version = 1;
    item.mask = mask;
    item.stateMask = ~0u;  // every state bit is asked for
    return grid && Window::Send(grid, Ko::PGM_GETITEM, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)) != 0;
}

Ko::String PropertyGridItem::GetName() const noexcept
{
    Ko::PGITEM item;
    if (!Read(Ko::PGIF_NAME, item))
        return {};
    // The grid handed out a reference of its own; the holder takes it over.
    return Ko::String::Attach(item.name);
}

LPARAM PropertyGridItem::GetData() const noexcept
{
    Ko::PGITEM item;
    return Read(Ko::PGIF_DATA, item) ? item.data : 0;
}

uint32_t PropertyGridItem::GetState() const noexcept
{
    Ko::PGITEM item;
    return Read(Ko::PGIF_STATE, item) ? item.state : 0;
}

PropertyGridItem PropertyGridItem::GetParent() const noexcept
{
    Ko::PGITEM item;
    return PropertyGridItem(grid, Read(Ko::PGIF_PARENT, item) ? item.parent : 0);
}

Ko::Property PropertyGridItem::GetProperty() const noexcept
{
    Ko::PGITEM item;
    Ko::Property property;
    if (Read(Ko::PGIF_PROPERTY, item) && item.property)
        *property.ReleaseAndGetAddressOf() = item.property;  // the grid's reference
    return property;
}

}  // namespace Vu
