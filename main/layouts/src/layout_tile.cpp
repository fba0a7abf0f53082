/*
 * Holds a tile's rectangle and flags and does the geometry of moving, resizing and copying it.
 */
#include "layouts/layout_tile.h"

#include "utility/rect_trackers.h"

COLPLayoutTile::COLPLayoutTile(uint64_t id) : ID(id) {}

void COLPLayoutTile::CopyFrom(const COLPLayoutTile& source)
{
    *this = source;
    Selected = FALSE;
    IsExtraCopy = FALSE;
}

BOOL COLPLayoutTile::IsInsideRect(int left, int top, int right, int bottom) const
{
    // The tile is inside when clipping leaves it unchanged, so shared edges count as inside. An
    // empty Rect never does, as IntersectRect fails.
    CRect common;
    const CRect other(left, top, right, bottom);
    if (!common.IntersectRect(&Rect, &other))
        return FALSE;
    return common == Rect;
}

void COLPLayoutTile::Offset(int dx, int dy) { Rect.OffsetRect(dx, dy); }

void COLPLayoutTile::ResizeByHandle(int dx, int dy, int handle)
{
    Rect = OSPResizeRectByHandle(Rect, handle, dx, dy, 1, 1);
}

void COLPLayoutTile::CenterAt(int x, int y)
{
    Offset(x - (Rect.left + Rect.right) / 2, y - (Rect.top + Rect.bottom) / 2);
}
