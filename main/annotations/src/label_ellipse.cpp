/*
 * Draws a label as an ellipse filling its box and leaves the rest of the box behaviour to
 * CLabelBoxShape. Two static records, shared by the whole class, give each new label its starting
 * values; the load and save calls read and write them through the file descriptor, and
 * CopyToDefaults overwrites them from one label.
 */
#include "annotations/label_ellipse.h"

#include "annotations/label_properties.h"
#include "platform/ui/dc.h"

LabelCommonRecord& CLabelEllipse::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindEllipse);
    return defaults;
}

LabelEllipseRecord& CLabelEllipse::DefaultType()
{
    static LabelEllipseRecord defaults{kLabelEllipseSignature, kLabelRecordVersion, 0, 0, 1, 0};
    return defaults;
}

BOOL CLabelEllipse::LoadClassDefaults(int fd)
{
    return LoadBoxDefaults(fd, DefaultCommon(), DefaultType());
}

BOOL CLabelEllipse::SaveClassDefaults(int fd)
{
    return SaveBoxDefaults(fd, DefaultCommon(), DefaultType());
}

CLabelEllipse::CLabelEllipse()
    : CLabelBoxShape(kLabelKindEllipse, kLabelEllipseSignature, DefaultCommon(), DefaultType())
{
}

CLabelObject* CLabelEllipse::Clone() const
{
    // A failed allocation gives null instead of an exception, so the caller has to test the
    // result.
    auto* copy = new (std::nothrow) CLabelEllipse;
    if (copy != nullptr)
        copy->CopyBoxFrom(*this);
    return copy;
}

BOOL CLabelEllipse::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelEllipse::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelEllipse::ShowProperties(const COIPImage* image)
{
    return RunEllipseProperties(*this, image);
}

void CLabelEllipse::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}

void CLabelEllipse::DrawShape(CDC* dc, const CRect& box)
{
    dc->Ellipse(box);
}
