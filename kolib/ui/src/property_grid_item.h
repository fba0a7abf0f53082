// Vu::PropertyGridItem: one row of a property grid ("KoPropUIWnd") as the
// dialogs read it, each field asked of the grid with PGM_GETITEM.
#pragma once

#include "Ko/ClientString.h"
#include "Ko/Property.h"
#include "Ko/PropertyGrid.h"

namespace Vu {

class PropertyGridItem {
public:
    PropertyGridItem(HWND grid = nullptr, Ko::PropertyGridRow row = 0) noexcept : grid(grid), row(row) {}

    // The row's property name; the null string when the grid does not answer.
    Ko::String GetName() const noexcept;
    // The caller's data of the row; 0 when the grid does not answer.
    LPARAM GetData() const noexcept;
    // The PGIS_ state bits; 0 when the grid does not answer.
    uint32_t GetState() const noexcept;
    // The parent row (row 0 at the top level or when the grid does not answer).
    PropertyGridItem GetParent() const noexcept;
    // The row's property, empty when it has none.
    Ko::Property GetProperty() const noexcept;

    HWND grid;
    Ko::PropertyGridRow row;

private:
    // PGM_GETITEM with version 1 and the one mask; false when unanswered.
    bool Read(uint32_t mask, Ko::PGITEM& item) const noexcept;
};

}  // namespace Vu
