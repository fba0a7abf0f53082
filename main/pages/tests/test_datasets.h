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
