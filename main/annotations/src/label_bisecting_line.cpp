/*
 * Draws two straight lines that cross at a common vertex, each running from one end point to its
 * counterpart from Mirrored. Storage, points and defaults handling come from CLabelAngleShape;
 * this class adds its own defaults, signature and line geometry.
 */
#include "annotations/label_bisecting_line.h"

#include "annotations/label_properties.h"
#include "platform/ui/dc.h"

LabelCommonRecord& CLabelBisectingLine::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindBisectingLine);
    return defaults;
}

LabelAngleRecord& CLabelBisectingLine::DefaultType()
{
    static LabelAngleRecord defaults = MakeBuiltInAngleDefaults();
    return defaults;
}

BOOL CLabelBisectingLine::LoadClassDefaults(int fd)
{
    // Reading goes through the inherited member function, so a temporary object is made just to
    // call it.
    CLabelBisectingLine holder;
    return holder.LoadDefaults(fd);
}

BOOL CLabelBisectingLine::SaveClassDefaults(int fd)
{
    CLabelBisectingLine holder;
    return holder.SaveDefaults(fd);
}

CLabelBisectingLine::CLabelBisectingLine()
    : CLabelAngleShape(kLabelKindBisectingLine, kLabelBisectingLineSignature, DefaultCommon(), DefaultType())
{
}

CLabelObject* CLabelBisectingLine::Clone() const
{
    auto* copy = new (std::nothrow) CLabelBisectingLine;
    // The constructor has filled the copy from the defaults; CopyAngleFrom then replaces them with
    // this object's values.
    if (copy != nullptr)
        copy->CopyAngleFrom(*this);
    return copy;
}

BOOL CLabelBisectingLine::SaveDefaults(int fd)
{
    // The built-in angle defaults are made without naming a kind, so the signature is set before
    // the base class writes the record.
    DefaultType().signature = kLabelBisectingLineSignature;
    return CLabelAngleShape::SaveDefaults(fd);
}

BOOL CLabelBisectingLine::ShowProperties(const COIPImage* image)
{
    return RunBisectingLineProperties(*this, image);
}

// Reports the whole line, not just the arm from the vertex. Both pointers are written unchecked
// and must be valid.
int CLabelBisectingLine::GetFirstLine(POINT* a, POINT* b) const
{
    *a = End1();
    *b = Mirrored(Vertex(), End1());
    return 1;
}

int CLabelBisectingLine::GetSecondLine(POINT* a, POINT* b) const
{
    *a = End2();
    *b = Mirrored(Vertex(), End2());
    return 1;
}

void CLabelBisectingLine::DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom)
{
    // Works from the points passed in, not the object's own, and mirrors in image coordinates
    // before converting to device ones.
    const CPoint e1 = Device(end1, zoom, dx, dy);
    const CPoint b1 = Device(Mirrored(vertex, end1), zoom, dx, dy);
    const CPoint e2 = Device(end2, zoom, dx, dy);
    const CPoint b2 = Device(Mirrored(vertex, end2), zoom, dx, dy);
    dc->MoveTo(b1.x, b1.y);
    dc->LineTo(e1.x, e1.y);
    dc->MoveTo(b2.x, b2.y);
    dc->LineTo(e2.x, e2.y);
}
