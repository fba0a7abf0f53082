// Datasets with pixel data built in memory for the image tests, and reading
// the error an image operation recorded.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Ko/ClientString.h"
#include "Ko/DicomImage.h"
#include "Ko/Error.h"

namespace image_test {

// Removing the element first drops its old values and VR, so the tag ends with one value of the
// given VR. A VR code holds its first letter in the low byte: 0x5355 is 0x55 'U', then 0x53 'S'.
inline void SetUnsigned(const Ko::Dicom::Dataset& dataset, uint32_t tag, uint64_t value, uint16_t vr = 0x5355 /*US*/)
{
    dataset.Remove(tag);
    dataset.GetOrCreate(tag, vr).SetUInt64(0, value);
}

// Writes one value per list entry at its own index, so {"40", "60"} becomes values 0 and 1.
inline void SetText(const Ko::Dicom::Dataset& dataset, uint32_t tag, const std::vector<std::string>& values,
                    uint16_t vr = 0)
{
    dataset.Remove(tag);
    const Ko::Dicom::Element element = dataset.GetOrCreate(tag, vr);
    for (UINT i = 0; i < values.size(); ++i)
        element.SetString(i, values[i].c_str());
}

// The element is removed first so that a shorter list leaves no fragments of a previous call
// behind.
inline void SetFragments(const Ko::Dicom::Dataset& dataset, const std::vector<std::vector<uint8_t>>& fragments,
                         uint32_t tag = 0x7FE00010)
{
    dataset.Remove(tag);
    const Ko::Dicom::Element element = dataset.GetOrCreate(tag, 0x424F /*OB*/);
    for (UINT i = 0; i < fragments.size(); ++i) {
        // data() of an empty vector may be null, so an empty fragment is passed as a valid pointer
        // with length zero.
        static const uint8_t none = 0;
        element.SetFragment(i, fragments[i].empty() ? &none : fragments[i].data(),
                            static_cast<UINT>(fragments[i].size()));
    }
}

// A grey image description without pixel data.
inline Ko::Dicom::Dataset GreyDataset(uint32_t width, uint32_t height, uint32_t bits, uint32_t stored = 0,
                                      bool isSigned = false, const char* photometric = "MONOCHROME2")
{
    Ko::Dicom::Dataset dataset;
    SetUnsigned(dataset, 0x00280010, height);
    SetUnsigned(dataset, 0x00280011, width);
    SetUnsigned(dataset, 0x00280002, 1);
    if (photometric)
        SetText(dataset, 0x00280004, {photometric}, 0x5343 /*CS*/);
    SetUnsigned(dataset, 0x00280100, bits);
    // A stored count of zero means that all allocated bits are used. The high bit below follows
    // from it: 12 stored bits give high bit 11.
    SetUnsigned(dataset, 0x00280101, stored ? stored : bits);
    SetUnsigned(dataset, 0x00280102, (stored ? stored : bits) - 1);
    SetUnsigned(dataset, 0x00280103, isSigned ? 1 : 0);
    return dataset;
}

// Keeps the byte order of the host: on a little-endian machine 0x0800 becomes 00 08.
inline std::vector<uint8_t> Words(const std::vector<uint16_t>& values)
{
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// A null error and an error without text both give an empty string, so callers can compare or
// stream the result unchecked.
inline std::string Message(Ko::IError* error)
{
    if (!error)
        return {};
    Ko::String text;
    error->GetMessage(text.ReleaseAndGetAddressOf());
    return text.Get() ? std::string(text.Get()->data, text.Get()->length) : std::string();
}

// The recorded code, and the message of its detail.
struct Recorded {
    HRESULT code = 0;
    std::string detail;
};

// With no recorded error the code stays 0 and the detail empty. The tests read it straight after
// the failing call.
inline Recorded LastError()
{
    Recorded recorded;
    const Ko::Error error;
    if (!error.Get())
        return recorded;
    recorded.code = error->GetCode();
    Ko::Handle<Ko::IError> detail;
    if (SUCCEEDED(error->GetDetail(detail.ReleaseAndGetAddressOf())))
        recorded.detail = Message(detail.Get());
    return recorded;
}

template <class T>
const T* Samples(const Ko::Bitmap& bitmap)
{
    // The cast checks nothing, so compare the pixel format first. The index counts samples, not
    // pixels, and the pointer does not keep the bitmap alive.
    return reinterpret_cast<const T*>(bitmap.GetPixels());
}

}  // namespace image_test
