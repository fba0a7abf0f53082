// The real-time filter of the single-image page: the page keeps its working
// image as it is and shows a copy of it passed through the program-wide
// real-time filter, so that what is saved is never filtered. This makes that
// shown image with the look of the page's filter button, and runs the
// commands of the "Image Filters" sub-list on the program-wide selection.
#pragma once

#include <memory>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;
class COIPImage;
class CWnd;

namespace qm::pages {

inline constexpr UINT kRealTimeFilterButton = 1665;
inline constexpr COLORREF kFilterButtonOnText = 0x800000;
inline constexpr COLORREF kFilterButtonOnBackground = 0x00FF00;
inline constexpr UINT kFilterButtonOnBitmap = 649;
// The look of the system's standard button face.
inline constexpr COLORREF kStandardButtonBackground = 0xFFFFFFFF;

struct RealTimeFilterButtonLook {
    CString caption;
    COLORREF textColour = 0;
    COLORREF background = kStandardButtonBackground;
    UINT bitmap = 0;
    BOOL pressed = FALSE;
};

// The image to show for the working image (null for none): the filtered
// image when the selected filter applies to it and succeeds, else a copy.
// The working image itself is never changed. dataset and fileName are the
// current wrapper's (empty without one).
std::unique_ptr<COIPImage> MakeDisplayedImage(const COIPImage* working, const Ko::Dicom::Dataset& dataset,
                                              const char* fileName, RealTimeFilterButtonLook& look);

inline constexpr UINT kImageFiltersList = 32821;
inline constexpr UINT kImageFiltersOptionsList = 32929;

// Fills the "Image Filters" sub-list: the real-time filter entries, then
// the "Image Filters Options" group with the rules' and each plug-in's
// options. Filled again, it holds the same entries once.
void FillImageFiltersList(COCTRLPGraphicButtonListCtrl& list);

// Whether the id is a command of the "Image Filters" sub-list: 125-204 one
// filter each, 339 the rule-chosen filter, 329 and 330 the colour and large
// image switches, 340 the rules, 32929-32958 a plug-in's options.
BOOL IsRealTimeFilterCommand(UINT id);
// Runs one and updates the ON/OFF entries of the sub-list when given; TRUE
// when the page must make its shown image again.
BOOL RunRealTimeFilterCommand(UINT id, CWnd* parent, COCTRLPGraphicButtonListCtrl* filtersList = nullptr);

}  // namespace qm::pages
