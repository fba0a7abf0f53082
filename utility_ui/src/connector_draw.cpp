#include "utility_ui/connector_draw.h"

#include "platform/ui/dc.h"
#include "utility/connectors.h"

void OSPDrawPointToRectConnector(CDC* dc, const POINT& point, const RECT& rect, int width, COLORREF color,
                                 BOOL away)
{
    if (dc == nullptr)
        return;
    LOGBRUSH brush{BS_SOLID, color, 0};
    CPen pen;
    if (!pen.CreatePen(PS_GEOMETRIC | PS_SOLID, width, &brush))
        return;
    POINT centre{};
    POINT end1{};
    POINT end2{};
    if (!OSPConnectorPoints(point, rect, centre, &end1, &end2, away, width, 0))
        return;
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(point);
    dc->LineTo(centre);
    dc->MoveTo(end1);
    dc->LineTo(end2);
    dc->SelectObject(previous);
}

void OSPDrawRectToRectConnector(CDC* dc, const RECT& source, const RECT& target, int width, COLORREF color,
                                BOOL away)
{
    OSPDrawPointToRectConnector(dc, OSPConnectorAnchor(source, target), target, width, color, away);
}
