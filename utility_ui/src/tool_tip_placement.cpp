#include "utility_ui/tool_tip_placement.h"

CRect OSPChooseToolTipRect(const CRect& anchor, const CRect& monitor, int width, int height, bool aboveFirst,
                           int x, int y)
{
    const CRect below(x, anchor.bottom + 2, x + width, anchor.bottom + 2 + height);
    const CRect above(x, anchor.top - 2 - height, x + width, anchor.top - 2);
    const CRect right(anchor.right + 2, y, anchor.right + 2 + width, y + height);
    const CRect left(anchor.left - 2 - width, y, anchor.left - 2, y + height);
    if (!aboveFirst && below.bottom <= monitor.bottom)
        return below;
    if (above.top >= monitor.top)
        return above;
    if (below.bottom <= monitor.bottom)
        return below;
    if (right.right <= monitor.right)
        return right;
    if (left.left >= monitor.left)
        return left;
    return above;
}
