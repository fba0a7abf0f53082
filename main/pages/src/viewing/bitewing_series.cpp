/*
 * Decides which datasets take part in the comparison views and how two of them are ordered along
 * the arch. The bitewing and historical tests both pass through the same basic filter first, then
 * look at teeth and modality. No state is kept, so each answer depends only on the arguments.
 */
#include "pages/bitewing_series.h"

#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/teeth_coding.h"
#include "controls/teeth_selection_functions.h"

namespace qm::pages {

BOOL IsStandardCompareImage(const Ko::Dicom::Dataset& dataset, BOOL showGhostedAndRetakes)
{
    if (!dataset)
        return FALSE;
    // The setting bypasses the image type test as well as the ghosted and retaken tests, but an
    // empty dataset is refused either way.
    return showGhostedAndRetakes ||
           (HasPrimaryOrSecondaryImageType(dataset) && !IsImageGhosted(dataset) && !IsImageRetaken(dataset));
}

BOOL IsBitewingCompareImage(const Ko::Dicom::Dataset& dataset, BOOL includePanoramic, BOOL showGhostedAndRetakes)
{
    if (!IsStandardCompareImage(dataset, showGhostedAndRetakes))
        return FALSE;
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
    return OSPIsBitewingSelection(teeth.adultTeeth, teeth.deciduousTeeth) ||
           (includePanoramic && IsModality(dataset, "PX"));
}

BOOL IsHistoricalCompareCandidate(const Ko::Dicom::Dataset& dataset, uint64_t adultTeeth, uint64_t deciduousTeeth,
                                  BOOL showGhostedAndRetakes)
{
    if (!IsStandardCompareImage(dataset, showGhostedAndRetakes))
        return FALSE;
    // The whole mouth: always of interest.
    const CString modality = GetDicomString(dataset, 0x00080060);
    if (modality.CompareNoCase("PX") == 0 || modality.CompareNoCase("DX") == 0)
        return TRUE;
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
    // Teeth are bit masks, so one shared tooth is enough: 0110 and 0100 overlap, 0110 and 1001 do
    // not.
    return (teeth.adultTeeth & adultTeeth) != 0 || (teeth.deciduousTeeth & deciduousTeeth) != 0;
}

BOOL ComesAfterInArch(const Ko::Dicom::Dataset& a, const Ko::Dicom::Dataset& b)
{
    const tagOSPTeethSelection first = GetTeethSelectionFromDataset(a), second = GetTeethSelectionFromDataset(b);
    // One adult tooth on either side makes the whole comparison an adult one; the deciduous order
    // is used only when neither has any.
    const bool adult = first.adultTeeth != 0 || second.adultTeeth != 0;
    return OSPTeethSelectionCompare(&first, &second, adult) > 0;
}

}  // namespace qm::pages
