// The dataset's entry into images. Which pixel data element would be shown,
// and how new pixel data is prepared and undone on failure, is decided here;
// making the image object itself belongs to the image code, which is not part
// of the library yet. Until it is, making an image fails the way every image
// failure does: "Invalid image" (DICOM error 21) recorded with the cause
// ("Not implemented") as its detail, and E_FAIL.
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/errors.h"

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

// The image object over a dataset and its pixel data element.
[[noreturn]] void MakeImage(Dataset&, Element&)
{
    ko::throw_system_error(E_NOTIMPL);
}

// Records a caught image failure as "Invalid image" with the failure as its
// detail; returns E_FAIL.
HRESULT RecordImageFailure(std::exception_ptr failure) noexcept
{
    Ko::Handle<Ko::IError> detail;
    Vu::SetErrorFromException(failure, detail.ReleaseAndGetAddressOf());
    return Vu::SetErrorEx(static_cast<HRESULT>(ko::dicom::errc::invalid_image), Ko::ErrorCategoryDicom,
                          detail.Get());
}

}  // namespace

HRESULT Dataset::GetImage(Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const Element* pixels = PixelDataToShow(*this);
    if (!pixels)
        return S_FALSE;
    try {
        MakeImage(*this, const_cast<Element&>(*pixels));
    } catch (...) {
        return RecordImageFailure(std::current_exception());
    }
}

HRESULT Dataset::CreateImage(INT, INT, UINT, double, double, Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_NOINTERFACE);
    ElementHandle created = Element::Create(kPixelData, ko::dicom::vr::OB);
    if (!created)
        return E_OUTOFMEMORY;  // recorded by the allocator; nothing changed
    ElementHandle previous = Take(kPixelData);
    try {
        Put(created);
        MakeImage(*this, *created.Get());
    } catch (...) {
        // The dataset as it was: the old pixel data, or none. Take left room
        // for one element, so putting it back allocates nothing.
        Take(kPixelData);
        if (previous.Get())
            Put(std::move(previous));
        return RecordImageFailure(std::current_exception());
    }
}

}  // namespace Vu::Dicom
