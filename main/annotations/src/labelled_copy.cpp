#include "annotations/labelled_copy.h"

#include "annotations/label_manager.h"
#include "imaging/dib_conversions.h"
#include "imaging/image.h"

namespace qm::annotations {

std::unique_ptr<COIPImage> MakeLabelledCopy(const COIPImage* image, CLabelManager* labels, BOOL to24Bit)
{
    if (!image)
        return nullptr;
    COIPImage* copy = to24Bit ? OIPConvertTo24Bit(image, nullptr) : image->Clone(TRUE);
    if (!copy)
        return nullptr;
    // A graphic label may put an image of its own into the slot.
    if (labels)
        labels->RenderIntoImage(&copy, nullptr);
    return std::unique_ptr<COIPImage>(copy);
}

}  // namespace qm::annotations
