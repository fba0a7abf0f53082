// Helpers of the dataset and element tests: elements by VR letters, the
// thread's recorded error, and text values.
#pragma once

#include <cstdint>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"

namespace dicom_test {

inline uint16_t Vr(const char* letters)
{
    return ko::dicom::vr_code(letters[0], letters[1]);
}

inline Ko::Handle<Vu::Dicom::Element> Make(uint32_t tag, const char* vr)
{
    return Vu::Dicom::Element::Create(tag, vr ? Vr(vr) : 0);
}

// The object as IUnknown (the library classes derive from it more than once).
inline IUnknown* Unknown(const Ko::Handle<Vu::Dicom::Element>& element)
{
    return static_cast<Ko::Dicom::IElement*>(element.Get());
}
inline IUnknown* Unknown(const Ko::Handle<Vu::Dicom::Dataset>& dataset)
{
    return static_cast<Ko::Dicom::IDataset*>(dataset.Get());
}
template <class I>
inline IUnknown* Unknown(const Ko::Handle<I>& handle)
{
    return handle.Get();
}

struct Recorded {
    HRESULT code = 0;
    UINT category = 0;
    std::string message;
};

inline Recorded LastError()
{
    Recorded recorded;
    Ko::Error error;
    if (!error.Get())
        return recorded;
    recorded.code = error->GetCode();
    recorded.category = error->GetCategory();
    Vu::StringHolder text;
    if (SUCCEEDED(error->GetMessage(text.ReleaseAndGetAddressOf())))
        recorded.message = std::string(text.View());
    return recorded;
}

inline void ClearError()
{
    Vu::SetError(S_OK);
}

// The recorded error is the DICOM "Type mismatch" (code 20).
inline bool TypeMismatchRecorded()
{
    const Recorded recorded = LastError();
    return recorded.code == 20 && recorded.category == Ko::ErrorCategoryDicom;
}

// Value `index` as text; "<failed>" when it cannot be read.
inline std::string Text(Ko::Dicom::IElement* element, UINT index = 0)
{
    Vu::StringHolder text;
    if (element->GetString(index, text.ReleaseAndGetAddressOf()) != S_OK)
        return "<failed>";
    return std::string(text.View());
}

inline HRESULT SetText(Ko::Dicom::IElement* element, UINT index, const char* text)
{
    Vu::StringHolder string(text ? Vu::NewString(text) : nullptr);
    return element->SetString(index, string.Get());
}

}  // namespace dicom_test
