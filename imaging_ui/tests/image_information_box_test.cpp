/*
 * Builds the information box inside real windows and checks which panes it gets, which one ends up
 * active and how they look. The fixture supplies a popup window as parent, and a test has to
 * create the multiple window control under it before the build call can fill it. Panes are then
 * looked up by integer key: 1 to 5 are always there, and the optional ones follow from 6 in the
 * order calibration, images, series. The last test calls the pane factories directly and owns what
 * they return.
 */
#include "imaging_ui/image_information_box.h"

#include <gtest/gtest.h>

#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/multiple_window_control_entry.h"
#include "controls/multiple_window_thumbnail_control.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"

namespace image_information_box_test {

class ImageInformationBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(dialog.CreateEx(0, "", "Information", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override { dialog.DestroyWindow(); }
    CWnd dialog;
};

TEST_F(ImageInformationBox, ActivePaneFollowsTheOptionalPanes)
{
    struct Case {
        BOOL calibration, images, series;
        int entries, active;
    };
    // The active key is that of the last pane among images and series, and 4 when both are absent.
    // With calibration and series, calibration takes 6 and series 7, so 7 is active; calibration
    // alone raises the count to 6 but leaves 4 active.
    const Case cases[] = {
        {FALSE, FALSE, FALSE, 5, 4}, {TRUE, TRUE, FALSE, 7, 7}, {TRUE, TRUE, TRUE, 8, 8},
        {FALSE, TRUE, FALSE, 6, 6},  {FALSE, FALSE, TRUE, 6, 6}, {TRUE, FALSE, TRUE, 7, 7},
        {TRUE, FALSE, FALSE, 6, 4},
    };
    for (const Case& c : cases) {
        COCTRLPMultipleWindowControl control;
        ASSERT_TRUE(control.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 380), &dialog, 1));
        BuildImageInformationBox(&control, c.calibration, c.images, c.series);
        ASSERT_EQ(control.GetEntryCount(), c.entries) << c.calibration << c.images << c.series;
        ASSERT_NE(control.GetActiveEntry(), nullptr);
        EXPECT_EQ(control.GetActiveEntry()->key, c.active) << c.calibration << c.images << c.series;
        // Optional keys are handed out without gaps, so the key moves on only for a pane that was
        // asked for. The series pane sits at 6, 7 or 8 depending on the two before it.
        int key = 6;
        if (c.calibration) {
            EXPECT_NE(dynamic_cast<COCTRLPInformationBox*>(control.GetEntryWindow(key++)), nullptr);
        }
        if (c.images) {
            EXPECT_NE(dynamic_cast<COIPThumbnailCtrl*>(control.GetEntryWindow(key++)), nullptr);
        }
        if (c.series) {
            EXPECT_NE(dynamic_cast<COCTRLPMultipleWindowThumbnailControl*>(control.GetEntryWindow(key++)), nullptr);
        }
    }
}

TEST_F(ImageInformationBox, BuildingTwiceLeavesTheFirstBuild)
{
    COCTRLPMultipleWindowControl control;
    ASSERT_TRUE(control.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 480, 380), &dialog, 1));
    BuildImageInformationBox(&control, TRUE, TRUE, FALSE);
    std::vector<CWnd*> panes;
    for (int key = 1; key <= 7; ++key)
        panes.push_back(control.GetEntryWindow(key));
    // The first build left pane 7 active, so moving to 2 makes a second activation visible.
    control.Activate(2);
    BuildImageInformationBox(&control, FALSE, FALSE, TRUE);
    EXPECT_EQ(control.GetEntryCount(), 7);
    for (int key = 1; key <= 7; ++key)
        EXPECT_EQ(control.GetEntryWindow(key), panes[static_cast<size_t>(key - 1)]) << key;
    EXPECT_EQ(control.GetActiveEntry()->key, 2) << "the second call activates nothing either";

    const char* captions[] = {"Image", "Series", "Study", "Patient", "Misc", "Calibration", "Images"};
    for (int key = 1; key <= 7; ++key) {
        COCTRLPMultipleWindowControlEntry* entry = control.GetEntry(key, FALSE);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->caption, CString(captions[key - 1])) << key;
        EXPECT_EQ(entry->color, 0xFFFFFFu) << key;
    }
    EXPECT_EQ(control.captionSize, 110);
    EXPECT_EQ(control.leftMargin, 3);
    EXPECT_EQ(control.bottomMargin, 3);
    EXPECT_EQ(control.entryBackgroundColors[0], 0xB65D00u);
    // A null control has to be tolerated; the check is simply that the call returns.
    BuildImageInformationBox(nullptr, TRUE, TRUE, TRUE);
}

TEST_F(ImageInformationBox, ListPanesHaveNameAndValueColumns)
{
    std::unique_ptr<CListCtrl> list(CreateInformationListControl(&dialog));
    ASSERT_TRUE(list);
    // The parent popup is created visible, so a hidden list is hidden by its own state and not by
    // its parent's.
    EXPECT_FALSE(list->IsWindowVisible()) << "made hidden";
    EXPECT_TRUE(list->GetStyle() & LVS_REPORT);
    EXPECT_TRUE(list->GetStyle() & LVS_SINGLESEL);
    EXPECT_TRUE(list->GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    ASSERT_EQ(list->GetColumnCount(), 2);
    const int row = list->InsertItem(0, "Rows");
    EXPECT_TRUE(list->SetItemText(row, 1, "12"));
    EXPECT_EQ(list->GetItemText(row, 1), CString("12"));

    std::unique_ptr<COCTRLPInformationBox> calibration(CreateCalibrationBox(&dialog));
    ASSERT_TRUE(calibration);
    EXPECT_FALSE(calibration->IsWindowVisible());
    std::unique_ptr<COIPThumbnailCtrl> strip(CreateImagesThumbnailStrip(&dialog));
    ASSERT_TRUE(strip);
    EXPECT_FALSE(strip->IsWindowVisible());
    std::unique_ptr<COCTRLPMultipleWindowThumbnailControl> series(CreateSeriesWindowStrip(&dialog));
    ASSERT_TRUE(series);
    EXPECT_EQ(series->background.m_color, 0u);
}

}  // namespace image_information_box_test
