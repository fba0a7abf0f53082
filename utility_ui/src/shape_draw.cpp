// Drawing of vector shapes on a device context.
#include "platform/ui/dc.h"
#include "utility/vector_shapes.h"

void COSPVectorObjectEntry::Draw(CDC* dc, double scale, double xOffset, double yOffset)
{
    if (dc == nullptr)
        return;
    // No buffer (out of memory) skips the shape.
    const POINT* points = FillDrawingBuffer(scale, xOffset, yOffset);
    if (points != nullptr && m_bufferedPoints > 0)
        dc->Polygon(points, m_bufferedPoints);
}

void COSPVectorObjectEntry::Redraw(CDC* dc) const
{
    if (dc != nullptr && m_drawingBuffer && m_bufferedPoints > 0)
        dc->Polygon(m_drawingBuffer.get(), m_bufferedPoints);
}

void COSPVectorObjectList::Draw(CDC* dc, double scale, double xOffset, double yOffset)
{
    for (auto& entry : m_entries)
        entry->Draw(dc, scale, xOffset, yOffset);
}

void COSPVectorObjectList::DrawCentered(CDC* dc, const RECT& rect, BOOL redraw)
{
    if (redraw) {
        for (const auto& entry : m_entries)
            entry->Redraw(dc);
        return;
    }
    const OSPShapeTransform transform = GetCenteredTransform(rect);
    Draw(dc, transform.scale, transform.xOffset, transform.yOffset);
}

void COSPVectorObjectList::DrawFitted(CDC* dc, const RECT& rect, BOOL redraw)
{
    if (redraw) {
        for (const auto& entry : m_entries)
            entry->Redraw(dc);
        return;
    }
    const OSPShapeTransform transform = GetFittedTransform(rect);
    Draw(dc, transform.scale, transform.xOffset, transform.yOffset);
}
