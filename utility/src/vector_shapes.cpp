#include "utility/vector_shapes.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "utility/memory_file.h"
#include "utility/plane_geometry.h"

namespace {

constexpr unsigned int kPointBytes = 16;
constexpr unsigned int kCountBytes = 4;

void Widen(OSPShapeBounds& bounds, const OSPShapeBounds& more)
{
    bounds.minX = std::min(bounds.minX, more.minX);
    bounds.maxX = std::max(bounds.maxX, more.maxX);
    bounds.minY = std::min(bounds.minY, more.minY);
    bounds.maxY = std::max(bounds.maxY, more.maxY);
}

}  // namespace

OSPShapeBounds COSPVectorObjectEntry::GetBounds() const
{
    OSPShapeBounds bounds;
    if (m_points.empty())
        return bounds;
    bounds.minX = bounds.maxX = m_points[0].x;
    bounds.minY = bounds.maxY = m_points[0].y;
    for (const COSPRealPoint& p : m_points)
        Widen(bounds, {p.x, p.x, p.y, p.y});
    return bounds;
}

void COSPVectorObjectEntry::Offset(double dx, double dy)
{
    for (COSPRealPoint& p : m_points)
        p.x += dx, p.y += dy;
}

void COSPVectorObjectEntry::Scale(double sx, double sy)
{
    for (COSPRealPoint& p : m_points)
        p.x *= sx, p.y *= sy;
}

void COSPVectorObjectEntry::NegateX()
{
    for (COSPRealPoint& p : m_points)
        p.x = -p.x;
}

void COSPVectorObjectEntry::NegateY()
{
    for (COSPRealPoint& p : m_points)
        p.y = -p.y;
}

void COSPVectorObjectEntry::Rotate(double angle)
{
    for (COSPRealPoint& p : m_points)
        OSPRotateVector(angle, p);
}

void COSPVectorObjectEntry::CopyPoints(const COSPVectorObjectEntry& other)
{
    if (&other != this)
        m_points = other.m_points;
}

const POINT* COSPVectorObjectEntry::FillDrawingBuffer(double scale, double xOffset, double yOffset)
{
    const int count = static_cast<int>(m_points.size());
    if (count > m_bufferCapacity) {
        POINT* grown = new (std::nothrow) POINT[static_cast<size_t>(count)];
        if (grown == nullptr)
            return nullptr;
        m_drawingBuffer.reset(grown);
        m_bufferCapacity = count;
    }
    for (int i = 0; i < count; ++i) {
        const COSPRealPoint& p = m_points[static_cast<size_t>(i)];
        m_drawingBuffer[static_cast<size_t>(i)] = {static_cast<LONG>(std::trunc(p.x * scale + xOffset)),
                                                   static_cast<LONG>(std::trunc(p.y * scale + yOffset))};
    }
    m_bufferedPoints = count;
    return m_drawingBuffer.get();
}

COSPVectorObjectEntry* COSPVectorObjectList::AddEntry()
{
    auto* entry = new (std::nothrow) COSPVectorObjectEntry;
    if (entry == nullptr)
        return nullptr;
    m_entries.emplace_back(entry);
    return entry;
}

void COSPVectorObjectList::Copy(const COSPVectorObjectList& other)
{
    if (&other == this)
        return;
    RemoveAll();
    for (const auto& shape : other.m_entries) {
        COSPVectorObjectEntry* copy = AddEntry();
        if (copy != nullptr)
            copy->CopyPoints(*shape);
    }
}

COSPVectorObjectEntry* COSPVectorObjectList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

BOOL COSPVectorObjectList::IsEmpty() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const auto& e) { return e->IsEmpty(); });
}

OSPShapeBounds COSPVectorObjectList::GetBounds() const
{
    OSPShapeBounds bounds;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i == 0)
            bounds = m_entries[i]->GetBounds();
        else
            Widen(bounds, m_entries[i]->GetBounds());
    }
    return bounds;
}

CSize COSPVectorObjectList::GetSize() const
{
    const OSPShapeBounds bounds = GetBounds();
    return CSize(static_cast<int>(bounds.Width()), static_cast<int>(bounds.Height()));
}

void COSPVectorObjectList::Offset(double dx, double dy)
{
    for (auto& e : m_entries)
        e->Offset(dx, dy);
}

void COSPVectorObjectList::Scale(double sx, double sy)
{
    for (auto& e : m_entries)
        e->Scale(sx, sy);
}

void COSPVectorObjectList::NegateX()
{
    for (auto& e : m_entries)
        e->NegateX();
}

void COSPVectorObjectList::NegateY()
{
    for (auto& e : m_entries)
        e->NegateY();
}

void COSPVectorObjectList::Rotate(double angle)
{
    for (auto& e : m_entries)
        e->Rotate(angle);
}

void COSPVectorObjectList::Center()
{
    const OSPShapeBounds b = GetBounds();
    Offset(-(b.minX + b.maxX) / 2, -(b.minY + b.maxY) / 2);
}

void COSPVectorObjectList::Normalize()
{
    Center();
    const OSPShapeBounds b = GetBounds();
    const double sx = b.Width() == 0 ? 1.0 : 2.0 / b.Width();
    const double sy = b.Height() == 0 ? 1.0 : 2.0 / b.Height();
    const double s = std::min(sx, sy);
    Scale(s, s);
}

void COSPVectorObjectList::FitToSize(double width, double height)
{
    Normalize();
    const OSPShapeBounds b = GetBounds();
    if (b.Width() != 0 && b.Height() != 0)
        Scale(width / b.Width(), height / b.Height());
}

OSPShapeTransform COSPVectorObjectList::GetCenteredTransform(const RECT& rect) const
{
    const OSPShapeBounds b = GetBounds();
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    const double sx = b.Width() == 0 ? height : width / b.Width();
    const double sy = b.Height() == 0 ? width : height / b.Height();
    const LONG halfWidth = (rect.right - rect.left) / 2, halfHeight = (rect.bottom - rect.top) / 2;
    return {std::min(sx, sy), static_cast<double>(rect.left + halfWidth), static_cast<double>(rect.top + halfHeight)};
}

OSPShapeTransform COSPVectorObjectList::GetFittedTransform(const RECT& rect) const
{
    const OSPShapeBounds b = GetBounds();
    const double width = rect.right - rect.left, height = rect.bottom - rect.top;
    const double sx = b.Width() == 0 ? 1.0 : width / b.Width();
    const double sy = b.Height() == 0 ? 1.0 : height / b.Height();
    const double s = std::min(sx, sy);
    return {s, (width - b.Width() * s) / 2 + rect.left - b.minX * s,
            (height - b.Height() * s) / 2 + rect.top - b.minY * s};
}

BYTE* COSPVectorObjectList::Save(unsigned int& size) const
{
    size = 0;
    COSPMemoryFile file;
    bool written = file.Write(static_cast<unsigned int>(kOSPVectorListMagic)) &&
                   file.Write(static_cast<unsigned int>(m_entries.size()));
    for (size_t i = 0; written && i < m_entries.size(); ++i) {
        const std::vector<COSPRealPoint>& points = m_entries[i]->GetPoints();
        written = file.Write(static_cast<unsigned int>(points.size()));
        for (size_t j = 0; written && j < points.size(); ++j)
            written = file.Write(points[j].x) && file.Write(points[j].y);
    }
    if (!written)
        return nullptr;
    return file.CopyData(size);
}

COSPVectorObjectList* COSPVectorObjectList::Load(const BYTE* bytes, unsigned int size, unsigned int* bytesUsed)
{
    if (bytes == nullptr || size <= 7)
        return nullptr;
    COSPMemoryFile file;
    file.Attach(const_cast<BYTE*>(bytes), size, FALSE);  // read only, never written
    unsigned int magic = 0, shapeCount = 0;
    if (!file.Read(magic) || magic != kOSPVectorListMagic || !file.Read(shapeCount))
        return nullptr;
    // Counts come from the file: each must fit in the bytes that are left
    // before anything is allocated for it.
    if (shapeCount > file.GetRemaining() / kCountBytes)
        return nullptr;
    std::unique_ptr<COSPVectorObjectList> list(new (std::nothrow) COSPVectorObjectList);
    if (!list)
        return nullptr;
    for (unsigned int i = 0; i < shapeCount; ++i) {
        unsigned int pointCount = 0;
        if (!file.Read(pointCount) || pointCount > file.GetRemaining() / kPointBytes)
            return nullptr;
        auto shape = std::make_unique<COSPVectorObjectEntry>();
        for (unsigned int j = 0; j < pointCount; ++j) {
            double x = 0, y = 0;
            if (!file.Read(x) || !file.Read(y) || !std::isfinite(x) || !std::isfinite(y))
                return nullptr;
            shape->AddPoint(x, y);
        }
        list->m_entries.push_back(std::move(shape));
    }
    if (bytesUsed != nullptr)
        *bytesUsed = static_cast<unsigned int>(file.GetPosition());
    return list.release();
}
