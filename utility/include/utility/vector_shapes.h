// Vector shapes: polygons in real coordinates that can be normalised, fitted,
// rotated, mirrored, drawn and stored. The tooth-chart and implant outlines
// and the annotation labels use them.
//
// Stored shape list, little-endian, no padding:
//   u32 magic 0x09182345, u32 shape count,
//   per shape: u32 point count, then that many (x, y) IEEE doubles.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "utility/real_geometry.h"

class CDC;

constexpr DWORD kOSPVectorListMagic = 0x09182345;

// Minimum and maximum x, then minimum and maximum y; all 0 when there are no points.
struct OSPShapeBounds {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    double Width() const { return maxX - minX; }
    double Height() const { return maxY - minY; }
};

// Scale and offsets of a Draw.
struct OSPShapeTransform {
    double scale = 1, xOffset = 0, yOffset = 0;
};

class COSPVectorObjectEntry {
public:
    void AddPoint(const POINT& point) { m_points.emplace_back(point); }
    void AddPoint(double x, double y) { m_points.emplace_back(x, y); }
    BOOL IsEmpty() const { return m_points.empty(); }
    OSPShapeBounds GetBounds() const;
    void Offset(double dx, double dy);
    void Scale(double s) { Scale(s, s); }
    void Scale(double sx, double sy);
    void NegateX();
    void NegateY();
    // OSPRotateVector on every point.
    void Rotate(double angle);
    void CopyPoints(const COSPVectorObjectEntry& other);
    const std::vector<COSPRealPoint>& GetPoints() const { return m_points; }

    // Converts every point (x * scale + x offset, truncated toward zero) into
    // the drawing buffer, grown but never shrunk; null when it cannot grow.
    const POINT* FillDrawingBuffer(double scale, double xOffset, double yOffset);
    int GetBufferCapacity() const { return m_bufferCapacity; }
    int GetBufferedPointCount() const { return m_bufferedPoints; }
    const POINT* GetDrawingBuffer() const { return m_drawingBuffer.get(); }

    // Drawing (in the utility UI library): one closed polygon, filled, with
    // the device context's pen and brush; Redraw repeats the last Draw's points.
    void Draw(CDC* dc, double scale, double xOffset, double yOffset);
    void Redraw(CDC* dc) const;

private:
    std::vector<COSPRealPoint> m_points;
    std::unique_ptr<POINT[]> m_drawingBuffer;
    int m_bufferCapacity = 0;
    int m_bufferedPoints = 0;
};

class COSPVectorObjectList {
public:
    COSPVectorObjectList() = default;
    COSPVectorObjectList(const COSPVectorObjectList&) = delete;
    COSPVectorObjectList& operator=(const COSPVectorObjectList&) = delete;

    // A new empty shape at the end; null when it cannot be allocated.
    COSPVectorObjectEntry* AddEntry();
    void RemoveAll() { m_entries.clear(); }
    void Copy(const COSPVectorObjectList& other);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    COSPVectorObjectEntry* GetAt(int index) const;
    // Every shape is empty (also for no shapes).
    BOOL IsEmpty() const;
    // The first shape's bounds widened by each further shape's.
    OSPShapeBounds GetBounds() const;
    CSize GetSize() const;
    void Offset(double dx, double dy);
    void Scale(double sx, double sy);
    void NegateX();
    void NegateY();
    void Rotate(double angle);
    void Center();
    // Centred and scaled so the larger extent is 2 (within -1..1).
    void Normalize();
    void FitToSize(double width, double height);

    // Transforms of DrawCentered (for shapes centred on the origin) and
    // DrawFitted (the bounds centred in the rectangle).
    OSPShapeTransform GetCenteredTransform(const RECT& rect) const;
    OSPShapeTransform GetFittedTransform(const RECT& rect) const;

    // Drawing (in the utility UI library). With redraw set, the centred and
    // fitted forms repeat every shape's last drawing.
    void Draw(CDC* dc, double scale, double xOffset, double yOffset);
    void DrawCentered(CDC* dc, const RECT& rect, BOOL redraw);
    void DrawFitted(CDC* dc, const RECT& rect, BOOL redraw);

    // The stored form in a new[] array the caller frees; null when a write fails.
    BYTE* Save(unsigned int& size) const;
    // A new list from the stored form, or null for missing bytes, fewer than
    // 8 bytes, a wrong magic, a short read, a count larger than the bytes
    // left could hold, or a coordinate that is NaN or infinite. bytesUsed
    // receives the number of bytes read.
    static COSPVectorObjectList* Load(const BYTE* bytes, unsigned int size, unsigned int* bytesUsed = nullptr);

private:
    std::vector<std::unique_ptr<COSPVectorObjectEntry>> m_entries;
};
