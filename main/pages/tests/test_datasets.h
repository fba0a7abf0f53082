// Small datasets made in the tests: attributes by tag, several values
// separated by a backslash as stored; teeth through the adapters' writer.
#pragma once

#include <initializer_list>
#include <utility>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/teeth_coding.h"
#include "utility/teeth_selection.h"

namespace qm::test {

using Attributes = std::initializer_list<std::pair<uint32_t, const char*>>;

inline void SetAttributes(const Ko::Dicom::Dataset& dataset, Attributes attributes)
{
    for (const auto& [tag, value] : attributes)
        SetDicomStringList(dataset, tag, value, TRUE, "\\");
}

inline Ko::Dicom::Dataset MakeDataset(Attributes attributes)
{
    Ko::Dicom::Dataset dataset;
    SetAttributes(dataset, attributes);
    return dataset;
}

inline void SetTeeth(const Ko::Dicom::Dataset& dataset, uint64_t adult, uint64_t deciduous = 0)
{
    tagOSPTeethSelection teeth;
    teeth.adultTeeth = adult;
    teeth.deciduousTeeth = deciduous;
    WriteTeethSelectionToDataset(dataset, &teeth);
}

// A wrapper over a new dataset of the attributes; the caller owns it.
inline CKoDicomImageWrapper* MakeWrapper(Attributes attributes)
{
    auto* wrapper = new CKoDicomImageWrapper;
    wrapper->Attach(MakeDataset(attributes));
    return wrapper;
}

}  // namespace qm::test

#include <string>

#include "imaging/image.h"
#include "imaging/palettes.h"

namespace qm::test {

// A wrapper around a new 8-bit grey image of the size (a gradient, so that
// the pictures show something) whose SOP Instance UID ends in the number,
// an original primary image with the attributes; the caller owns it.
inline CKoDicomImageWrapper* MakeImageWrapper(int number, DWORD width, DWORD height, Attributes attributes = {})
{
    auto* image = new COIPImage;
    image->Create(width, height, 96, 96, 8);
    image->SetPalette(256, OIPCreateGrayscalePalette());
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->SetPixelIndex(x, y, static_cast<BYTE>((x * 3 + y * 2 + number * 40) & 0xFF));
    const std::string root = "1.2.826.0.1.3680043.10.1111.";
    const std::string study = root + "1", series = root + "2", sop = root + "700" + std::to_string(number);
    tagKoDicomImageFromImage record;
    record.image = image;
    record.sopClassUid = "1.2.840.10008.5.1.4.1.1.7";
    record.studyInstanceUid = study.c_str();
    record.seriesInstanceUid = series.c_str();
    record.sopInstanceUidOrRoot = sop.c_str();
    auto* wrapper = new CKoDicomImageWrapper;
    wrapper->CreateFromImage(record);
    SetAttributes(*wrapper, {{0x00080008, "ORIGINAL\\PRIMARY"}});
    SetAttributes(*wrapper, attributes);
    return wrapper;
}

}  // namespace qm::test
