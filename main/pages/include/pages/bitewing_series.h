// Which images the bitewing series and the historical compares take in,
// and the order of the dental arch the bitewing compare stitches them in:
// right molars, right premolars, left premolars, left molars for human
// bitewings.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

namespace qm::pages {

// A standard image (primary or secondary, neither ghosted nor retaken), or
// any image while ghosted and retaken images are shown.
BOOL IsStandardCompareImage(const Ko::Dicom::Dataset& dataset, BOOL showGhostedAndRetakes);
// A standard image with bitewing teeth, or a panoramic one when those are
// asked for.
BOOL IsBitewingCompareImage(const Ko::Dicom::Dataset& dataset, BOOL includePanoramic, BOOL showGhostedAndRetakes);
// Whether a comes after b along the arch: the first of the positions
// nearest to either end of the numbering held by one image only decides.
// A standard image whose first modality is PX or DX, or one that shares a
// tooth of its dentition with the chosen teeth.
BOOL IsHistoricalCompareCandidate(const Ko::Dicom::Dataset& dataset, uint64_t adultTeeth, uint64_t deciduousTeeth,
                                  BOOL showGhostedAndRetakes);
BOOL ComesAfterInArch(const Ko::Dicom::Dataset& a, const Ko::Dicom::Dataset& b);

// A stable sort by ComesAfterInArch: passes over neighbouring pairs until
// none swaps, so images the arch does not tell apart keep their order.
template <class Image>
void SortByArchOrder(std::vector<Image*>& images)
{
    if (images.size() < 2)
        return;
    for (BOOL swapped = TRUE; swapped;) {
        swapped = FALSE;
        for (size_t i = 1; i < images.size(); ++i)
            if (ComesAfterInArch(*images[i - 1], *images[i])) {
                std::swap(images[i - 1], images[i]);
                swapped = TRUE;
            }
    }
}

}  // namespace qm::pages
