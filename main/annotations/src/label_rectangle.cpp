/*
 * Implements the rectangle label on top of the box shape base, adding its class-wide defaults and
 * the drawing call. New labels are constructed from two function-local static records, which
 * CopyToDefaults overwrites with the label's own.
 */
#include "annotations/label_rectangle.h"

#include "annotations/label_properties.h"
#include "platform/ui/dc.h"

// Built on first use and handed out by reference, so assigning through it changes the defaults for
// the whole class.
LabelCommonRecord& CLabelRectangle::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindRectangle);
    return defaults;
}

LabelRectangleRecord& CLabelRectangle::DefaultType()
{
    static LabelRectangleRecord defaults{kLabelRectangleSignature, kLabelRecordVersion, 0, 0, 1, 0};
    return defaults;
}

BOOL CLabelRectangle::LoadClassDefaults(int fd)
{
    return LoadBoxDefaults(fd, DefaultCommon(), DefaultType());
}

BOOL CLabelRectangle::SaveClassDefaults(int fd)
{
    return SaveBoxDefaults(fd, DefaultCommon(), DefaultType());
}

CLabelRectangle::CLabelRectangle()
    : CLabelBoxShape(kLabelKindRectangle, kLabelRectangleSignature, DefaultCommon(), DefaultType())
{
}

CLabelObject* CLabelRectangle::Clone() const
{
    // The nothrow allocation gives null when memory runs out, so callers have to expect a null
    // copy.
    auto* copy = new (std::nothrow) CLabelRectangle;
    if (copy != nullptr)
        copy->CopyBoxFrom(*this);
    return copy;
}

BOOL CLabelRectangle::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelRectangle::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelRectangle::ShowProperties(const COIPImage* image)
{
    return RunRectangleProperties(*this, image);
}

void CLabelRectangle::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}

void CLabelRectangle::DrawShape(CDC* dc, const CRect& box)
{
    dc->Rectangle(box);
}
