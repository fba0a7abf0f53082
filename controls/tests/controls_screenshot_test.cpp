// One dialog with the library's owner-drawn controls in their states, kept
// as a picture for review.
#include <gtest/gtest.h>

#include <QImage>

#include "controls/color_static.h"
#include "controls/color_tab.h"
#include "controls/cue_edit.h"
#include "controls/drop_down_button.h"
#include "controls/grip_spin_ctrl.h"
#include "controls/image_check_box.h"
#include "controls/button_slider_container.h"
#include "controls/sliding_drawer.h"
#include "controls/owner_drawn_button.h"
#include "controls/slider_value_entry.h"
#include "platform/ui/ui_application.h"
#include "tooth_chart_test_support.h"

namespace controls_screenshot_test {

TEST(ControlsScreenshot, OneDialogOfOwnerDrawnControls)
{
    qm::platform::ui::EnsureApplication();
    qm::test::RecordingOwner dialog;
    ASSERT_TRUE(dialog.CreateEx(0, "", "Controls", WS_POPUP | WS_VISIBLE, CRect(0, 0, 520, 420), nullptr, 0));

    COCTRLPColorTab tab;
    ASSERT_TRUE(tab.Create("Buttons", WS_CHILD | WS_VISIBLE, CRect(10, 10, 510, 34), &dialog, 1));
    // The check at the end looks for this colour in the saved picture, so the two have to change
    // together.
    tab.frameColor = RGB(60, 110, 170);
    tab.textColor = RGB(255, 255, 255);
    tab.background.SetColor(RGB(240, 240, 240));

    COCTRLPButton normal, rounded, chamfered, checked, disabled;
    // Each row gives a button its caption and shape. "Checked" and "Disabled" are states and not
    // shapes, so these two use the standard shape here and get their state after the loop.
    const struct {
        COCTRLPButton* button;
        const char* caption;
        int shape;
    } buttons[] = {{&normal, "Normal", COCTRLPButton::kStandard},
                   {&rounded, "Rounded", COCTRLPButton::kRounded},
                   {&chamfered, "Chamfered", COCTRLPButton::kChamfered},
                   {&checked, "Checked", COCTRLPButton::kStandard},
                   {&disabled, "Disabled", COCTRLPButton::kStandard}};
    int x = 10;
    for (const auto& b : buttons) {
        // Buttons are 90 wide at steps of 100, which leaves gaps of 10. The fifth runs from 410 to
        // 500 and so still fits the dialog's width of 520.
        ASSERT_TRUE(b.button->Create(b.caption, WS_CHILD | WS_VISIBLE, CRect(x, 44, x + 90, 74), &dialog, 2));
        b.button->shapeStyle = b.shape;
        b.button->faceColor = RGB(250, 100, 239);
        x += 100;
    }
    checked.checkFlags = 1;
    disabled.EnableWindow(FALSE);

    COCTRLPColorStatic label, disabledLabel;
    ASSERT_TRUE(label.Create("A colour static,\nword-wrapped and centred", WS_CHILD | WS_VISIBLE,
                             CRect(10, 84, 250, 124), &dialog, 3));
    // The label's own text is passed back in, so the call changes the look and keeps the caption.
    label.SetTextAndFont(label.text, RGB(0, 0, 160), TRUE);
    label.SetCenter(TRUE);
    label.SetVerticalCenter(TRUE);
    label.SetWordBreak(TRUE);
    label.background.SetColor(RGB(255, 255, 220));
    ASSERT_TRUE(disabledLabel.Create("Disabled: embossed", WS_CHILD | WS_VISIBLE, CRect(260, 84, 510, 124), &dialog, 4));
    disabledLabel.background.SetColor(RGB(240, 240, 240));
    disabledLabel.EnableControl(FALSE);

    COCTRLPEdit cue;
    ASSERT_TRUE(cue.Create(WS_CHILD | WS_VISIBLE, CRect(10, 134, 250, 160), &dialog, 5));
    cue.SetCueText("Search patients");
    COCTRLPDropDownButton dropDown;
    ASSERT_TRUE(dropDown.Create("Choose", WS_CHILD | WS_VISIBLE, CRect(260, 134, 380, 160), &dialog, 6));

    COCTRLPSliderValueEntry entry;
    // The position is set before Create, so it is already in place when the control builds itself.
    entry.position = 70;
    ASSERT_TRUE(entry.Create(10, 174, 510, 210, &dialog, 7, WS_CHILD | WS_VISIBLE, 0, 15));
    entry.SetLabel("Brightness:");

    // Image check boxes: unchecked, checked, disabled.
    COCTRLPCheckBox boxes[3];
    const char* boxCaptions[] = {"Unchecked", "Checked", "Disabled"};
    for (int i = 0; i < 3; ++i) {
        // Box i starts at 10 + 100 * i and is 95 wide. The third one ends at 305, clear of the
        // spin control at 330. The boxes take the IDs 8 to 10, which is why the spin controls go
        // on with 11.
        ASSERT_TRUE(boxes[i].Create(boxCaptions[i], WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                                    CRect(10 + 100 * i, 220, 105 + 100 * i, 240), &dialog, 8 + i));
        boxes[i].background.SetColor(RGB(240, 240, 240));
        boxes[i].SetImages(122, 123, 0xFFFF00);
    }
    boxes[1].SetCheck(1);
    // The third box is checked as well, so the picture shows the disabled look of a checked box.
    boxes[2].SetCheck(1);
    boxes[2].EnableWindow(FALSE);

    // Spin controls with and without a grip.
    COCTRLPSpinCtrl gripSpin, plainSpin(FALSE);
    ASSERT_TRUE(gripSpin.Create(WS_CHILD | WS_VISIBLE, CRect(330, 214, 350, 254), &dialog, 11));
    ASSERT_TRUE(plainSpin.Create(WS_CHILD | WS_VISIBLE, CRect(360, 214, 380, 254), &dialog, 12));

    // An open drawer of tool buttons in the bottom-right corner.
    COCTRLPSliderCtrl drawer;
    COCTRLPButtonSliderContainer panel;
    // The drawer is given the panel's address, so both objects have to live until the dialog's
    // window is gone.
    ASSERT_TRUE(drawer.Create(&dialog, &panel, COCTRLPSliderCtrl::kBottomRight, 13));
    drawer.frameColor = RGB(60, 110, 170);
    drawer.arrowColor = RGB(60, 110, 170);
    // Drawer and panel get the same background colour, so no edge shows between them.
    drawer.background.SetColor(RGB(225, 232, 240));
    panel.background.SetColor(RGB(225, 232, 240));
    for (UINT i = 0; i < 4; ++i)
        panel.AddButtonById(180, 100 + i, RGB(255, 255, 255), "tool", FALSE);
    drawer.SetOffset(10, 10);
    // The drawer is opened after the buttons and the offset are in place and before the picture is
    // taken.
    drawer.Expand(FALSE);

    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, qm::test::ScreenshotPath("controls-owner-drawn.png")));
    // The picture is read back from the file just written, so the pixel check below covers what
    // was really saved.
    const QImage shot(QString::fromStdString(qm::test::ScreenshotPath("controls-owner-drawn.png")));
    // A file that can't be loaded gives a null image, and the test stops here before it reads a
    // pixel from it.
    ASSERT_FALSE(shot.isNull());
    // The tab's fill is in the picture where the tab stands.
    EXPECT_EQ(QColor(shot.pixel(14, 28)), QColor(60, 110, 170));
    // The window is destroyed while the control objects still exist. At the end of the function
    // they would go first, because they were declared after the dialog.
    dialog.DestroyWindow();
}

}  // namespace controls_screenshot_test
