// Showing the recently-used list in a menu.
#include "platform/ui/menu.h"
#include "utility_ui/menu_helpers.h"
#include "utility/mru_list.h"
#include "utility/translator.h"

void COSPMRUTracker::BuildMenu(CMenu* menu, BOOL clearFirst, int mostItems) const
{
    BuildMenuFormatted(menu, nullptr, 0, clearFirst, mostItems);
}

void COSPMRUTracker::BuildMenuFormatted(CMenu* menu, OSPMRUMenuFormatter formatter, DWORD_PTR user,
                                        BOOL clearFirst, int mostItems) const
{
    if (menu == nullptr)
        return;
    if (clearFirst)
        OSPRemoveAllMenuItems(menu->GetSafeHmenu());
    const int count = GetMenuItemCount(mostItems);
    if (count == 0)
        return;
    if (GetCount() == 0) {
        menu->AppendMenu(MF_STRING, m_firstCommandId, OSPTranslate("<No MRU Available>"));
        return;
    }
    for (int i = 0; i < count; ++i) {
        const CString text = formatter != nullptr ? formatter(GetAt(i), user) : GetAt(i);
        menu->AppendMenu(MF_STRING, m_firstCommandId + static_cast<UINT>(i), text);
    }
}
