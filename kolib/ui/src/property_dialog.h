// The property dialog's maker for the dialog factory's table
// (Ko/PropertyDialog.h is its interface).
#pragma once

namespace Vu::Dialogs {

// A new property dialog: its Ko::Dialogs::IPropertyDialog with one
// reference, or null without memory.
void* MakePropertyDialog();

}  // namespace Vu::Dialogs
