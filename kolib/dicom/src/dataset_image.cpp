// The dataset's entry into images: which pixel data element is shown, and how
// new pixel data is prepared and undone on failure.
#include "Ko/Error.h"
#include "image_failure.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/errors.h"
#include "kodicom/image.h"

namespace Vu::Dicom {

namespace {

constexpr uint32_t kPixelData = 0x7FE00010;
constexpr uint32_t kFloatPixelData = 0x7FE00008;
constexpr uint32_t kDoubleFloatPixelData = 0x7FE00009;

// The element an image would be made over: the first present of the three
// pixel data tags, when it is (7FE0,0010) and holds at least one byte.
// Values that are not fragments raise bad_value_access.
const Element* PixelDataToShow(const Dataset& dataset)
{
    for (const uint32_t tag : {kPixelData, kFloatPixelData, kDoubleFloatPixelData}) {
        const Element* element = dataset.FindElement(tag);
        if (!element)
            continue;
        if (tag != kPixelData)
            return nullptr;
        for (const ko::dicom::fragment& bytes : (element->Value().values<ko::dicom::fragment>(), element->Value().span<ko::dicom::fragment>())) {
            if (!bytes.empty())
                return element;
        }
        return nullptr;
    }
    return nullptr;
}

}  // namespace

HRESULT RecordImageFailure(std::exception_ptr failure) noexcept
{
    Ko::Handle<Ko::IError> detail;
    Vu::SetErrorFromException(failure, detail.ReleaseAndGetAddressOf());
    return Vu::SetErrorEx(static_cast<HRESULT>(ko::dicom::errc::invalid_image), Ko::ErrorCategoryDicom,
                          detail.Get());
}

HRESULT Dataset::GetImage(Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    try {
        const Element* pixels = PixelDataToShow(*this);
        if (!pixels)
            return S_FALSE;
        Ko::Handle<Image> image = Image::Bind(*this, const_cast<Element&>(*pixels));
        image->AddRef();
        *out = image.Get();
        return S_OK;
    } catch (...) {
        return RecordImageFailure(std::current_exception());
    }
}

HRESULT Dataset::CreateImage(INT width, INT height, UINT pixelFormat, double dpiX, double dpiY,
                             Ko::Dicom::IImage** out)
{
    if (!out)
        return Vu::SetError(E_NOINTERFACE);
    *out = nullptr;
    ElementHandle created = Element::Create(kPixelData, ko::dicom::vr::OB);
    if (!created)
        return E_OUTOFMEMORY;  // recorded by the allocator; nothing changed
    ElementHandle previous = Take(kPixelData);
    try {
        Put(created);
        Ko::Handle<Image> image = Image::Create(*this, *created.Get(), static_cast<uint32_t>(width),
                                                static_cast<uint32_t>(height), pixelFormat, dpiX, dpiY);
        image->AddRef();
        *out = image.Get();
        return S_OK;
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
