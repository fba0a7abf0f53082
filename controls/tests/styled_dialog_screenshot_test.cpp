// A sample dialog given the program's look by the styling functions, with
// the image information box beside it, kept as a picture for review.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/color_tab.h"
#include "controls/dialog_base.h"
#include "controls/dialog_styling.h"
#include "controls/image_check_box.h"
#include "controls/information_box.h"
#include "controls/multiple_window_control.h"
#include "controls/program_look.h"
#include "imaging_ui/image_information_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/ui_application.h"
#include "dialog_test_support.h"
#include "tooth_chart_test_support.h"

namespace styled_dialog_screenshot_test {

// Splits the work in two: CreateControls makes the child windows and sets their positions, and
// OnInitDialog styles and fills them, which needs the windows to exist. The controls are members,
// so they live as long as the dialog object that shows them.
class StyledSampleDialog : public COCTRLPDialog {
public:
    StyledSampleDialog()
    {
        // Set in the constructor, so that caption and background are in place before Create makes
        // the window.
        SetTemplateCaption("Study details");
        eraseBackground = TRUE;
        backgroundIndex = 3;
    }

    COCTRLPColorStatic band, nameLabel, dateLabel, note;
    CEdit name, date;
    COCTRLPCheckBox urgent, archive;
    COCTRLPColorTab tab;
    COCTRLPButtonWithHelp view, acquire;
    COCTRLPInformationBox information;
    COCTRLPMultipleWindowControl imageInformation;

protected:
    void CreateControls() override
    {
        // Only the size counts here, because SWP_NOMOVE makes the two zeros ignored. The positions
        // below are laid out for this width: a left column from 12 to 300 and the information box
        // from 312 to 648, which leaves 12 of the 660 free on the right.
        SetWindowPos(nullptr, 0, 0, 660, 430, SWP_NOMOVE | SWP_NOZORDER);
        band.Create("Patient and study", WS_CHILD | WS_VISIBLE, CRect(0, 0, 660, 36), this, 1);
        nameLabel.Create("Patient name", WS_CHILD | WS_VISIBLE, CRect(12, 50, 110, 70), this, 2);
        name.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(115, 48, 300, 72), this, 3);
        dateLabel.Create("Study date", WS_CHILD | WS_VISIBLE, CRect(12, 82, 110, 102), this, 4);
        date.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(115, 80, 300, 104), this, 5);
        urgent.Create("Urgent", WS_CHILD | WS_VISIBLE, CRect(12, 114, 150, 134), this, 6);
        archive.Create("Send to archive", WS_CHILD | WS_VISIBLE, CRect(150, 114, 300, 134), this, 7);
        tab.Create("Actions", WS_CHILD | WS_VISIBLE, CRect(12, 146, 300, 170), this, 8);
        view.Create("View images", WS_CHILD | WS_VISIBLE, CRect(12, 180, 300, 236), this, 9);
        acquire.Create("Acquire", WS_CHILD | WS_VISIBLE, CRect(12, 244, 300, 300), this, 10);
        information.Create("Calibration", WS_CHILD | WS_VISIBLE, CRect(12, 310, 300, 390), this, 11);
        note.Create("Fields marked * are required.", WS_CHILD | WS_VISIBLE, CRect(12, 396, 300, 416), this, 12);
        imageInformation.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(312, 48, 648, 416), this, 13);
    }
    BOOL OnInitDialog() override
    {
        // The base class goes first, and the styling calls follow on windows that are already
        // created.
        COCTRLPDialog::OnInitDialog();
        StyleTitleStaticText(&band, FALSE, TRUE, FALSE);
        StyleLabelStatic(&nameLabel, FALSE, TRUE);
        StyleLabelStatic(&dateLabel, FALSE, TRUE);
        MarkRequiredStatic(&nameLabel);
        StyleCheckBox(&urgent);
        StyleCheckBox(&archive);
        MarkRequiredCheckBox(&archive);
        // One box checked and the other not, so the picture shows both states.
        urgent.SetCheck(1);
        StyleColorTab(&tab);
        view.SetTexts("View images", "Opens the study's images in the viewer", "");
        StyleHelpButton(&view, 13082, 0xC0C0C0, "Opens the study's images in the viewer", TRUE, 0xFF00FF);
        acquire.SetTexts("Acquire", "Takes new images for the selected teeth", "");
        StyleHelpButtonGreenHover(&acquire, 13085, 0xE0E0E0, "Takes new images for the selected teeth", TRUE);
        information.SetTexts("Calibration", "0.1 mm per pixel, measured on the ruler of the first image.");
        StyleInformationBox(&information);
        StyleStaticFontSize(&note, programTitleColor, TRUE);
        BuildImageInformationBox(&imageInformation, TRUE, FALSE, FALSE);
        // The entry window exists only after BuildImageInformationBox has filled the control. If
        // there is no such entry, or it is not a list, the cast gives null and the rows are left
        // out.
        if (auto* patient = dynamic_cast<CListCtrl*>(imageInformation.GetEntryWindow(OCTRLP_INFO_PATIENT))) {
            const char* rows[][2] = {{"Name", "Doe^Jane"}, {"Patient ID", "PX-1043"}, {"Birth date", "1971-04-02"}};
            for (int i = 0; i < 3; ++i) {
                // InsertItem makes the row and fills column 0; SetItemText can then reach column 1
                // of that row.
                patient->InsertItem(i, rows[i][0]);
                patient->SetItemText(i, 1, rows[i][1]);
            }
        }
        return TRUE;
    }
};

TEST(StyledDialogScreenshot, SampleDialogInTheProgramsLook)
{
    qm::platform::ui::EnsureApplication();
    // Needs its name: an unnamed object would be gone at the end of the line. Declared before the
    // dialog, it also outlives it.
    const qm::test::ProgramBackgrounds backgrounds;
    StyledSampleDialog dialog;
    ASSERT_TRUE(dialog.Create(0, nullptr));
    const std::string path = qm::test::ScreenshotPath("styled-dialog.png");
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, path));
    // Reads the written file back, so the pixel check applies to the very picture that is kept. A
    // failed read leaves a null image, which must be ruled out before asking for pixels.
    const QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    // The band in the title colour behind the title.
    EXPECT_EQ(QColor(shot.pixel(400, 18)), QColor(0x37, 0x8A, 0xDB));
    dialog.DestroyWindow();
    // The background set is shared by the process, so it is emptied for the tests that follow,
    // after the dialog that draws from it is gone.
    OSPGetBackgroundSet().RemoveAll();
}

}  // namespace styled_dialog_screenshot_test
