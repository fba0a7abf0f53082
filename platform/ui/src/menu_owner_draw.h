// Owner-drawn popup menu items (MF_OWNERDRAW): the menu's owner measures
// each item (WM_MEASUREITEM) and paints it (WM_DRAWITEM), both with
// CtlType ODT_MENU, the item's command id and its item data.
#pragma once

#include "platform/ui/wnd.h"

class QMenu;

namespace qm::platform::ui::detail {

void AddOwnerDrawnItem(QMenu* menu, CWnd* owner, UINT id, UINT flags, ULONG_PTR data);

}  // namespace qm::platform::ui::detail
