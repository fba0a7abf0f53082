// Menu helpers of the library.
#pragma once

#include "platform/ui/menu.h"

// Deletes the item at position 0 until the menu is empty; a null or dead
// handle does nothing.
void OSPRemoveAllMenuItems(HMENU menu);
