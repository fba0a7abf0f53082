// The window forms of the tile layout.
#include "platform/ui/wnd.h"
#include "utility/tile_layout.h"

namespace {

bool ClientRect(CWnd* window, CRect& client)
{
    if (window == nullptr || !::IsWindow(window->GetSafeHwnd()))
        return false;
    window->GetClientRect(&client);
    return true;
}

}  // namespace

void COSPGridLayout::SetCellWidthForWindow(CWnd* window, int count)
{
    CRect client;
    if (ClientRect(window, client))
        SetCellWidthForColumns(client, count);
    else
        SetCellWidth(0);
}

void COSPGridLayout::LayoutInWindow(CWnd* window, int count)
{
    CRect client;
    if (ClientRect(window, client))
        Layout(client, count);
    else
        Clear();
}
