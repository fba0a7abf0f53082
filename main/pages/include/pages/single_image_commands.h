// The command list of the single-image page as data: the tree of groups,
// entries and separators under the page's settings, and the command ids the
// page handles. An entry is in the tree only while the page can run it: the
// context says which of the optional groups the program has.
#pragma once

#include <vector>

#include "pages/command_tree.h"

namespace qm::pages {

enum SingleImageCommandId : UINT {
    kSingleImageOperations = 32776,  // group; also "Save Image"
    kSingleSaveImage = 32776,
    kSinglePrint = 32774,  // group; also "Windows Print Image"
    kSingleWindowsPrint = 32774,
    kSingleWindowsPrintWithLabels = 32829,
    kSingleDicomPrint = 32816,
    kSingleDicomPrintWithLabels = 32830,
    kSingleCopy = 32775,
    kSingleCopyWithLabels = 32828,
    kSingleExport = 32984,
    kSingleExportWithLabels = 32831,
    kSingleNewImageFromSelection = 32961,
    kSingleViewDicomTags = 32795,
    kSingleEditImageInformation = 32823,
    kSingleFlip = 32779,  // group; also "Flip Horizontally"
    kSingleFlipHorizontal = 32779,
    kSingleFlipVertical = 32778,
    kSingleRotate = 32781,  // group; also "90° Clockwise"
    kSingleRotate90 = 32781,
    kSingleRotate180 = 32782,
    kSingleRotate90CounterClockwise = 32783,
    kSingleCustomRotate = 32960,
    kSingleEnhancements = 32794,  // group; also "Invert"
    kSingleInvert = 32794,
    kSingleAutoBrightnessContrast = 32787,
    kSingleEqualize = 32785,
    kSingleNormalize = 32786,
    kSingleSmooth = 32788,
    kSingleSharpen = 32789,
    kSingleEdgeEnhance = 32790,
    kSingleFastNoiseReduction = 32791,
    kSingleNoiseReduction = 32792,
    kSingleDespeckle = 32989,
    kSingleHistogram = 341,
    kSingleAdvancedEnhancements = 32968,  // group; also "Brightness/Contrast"
    kSingleBrightnessContrastDialog = 32968,
    kSingleGammaDialog = 32969,
    kSingleLevelsDialog = 32970,
    kSingleSmoothDialog = 32971,
    kSingleSharpenDialog = 32972,
    kSingleLaplaceDialog = 32973,
    kSingleMedianDialog = 32974,
    kSingleGaussianBlurDialog = 32975,
    kSingleUnsharpMaskDialog = 32976,
    kSingleDespeckleDialog = 32988,
    kSingleAutomaticEnhancements = 32835,
    kSingleImageFilters = 32821,
    kSingleLabels = 32805,  // group; also "Measure"
    kSingleUndo = 32772,
    kSingleRedo = 32773,
    kSingleOriginal = 32793,
    kSingleUndoRedo = 32824,
};

struct SingleImageCommandContext {
    // "Require the user to manually save images ...", and whether the
    // program saves images from the page at all.
    BOOL manualSave = FALSE;
    BOOL savingAvailable = FALSE;
    // The custom rotation and automatic enhancement dialogs are installed.
    BOOL customRotateAvailable = FALSE;
    BOOL autoEnhancementAvailable = FALSE;
    // The real-time filter entries exist: the "Image Filters" group closes
    // the Enhancements sub-list.
    BOOL imageFiltersAvailable = FALSE;
    // The label tools, calibration and removal commands exist.
    BOOL labelsAvailable = FALSE;
    // The implant library holds at least one implant.
    BOOL implantsAvailable = FALSE;
    // "Support the following printer types:": 0 Window's printers, 1 DICOM
    // printers, 2 both.
    int printSetting = 0;
    // "Display "Data Correction" option".
    BOOL showDataCorrection = FALSE;
};

// The root list; a group whose sub-list would be empty is left out.
std::vector<PageCommand> BuildSingleImageCommands(const SingleImageCommandContext& context);
// The "Undo / Redo" group of toolbar style.
PageCommand BuildUndoRedoGroup();
// The "Image Filters" group, empty (its entries come from the filters).
PageCommand BuildImageFiltersGroup();

}  // namespace qm::pages
