#include "annotations/label_properties.h"

#include "imaging/image.h"

BOOL LabelImageAllowsWatermarks(const COIPImage* image)
{
    return image != nullptr && image->IsValid() &&
           (image->GetBitsPerPixel() == 24 || (image->GetBitsPerPixel() != 1 && image->HasGrayscalePalette()));
}

// The property dialogs are not built yet: until they are, an edit changes
// nothing and counts as cancelled, so no label or default is touched.
BOOL RunLineProperties(CLabelLine&, const COIPImage*)
{
    return FALSE;
}

BOOL RunPencilProperties(CLabelPencil&, const COIPImage*)
{
    return FALSE;
}

BOOL RunEllipseProperties(CLabelEllipse&, const COIPImage*)
{
    return FALSE;
}
