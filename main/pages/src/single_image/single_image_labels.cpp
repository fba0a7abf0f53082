/*
 * Connects the page's label commands to its label manager: it maps command ids to drawing tools,
 * loads an image's labels, and describes the button that shows or hides them. The calibration
 * state comes in from the page and decides whether a measuring tool first needs a calibration. No
 * state is kept here apart from a constant table.
 */
#include "pages/single_image_labels.h"

#include <iterator>

#include "annotations/label_manager.h"
#include "pages/single_image_calibration.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

const LabelToolCommand kTools[] = {
    {32836, "Interact With Labels", kLabelToolSelect, TRUE},
    {32837, "Pen", kLabelToolPencil, FALSE},
    {32805, "Measure", kLabelToolMeasurement, TRUE},
    {32804, "Calibrate Image", kLabelToolCalibration, TRUE},
    {32839, "Arrow", kLabelToolArrow, TRUE},
    {32841, "Ellipse", kLabelToolEllipse, TRUE},
    {32842, "Rectangle", kLabelToolRectangle, TRUE},
    {32843, "Text", kLabelToolText, TRUE},
    {32845, "Time And Date", kLabelToolTimeDate, TRUE},
    {32840, "Angle", kLabelToolAngle, TRUE},
    {32847, "Straight line", kLabelToolLine, TRUE},
    {32848, "Bisecting Line", kLabelToolBisectingLine, TRUE},
    {32849, "Four Point Bisection", kLabelToolFourPointBisection, TRUE},
    {32850, "Relative Angles", kLabelToolRelativeAngle, TRUE},
    {32846, "Implants", kLabelToolImplant, TRUE},
};

}  // namespace

const LabelToolCommand* FindLabelToolCommand(UINT id)
{
    // Returns a pointer into the static table, so it stays valid and must not be deleted. Null
    // means the id is not a drawing tool.
    for (const LabelToolCommand& command : kTools)
        if (command.id == id)
            return &command;
    return nullptr;
}

void LoadPageImageLabels(CLabelManagerImg& labels, const Ko::Dicom::Dataset& dataset, double scale, BOOL hidden,
                         CWnd* viewer)
{
    labels.DeleteAllLabels(FALSE);
    labels.SetModified(FALSE);
    if (!!dataset)
        LoadImageLabels(dataset, labels);
    // The page's scale may come from the calibrations database, not the image.
    labels.SetCalibration(scale);
    labels.SetAllKindsHidden(hidden);
    // Cleared a second time, after the loading, scaling and hiding above, so that a freshly opened
    // image does not count as edited.
    labels.SetModified(FALSE);
    labels.SetImplantView(viewer);
}

// The look names what a press will do, not the present state: hidden labels give Show Labels.
LabelsButtonLook GetLabelsButtonLook(BOOL hidden)
{
    LabelsButtonLook look;
    if (hidden) {
        look.caption = OSPTranslate("Show Labels");
        look.toolTip = OSPTranslate("Enables the display of this image's labels");
        look.bitmap = 277;
    } else {
        look.caption = OSPTranslate("Hide Labels");
        look.toolTip = OSPTranslate("Prevents the labels from being displayed");
        look.bitmap = 278;
    }
    return look;
}

BOOL ToolNeedsCalibrationTab(int tool, const SingleImageCalibration& calibration)
{
    const BOOL measuring =
        tool == kLabelToolMeasurement || tool == kLabelToolCalibration || tool == kLabelToolImplant;
    // Only these three tools depend on real sizes. With a factor of 1.0 the result is TRUE for
    // measuring and FALSE for an arrow.
    return measuring && calibration.IsUncalibrated();
}

BOOL RemoveAllPageLabels(CLabelManagerImg& labels)
{
    // An empty manager is left alone, so FALSE tells the caller that nothing was removed.
    if (labels.GetCount() == 0)
        return FALSE;
    labels.DeleteAllLabels(TRUE);
    return TRUE;
}

BOOL RemoveSelectedPageLabel(CLabelManagerImg& labels)
{
    CLabelObject* selected = labels.GetSelectedLabel();
    // The test comes first, so DeleteLabel is not called when no label is selected.
    return selected && labels.DeleteLabel(selected);
}

}  // namespace qm::pages
