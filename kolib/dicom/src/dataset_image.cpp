// The dataset's entry into images. Which pixel data element would be shown is
// decided here; making the image object over it belongs to the image code,
// which is not part of the library yet, so a dataset with pixel data to show
// answers E_NOTIMPL (recorded) instead of an image.
#include "kocore/error.h"
#include "kodicom/dataset.h"

namespace Vu::Dicom {

namespace {

constexpr uint32_t kPixelData = 0x7FE00010;
constexpr uint32_t kFloatPixelData = 0x7FE00008;
constexpr uint32_t kDoubleFloatPixelData = 0x7FE00009;

// The element an image would be made over: the first present of the three
// pixel data tags, when it is (7FE0,0010) and holds at least one byte.
const Element* PixelDataToShow(const Dataset& dataset) noexcept
{
    for (const uint32_t tag : {kPixelData, kFloatPixelData, kDoubleFloatPixelData}) {
        const Element* element = dataset.FindElement(tag);
        if (!element)
            continue;
        if (tag != kPixelData)
            return nullptr;
        for (const ko::dicom::fragment& bytes : element->Value().span<ko::dicom::fragment>()) {
            if (!bytes.empty())
                return element;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace

HRESULT Dataset::GetImage(Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!PixelDataToShow(*this))
        return S_FALSE;
    return Vu::SetError(E_NOTIMPL);
}

HRESULT Dataset::CreateImage(INT, INT, UINT, double, double, Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_NOINTERFACE);
    return Vu::SetError(E_NOTIMPL);
}

}  // namespace Vu::Dicom
