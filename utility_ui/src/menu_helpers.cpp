#include "utility_ui/menu_helpers.h"

void OSPRemoveAllMenuItems(HMENU menu)
{
    CMenu* view = CMenu::FromHandle(menu);
    if (!view)
        return;
    while (view->GetMenuItemCount() > 0)
        if (!view->DeleteMenu(0, MF_BYPOSITION))
            break;
}
