// Drawing connectors from a text box to the side of an image tile.
#pragma once

#include "platform/afx.h"

class CDC;

// A solid pen of the width and colour draws the line from the point to the
// middle of the bar along the rectangle's facing side, then the bar itself
// (outside the rectangle with away set). Nothing for a point inside the
// rectangle. The previous pen is put back.
void OSPDrawPointToRectConnector(CDC* dc, const POINT& point, const RECT& rect, int width, COLORREF color,
                                 BOOL away);
// The same from OSPConnectorAnchor(source, target) to the target.
void OSPDrawRectToRectConnector(CDC* dc, const RECT& source, const RECT& target, int width, COLORREF color,
                                BOOL away);
