// The single-image page's labels over the annotations library's real label
// manager: labels saved into an image come back with the page's scale and
// hidden flag and unmodified, removals go into the page's undo history, and
// which tools ask for the Calibration tab.
#include <gtest/gtest.h>

#include "annotations/label_manager.h"
#include "annotations/label_rectangle.h"
#include "annotations/undo_redo.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "pages/single_image_calibration.h"
#include "pages/single_image_labels.h"
#include "platform/ui/ui_application.h"

namespace qm::test {
namespace {

// The page's side of its labels: the undo history their entries go into.
class PageOwner final : public ILabelManagerOwner {
public:
    COIPImage** GetLabelImageSlot() override { return &image; }
    CUndoRedoImgManager* GetLabelUndoManager() override { return &history; }
    CLabelManagerImg* GetLabelManager() override { return &labels; }
    CWnd* GetLabelWindow() override { return nullptr; }
    void ApplyCalibrationFactor(double factor) override { applied = factor; }

    COIPImage* image = nullptr;
    CUndoRedoImgManager history;
    // Declared after the history, so it is destroyed before it: the manager never outlives the
    // undo history it gets from its owner.
    CLabelManagerImg labels{this};
    double applied = 0;
};

// Writes the rectangles with a manager that has no owner, then puts the saved bytes into a
// dataset. The helper returns a value, so it checks with EXPECT, as ASSERT needs a void function.
Ko::Dicom::Dataset ImageWithRectangles(int count)
{
    CLabelManagerImg writer;
    for (int i = 0; i < count; ++i)
        writer.AddLabel(new CLabelRectangle);
    UINT size = 0;
    const std::unique_ptr<BYTE[]> blob = writer.SaveLabels(size);
    Ko::Dicom::Dataset dataset;
    SetDicomString(dataset, 0x00080018, "1.2.3.7.1", TRUE);
    EXPECT_TRUE(SetImageLabelData(dataset, blob.get(), size));
    // The image's own factor differs from the page's scale.
    SetImageCalibrationScale(dataset, 3.0);
    return dataset;
}

TEST(SingleImageLabels, StoredLabelsComeBackWithThePagesScaleAndUnmodified)
{
    qm::platform::ui::EnsureApplication();
    PageOwner page;
    // The manager starts with a label and the modified flag set. On a fresh one, the checks for a
    // replaced list and a cleared flag would pass even if loading did neither.
    page.labels.AddLabel(new CLabelRectangle);
    page.labels.SetModified(TRUE);
    qm::pages::LoadPageImageLabels(page.labels, ImageWithRectangles(2), 1.75, TRUE, nullptr);
    EXPECT_EQ(page.labels.GetCount(), 2) << "the earlier label is gone";
    // The dataset carries 3.0, so reading 1.75 here shows that the page's scale wins over the
    // stored one.
    EXPECT_DOUBLE_EQ(page.labels.GetCalibration(), 1.75);
    EXPECT_NE(page.labels.GetHiddenKinds(), 0u);
    EXPECT_FALSE(page.labels.IsModified());
    EXPECT_FALSE(page.history.CanUndo()) << "loading is no undoable change";

    // Loading an image without label data must clear what the last one left: the count goes from
    // two to none, and the hidden kinds go back to zero.
    qm::pages::LoadPageImageLabels(page.labels, Ko::Dicom::Dataset(), 1.0, FALSE, nullptr);
    EXPECT_EQ(page.labels.GetCount(), 0) << "an image without labels shows none";
    EXPECT_EQ(page.labels.GetHiddenKinds(), 0u);
}

TEST(SingleImageLabels, RemovalsGoIntoThePagesHistory)
{
    qm::platform::ui::EnsureApplication();
    PageOwner page;
    qm::pages::LoadPageImageLabels(page.labels, ImageWithRectangles(3), 1.0, FALSE, nullptr);
    EXPECT_FALSE(qm::pages::RemoveSelectedPageLabel(page.labels)) << "nothing selected";
    page.labels.SelectLabel(page.labels.Labels().front());
    EXPECT_TRUE(qm::pages::RemoveSelectedPageLabel(page.labels));
    EXPECT_EQ(page.labels.GetCount(), 2);
    EXPECT_EQ(std::string(page.history.GetUndoDescription()), "Delete Label");
    EXPECT_TRUE(qm::pages::RemoveAllPageLabels(page.labels));
    EXPECT_EQ(page.labels.GetCount(), 0);
    EXPECT_EQ(std::string(page.history.GetUndoDescription()), "Delete All Labels");
    // Three labels went in two steps, one and then two, and each step made a single entry however
    // many labels it removed.
    EXPECT_EQ(page.history.GetUndoCount(), 2);
    EXPECT_TRUE(page.labels.IsModified());
    EXPECT_FALSE(qm::pages::RemoveAllPageLabels(page.labels));
    EXPECT_EQ(page.history.GetUndoCount(), 2) << "no entry for removing nothing";
}

// Factors 1.0 and 0.0 both count as uncalibrated, while 0.8 counts as calibrated. The tool matters
// as well: the arrow at 1.0 and the select tool at 0.0 do not ask for the tab.
TEST(SingleImageLabels, MeasuringToolsOnAnUncalibratedImageAskForTheCalibrationTab)
{
    struct Case {
        int tool;
        double scale;
        BOOL expected;
    } cases[] = {
        {kLabelToolMeasurement, 1.0, TRUE}, {kLabelToolCalibration, 0.0, TRUE}, {kLabelToolImplant, 1.0, TRUE},
        {kLabelToolMeasurement, 0.8, FALSE}, {kLabelToolArrow, 1.0, FALSE},     {kLabelToolSelect, 0.0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        qm::pages::SingleImageCalibration calibration;
        calibration.record.factor = c.scale;
        EXPECT_EQ(qm::pages::ToolNeedsCalibrationTab(c.tool, calibration), c.expected);
    }
    const qm::pages::LabelToolCommand* pen = qm::pages::FindLabelToolCommand(32837);
    ASSERT_NE(pen, nullptr);
    EXPECT_FALSE(pen->editing) << "the pen draws without editing labels";
    // The id next to the pen's has no label tool, and the lookup answers null for it, so callers
    // have to check the result.
    EXPECT_EQ(qm::pages::FindLabelToolCommand(32838), nullptr);
}

}  // namespace
}  // namespace qm::test
