#include "annotations/label_angle.h"

#include "annotations/label_properties.h"
#include "platform/ui/dc.h"

LabelCommonRecord& CLabelAngle::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindAngle);
    return defaults;
}

LabelAngleRecord& CLabelAngle::DefaultType()
{
    static LabelAngleRecord defaults = MakeBuiltInAngleDefaults();
    return defaults;
}

BOOL CLabelAngle::LoadClassDefaults(int fd)
{
    CLabelAngle holder;
    return holder.LoadDefaults(fd);
}

BOOL CLabelAngle::SaveClassDefaults(int fd)
{
    CLabelAngle holder;
    return holder.SaveDefaults(fd);
}

CLabelAngle::CLabelAngle() : CLabelAngleShape(kLabelKindAngle, kLabelAngleSignature, DefaultCommon(), DefaultType())
{
}

CLabelObject* CLabelAngle::Clone() const
{
    auto* copy = new (std::nothrow) CLabelAngle;
    if (copy != nullptr)
        copy->CopyAngleFrom(*this);
    return copy;
}

BOOL CLabelAngle::ShowProperties(const COIPImage* image)
{
    return RunAngleProperties(*this, image);
}

int CLabelAngle::GetFirstLine(POINT* a, POINT* b) const
{
    *a = Vertex();
    *b = End1();
    return 1;
}

int CLabelAngle::GetSecondLine(POINT* a, POINT* b) const
{
    *a = Vertex();
    *b = End2();
    return 1;
}

void CLabelAngle::DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom)
{
    const CPoint v = Device(vertex, zoom, dx, dy);
    const CPoint e1 = Device(end1, zoom, dx, dy);
    const CPoint e2 = Device(end2, zoom, dx, dy);
    dc->MoveTo(v.x, v.y);
    dc->LineTo(e1.x, e1.y);
    dc->MoveTo(v.x, v.y);
    dc->LineTo(e2.x, e2.y);
}
