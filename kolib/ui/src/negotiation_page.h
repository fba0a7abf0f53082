// The "Extended Negotiation" page of the abstract syntax editor over its
// property grid: the option set attached, each group row with a check box
// that says whether the group belongs in the entry, and the checked groups
// written back into the entry when the page is left.
#pragma once

#include "Ko/PropertyGrid.h"
#include "Ko/PropertySet.h"

namespace Vu::Dialogs {

// Attaches the options to the grid and checks every group of which the
// entry holds at least one option with a value.
void ShowOptionsPage(HWND grid, const Ko::PropertySet& options, const Ko::PropertySet& entry);
// For PGN_CHANGED on an option row: checks the group row above it.
void MarkOptionGroup(HWND grid, Ko::PropertyGridRow row);
// Each group row's group removed from the entry, and the checked ones
// stored again whole.
void StoreOptionsPage(HWND grid, const Ko::PropertySet& entry);

}  // namespace Vu::Dialogs
