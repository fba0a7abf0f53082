// The designers' shared dialog helpers: a dialog placed in dialog units
// opens filling the work area, maximised once its modal run shows it, and
// the button bar's entries carry the designers' colours and translations,
// the command buttons their help and the controls the program background.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>

#include "controls/designer_dialog_helpers.h"
#include "controls/dialog_base.h"
#include "dialog_test_support.h"
#include "platform/ui/system_metrics.h"
#include "utility_ui/background_set.h"
#include "utility/translator.h"

namespace designer_dialog_helpers_test {

using qm::test::Soon;

class PlacedDialog : public COCTRLPDialog {
public:
    COCTRLPGraphicButtonListCtrl buttons;
    COCTRLPButtonWithHelp ok;
    CRect sizedWindow, unitRect;
    PlacedDialog() : COCTRLPDialog(500, nullptr)
    {
        SetTemplateCaption("Placed");
        SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    }

protected:
    void CreateControls() override
    {
        unitRect = qm::controls::DialogUnits(*this, 5, 5, 100, 200);
        buttons.Create(WS_CHILD | WS_VISIBLE, unitRect, this, 1087);
        qm::controls::AddDesignerButton(buttons, 1009, 0, "Create", "Makes one.", TRUE);
        qm::controls::AddDesignerButton(buttons, 1010, 0, "Delete", "Removes one.", FALSE);
        ok.Create("OK", WS_CHILD | WS_VISIBLE, qm::controls::DialogUnits(*this, 110, 5, 60, 30), this, IDOK);
        qm::controls::SizeClientInUnits(*this, 300, 250);
        GetWindowRect(sizedWindow);
    }
    BOOL OnInitDialog() override
    {
        COCTRLPDialog::OnInitDialog();
        qm::controls::SetUpDesignerButton(ok, 0, "Accept the current settings.");
        qm::controls::TakeProgramBackground(buttons.background);
        return TRUE;
    }
    void PlaceWindow() override { qm::controls::ShowMaximised(*this); }
};

TEST(DesignerDialogHelpers, PlaceInDialogUnitsOpenMaximisedAndColourTheButtons)
{
    qm::platform::ui::EnsureApplication();
    // The program's only background, which is also the default every window asks for.
    OSPGetBackgroundSet().RemoveAll();
    COSPBackground* program = OSPGetBackgroundSet().Add(1, 0);
    program->SetColor(RGB(10, 20, 30));
    struct Removal {
        ~Removal() { OSPGetBackgroundSet().RemoveAll(); }
    } removal;
    PlacedDialog dialog;
    RECT work{};
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    bool checked = false;
    std::function<void()> check = [&] {
        if (!dialog.GetWidget()->isMaximized()) {
            Soon(check, 10);
            return;
        }
        checked = true;
        CRect window;
        dialog.GetWindowRect(window);
        EXPECT_EQ(window, CRect(work));
        dialog.EndDialog(IDOK);
    };
    Soon(check);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_TRUE(checked);

    // Dialog units scale with the dialog's font: twice the units, twice the pixels.
    CRect twice = qm::controls::DialogUnits(dialog, 10, 10, 200, 400);
    EXPECT_EQ(twice.Width(), 2 * dialog.unitRect.Width());
    EXPECT_GT(dialog.unitRect.Width(), 100);
    EXPECT_GT(dialog.sizedWindow.Width(), 300);

    ASSERT_EQ(dialog.buttons.GetCount(), 2);
    for (const auto& entry : dialog.buttons.entries) {
        EXPECT_EQ(entry->captionColor, qm::controls::kDesignerBlue);
        EXPECT_EQ(entry->secondLineColor, qm::controls::kDesignerNavy);
        EXPECT_EQ(entry->transparentColor, qm::controls::kDesignerGrey);
    }
    EXPECT_EQ(dialog.buttons.entries[0]->caption, OSPTranslate("Create"));
    EXPECT_EQ(dialog.buttons.entries[1]->secondLine, OSPTranslate("Removes one."));
    EXPECT_TRUE(dialog.buttons.entries[0]->enabled);
    EXPECT_FALSE(dialog.buttons.entries[1]->enabled);
    EXPECT_EQ(dialog.ok.GetHelpText(), "Accept the current settings.");
    EXPECT_EQ(dialog.buttons.background.m_color, RGB(10, 20, 30));
}

}  // namespace designer_dialog_helpers_test
