// The labels of the image on the single-image page: loading them from the
// image with the page's calibration and hidden flag, the label tools of the
// Labels sub-list, the Hide/Show Labels entry, removing labels, and when a
// measuring tool asks for the Calibration tab first.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CLabelManagerImg;
class CWnd;

namespace qm::pages {

struct SingleImageCalibration;

inline constexpr UINT kCommandRemoveAllLabels = 32806;
inline constexpr UINT kCommandRemoveSelectedLabel = 32807;
inline constexpr UINT kCommandHideLabels = 32838;

struct LabelToolCommand {
    UINT id;
    const char* caption;
    int tool;      // the viewers' current tool
    BOOL editing;  // label editing of the manager
};

// The entry of a label tool command (32836-32850), null for other ids.
const LabelToolCommand* FindLabelToolCommand(UINT id);

// Replaces the manager's labels by those stored in the image, without an
// undo entry, and leaves the manager unmodified; every measurement and
// implant label gets the page's scale, and the labels follow the hidden flag.
void LoadPageImageLabels(CLabelManagerImg& labels, const Ko::Dicom::Dataset& dataset, double scale, BOOL hidden,
                         CWnd* viewer);

struct LabelsButtonLook {
    CString caption;
    CString toolTip;
    UINT bitmap = 0;
};
LabelsButtonLook GetLabelsButtonLook(BOOL hidden);

// Measure, Calibrate and Implants on an image whose scale is 0 or 1.0.
BOOL ToolNeedsCalibrationTab(int tool, const SingleImageCalibration& calibration);

// 32806 (one undo entry "Delete All Labels") and 32807 (the selected label,
// undo entry "Delete Label"); FALSE when there was nothing to remove.
BOOL RemoveAllPageLabels(CLabelManagerImg& labels);
BOOL RemoveSelectedPageLabel(CLabelManagerImg& labels);

}  // namespace qm::pages
