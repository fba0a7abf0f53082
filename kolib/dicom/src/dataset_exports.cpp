// The dataset exports.
#include "Ko/DicomDataset.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"

KO_API HRESULT Ko_CreateDicomDataset(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // An allocation failure is recorded by the allocator and hands out null.
    *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(Vu::Dicom::Dataset::Create());
    return S_OK;
}
