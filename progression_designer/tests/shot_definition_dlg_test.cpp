// The shot dialog by clicks: its lists, the chart that edits the shot's
// teeth, and the one check of OK.
#include "stagewright_test_support.h"

namespace shot_definition_dlg_test {

using namespace stagewright_test;
using qm::test::ClickButton;
using qm::test::InDialog;

// These tests set up the record `m_shot` of a dialog, run the dialog modally, and compare the
// record afterwards with what was clicked. Run returns the result of DoModal, and the steps must
// end the dialog themselves by OK or Cancel, for Run doesn't close it. The lists decide the
// action, orientation and flags, and the chart decides the teeth. OK is refused only for the first
// action without a tooth.
class ShotDialog : public DesignerTest {
protected:
    // Opens the dialog over the shot and runs the steps in it.
    INT_PTR Run(CShotDefinitionDlg& dialog, const std::function<void(CShotDefinitionDlg&)>& steps)
    {
        INT_PTR result = -1;
        InDialog<CShotDefinitionDlg>([&] { result = dialog.DoModal(); }, steps);
        return result;
    }
};

TEST_F(ShotDialog, ANewShotCapturesTeethAndNeedsOneTooth)
{
    CShotDefinitionDlg dialog;
    // The index counts from 0 and the title from 1, so 2 is shown as "Shot #3".
    dialog.m_shotIndex = 2;
    const INT_PTR result = Run(dialog, [&](CShotDefinitionDlg& running) {
        EXPECT_EQ(std::string(StaticText(running.GetTitle())), "Shot #3");
        EXPECT_EQ(running.GetActionList().GetCurSel(), 0);
        EXPECT_EQ(running.GetOrientationList().GetCurSel(), 0);
        EXPECT_EQ(running.GetAdditionalList().GetCurSel(), 0);
        EXPECT_EQ(running.GetActionList().GetCount(), 5);
        EXPECT_TRUE(running.GetChart().IsWindowEnabled());
        EXPECT_TRUE(running.GetOrientationList().IsWindowEnabled());
        if (std::getenv("QM_UI_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, ScreenshotPath("stagewright-shot.png")));
        }

        // Action 0 with no tooth is the one combination OK refuses. The dialog stays open, and the
        // same run goes on to correct the shot.
        ClickButton(running.GetOkButton());
        EXPECT_FALSE(running.HasEnded()) << "no tooth chosen";
        EXPECT_EQ(LastBox(), "Invalid Specification");
        EXPECT_EQ(LastBox("text"), "If you select to capture images for specific teeth, you must select at least one "
                                   "adult or deciduous tooth.");

        ClickTooth(running.GetChart(), 1);
        ClickTooth(running.GetChart(), 2);
        ClickTooth(running.GetChart(), 30);
        ClickTooth(running.GetChart(), 30);  // a second click takes it away again
        PickComboItem(running.GetOrientationList(), 3);
        // The second choice of this list sets bit 1 of the flags, stored as 2 and described as
        // "Always Prompt".
        PickComboItem(running.GetAdditionalList(), 1);
        ClickButton(running.GetOkButton());
        EXPECT_TRUE(running.HasEnded());
    });
    EXPECT_EQ(result, IDOK);
    // The one box is from the refused OK; the second OK raised none.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialog.m_shot.action, 0u);
    // Teeth 1 and 2 give bits 1 and 2, so 2 + 4 = 6. Tooth 30 was clicked twice and leaves no bit.
    EXPECT_EQ(dialog.m_shot.teethSelection.adultTeeth, 0x6u);
    EXPECT_EQ(dialog.m_shot.teethSelection.deciduousTeeth, 0u);
    EXPECT_EQ(dialog.m_shot.sensorOrientation, 3u);
    EXPECT_EQ(dialog.m_shot.flags, 2u);
    EXPECT_EQ(COSPToothProgression::DescribeShot(&dialog.m_shot), "Capture for teeth: 2, 3; Always Prompt");
}

TEST_F(ShotDialog, EveryOtherActionTurnsTheTeethOffAndNeedsNone)
{
    // The list has five actions. Number 0 is the one that takes given teeth, so 1 to 4 are the
    // others.
    for (int action = 1; action <= 4; ++action) {
        SCOPED_TRACE(action);
        CShotDefinitionDlg dialog;
        // No tooth is set, so OK would be refused if the check also applied to these actions.
        dialog.m_shot.teethSelection.adultTeeth = 0;
        const INT_PTR result = Run(dialog, [&](CShotDefinitionDlg& running) {
            PickComboItem(running.GetActionList(), action);
            EXPECT_FALSE(running.GetChart().IsWindowEnabled());
            EXPECT_FALSE(running.GetOrientationList().IsWindowEnabled());
            // Going back to the first action and away again shows that the chart is switched on
            // each change of the list, not just once.
            PickComboItem(running.GetActionList(), 0);
            EXPECT_TRUE(running.GetChart().IsWindowEnabled()) << "back to given teeth";
            PickComboItem(running.GetActionList(), action);
            ClickButton(running.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(dialog.m_shot.action, static_cast<uint32_t>(action));
    }
}

TEST_F(ShotDialog, AStoredShotShowsItsValuesAndKeepsWhatTheDialogDoesNotOffer)
{
    // Each case is stored, shown and confirmed without a change, so whatever differs afterwards
    // was altered by the dialog itself.
    struct Case {
        uint32_t action, orientation, flags;
        int shownAction, shownOrientation, shownAdditional;
        uint32_t flagsAfterOk;
    };
    // In 0x102 bit 1 selects the second choice of the third list, and bit 8, which no list shows,
    // must come back unchanged. An expected -1 is what GetCurSel returns when nothing is selected.
    const Case cases[] = {
        // Bit 0 (the highlighted shot) stays; bit 1 follows the third list.
        {1, 2, 1, 1, 2, 0, 1},
        {2, 4, 3, 2, 4, 1, 3},
        {4, 1, 0x102, 4, 1, 1, 0x102},
        // Capture type 5 and orientation 7 have no choice: nothing is shown
        // and OK keeps the stored value.
        {5, 7, 0, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        CShotDefinitionDlg dialog;
        dialog.m_shot.action = c.action;
        dialog.m_shot.sensorOrientation = c.orientation;
        dialog.m_shot.flags = c.flags;
        // A marker in a reserved byte shows that the dialog hands back the whole record, not just
        // the fields it displays.
        dialog.m_shot.reserved60[10] = 0x5A;
        const INT_PTR result = Run(dialog, [&](CShotDefinitionDlg& running) {
            EXPECT_EQ(running.GetActionList().GetCurSel(), c.shownAction);
            EXPECT_EQ(running.GetOrientationList().GetCurSel(), c.shownOrientation);
            EXPECT_EQ(running.GetAdditionalList().GetCurSel(), c.shownAdditional);
            // None of the cases has a tooth, yet OK is accepted, because none of them uses action
            // 0.
            ClickButton(running.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(dialog.m_shot.action, c.action);
        EXPECT_EQ(dialog.m_shot.sensorOrientation, c.orientation);
        EXPECT_EQ(dialog.m_shot.flags, c.flagsAfterOk);
        EXPECT_EQ(dialog.m_shot.reserved60[10], 0x5A);
    }
}

TEST_F(ShotDialog, CancelEndsWithoutTheCheckAndTheSpeciesComesFromThePrograms)
{
    // Set before the dialog opens, since it takes the species at that point. SetUp puts the value
    // back to 0 for the next test.
    theStagewrightSpecies() = 3;
    CShotDefinitionDlg dialog;
    const INT_PTR result = Run(dialog, [&](CShotDefinitionDlg& running) {
        EXPECT_EQ(running.GetChart().species, 3u);
        // The new shot has no tooth, so OK would raise the message here; Cancel must not.
        ClickButton(running.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(boxes.empty());
    // Cancel doesn't undo this: the caller's record carries the species even though the dialog was
    // left without OK.
    EXPECT_EQ(dialog.m_shot.teethSelection.species, 3u) << "written into the record as the dialog opened";
}

}  // namespace shot_definition_dlg_test
