// The progression dialog by clicks and typing: the shot list and its
// commands, the chart's highlighted shot and the checks of OK.
#include "stagewright_test_support.h"
#include "testsupport/window_pixels.h"

namespace progression_dlg_test {

using namespace stagewright_test;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::ClickListRow;
using qm::test::InDialog;

// Makes a shot with everything else zero. The adult teeth are a bit mask in which bit 0 is tooth
// 1, so a mask of 4 is listed as tooth 3.
_OSPToothProgressionEntry Shot(uint32_t action, uint64_t adult = 0, uint32_t orientation = 0)
{
    _OSPToothProgressionEntry shot{};
    shot.action = action;
    shot.teethSelection.adultTeeth = adult;
    shot.sensorOrientation = orientation;
    return shot;
}

// Runs the real dialog modally and works it by clicks. The message boxes it raises are recorded,
// and the tests give their answers in advance.
class ProgressionDialog : public DesignerTest {
protected:
    // The steps run while DoModal is still active, so they have to finish by closing the dialog.
    // The starting value of -1 differs from IDOK and IDCANCEL and would show that no result came
    // back.
    INT_PTR Run(CProgressionDlg& dialog, const std::function<void(CProgressionDlg&)>& steps)
    {
        INT_PTR result = -1;
        InDialog<CProgressionDlg>([&] { result = dialog.DoModal(); }, steps);
        return result;
    }
    // Collects one column from top to bottom, so a test can compare order and count in a single
    // check.
    static std::vector<std::string> Rows(CListCtrl& list, int column)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.emplace_back(list.GetItemText(i, column).GetString());
        return rows;
    }
    // Edit, Delete, Up and Down go together, as they all need a selected shot. Add needs none and
    // is expected to be enabled in both cases.
    static void ExpectShotCommands(CProgressionDlg& dialog, bool enabled)
    {
        for (UINT id : {CProgressionDlg::ID_EDIT, CProgressionDlg::ID_DELETE, CProgressionDlg::ID_UP,
                        CProgressionDlg::ID_DOWN})
            EXPECT_EQ(IsGraphicButtonEnabled(dialog.GetButtons(), id), enabled) << id;
        EXPECT_TRUE(IsGraphicButtonEnabled(dialog.GetButtons(), CProgressionDlg::ID_ADD));
    }
};

TEST_F(ProgressionDialog, AnEmptyProgressionShowsTheNoShotsRowAndAddsAShotByClickingTeeth)
{
    CProgressionDlg dialog;
    const INT_PTR result = Run(dialog, [&](CProgressionDlg& running) {
        CListCtrl& shots = running.GetShotList();
        ASSERT_EQ(shots.GetItemCount(), 1);
        EXPECT_EQ(std::string(shots.GetItemText(0, 0)), CProgressionDlg::kNoShotsText);
        // The data of -1 marks the row as a notice and not a shot, which is why clicking it below
        // still gives a selected shot of -1.
        EXPECT_EQ(static_cast<intptr_t>(shots.GetItemData(0)), -1);
        ClickListRow(shots, 0);
        EXPECT_EQ(running.SelectedShot(), -1);
        ExpectShotCommands(running, false);
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_EDIT);  // disabled: nothing opens

        // The click on Add does not return until the shot dialog closes, so it is passed to
        // InDialog as the action that opens the dialog.
        InDialog<CShotDefinitionDlg>([&] { ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_ADD); },
                                     [&](CShotDefinitionDlg& shot) {
            EXPECT_EQ(std::string(StaticText(shot.GetTitle())), "Shot #1");
            // Teeth are counted from 0 here, so 13 is the tooth listed as 14 below.
            ClickTooth(shot.GetChart(), 13);
            ClickButton(shot.GetOkButton());
        });
        ASSERT_EQ(shots.GetItemCount(), 1);
        EXPECT_EQ(Rows(shots, 0), std::vector<std::string>{"Shot 1"});
        EXPECT_EQ(Rows(shots, 1), std::vector<std::string>{"Capture for teeth: 14"});
        EXPECT_EQ(Rows(shots, 2), std::vector<std::string>{"N/A"});
        EXPECT_EQ(running.SelectedShot(), 0) << "the new shot is selected";
        // The shot's row shows the shot picture (a navy ring) before its number.
        EXPECT_GT(qm::test::RowPictureCount(shots, 0, qRgb(0, 0, 128), 24), 0);
        ExpectShotCommands(running, true);
        // Bit 1 of the flags is the highlight, and adding a shot both selects and highlights it.
        EXPECT_EQ(running.m_progression.entries[0].flags & 1u, 1u) << "highlighted on the chart";

        // Deleting the only shot, answered Yes, brings the row back.
        answers = {IDYES};
        // The answer is set before this click because the question is asked and answered within
        // it.
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_DELETE);
        EXPECT_EQ(LastBox(), "Delete Shot");
        EXPECT_EQ(LastBox("text"), "Are you sure that you want to delete shot #1: Capture for teeth: 14");
        EXPECT_EQ(Rows(shots, 0), std::vector<std::string>{CProgressionDlg::kNoShotsText});
        ExpectShotCommands(running, false);
        ClickButton(running.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ProgressionDialog, OkChecksTheNameTheShotsAndOnePromptForShots)
{
    // Each case breaks one rule at most, so the expected message is clear. Action 4 is the prompt
    // for several teeth: two of them are refused even with another shot between, while one beside
    // another shot is accepted.
    struct Case {
        const char* name;
        std::vector<uint32_t> actions;
        const char* message;  // null: accepted
    };
    const Case cases[] = {
        {"", {1}, "You must specify a name for this progression."},
        {"   ", {1}, "You must specify a name for this progression."},
        {"Bite wings", {}, "You must have at least one shot specified for this progression."},
        {"Bite wings", {4, 1, 4},
         "You may only have one 'Prompt For Shots' entry in a progression.  Please remove the extra shots before "
         "continuing."},
        {"  Bite wings ", {4, 1}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.name + "'");
        // Cleared for each case, so that a box from an earlier one cannot count for this one.
        boxes.clear();
        CProgressionDlg dialog;
        for (uint32_t action : c.actions)
            dialog.m_progression.entries.push_back(Shot(action));
        const INT_PTR result = Run(dialog, [&](CProgressionDlg& running) {
            ClearAndType(running.GetNameEdit(), c.name);
            ClearAndType(running.GetDescriptionEdit(), " Four shots ");
            ClickButton(running.GetOkButton());
            if (c.message) {
                // A refused OK must leave the dialog open. It is then closed by Cancel, which is
                // why the refused cases expect IDCANCEL below.
                EXPECT_FALSE(running.HasEnded());
                EXPECT_EQ(LastBox(), "Invalid Specification");
                EXPECT_EQ(LastBox("text"), c.message);
                ClickButton(running.GetCancelButton());
            }
        });
        EXPECT_EQ(result, c.message ? IDCANCEL : IDOK);
        if (!c.message) {
            EXPECT_TRUE(boxes.empty());
        }
        // Stored trimmed as OK is pressed, whatever the checks say.
        EXPECT_EQ(dialog.m_progression.name, CString(c.name).Trim());
        // The blanks typed around the description are gone too, in the refused cases as well as
        // the accepted one.
        EXPECT_EQ(std::string(dialog.m_progression.description), "Four shots");
    }
}

TEST_F(ProgressionDialog, MoveUpOnShotThreeSelectsItAsTheSecondRow)
{
    CProgressionDlg dialog;
    dialog.m_progression.name = "Four";
    // Each shot can be told apart by its text: tooth 1 with the sensor up, a prompt, tooth 3 with
    // the sensor right, and a continuous capture.
    dialog.m_progression.entries = {Shot(0, 1, 1), Shot(1), Shot(0, 4, 4), Shot(2)};
    const INT_PTR result = Run(dialog, [&](CProgressionDlg& running) {
        CListCtrl& shots = running.GetShotList();
        EXPECT_EQ(running.SelectedShot(), -1) << "nothing selected as it opens";
        EXPECT_EQ(Rows(shots, 2), (std::vector<std::string>{"Up", "N/A", "Right", "N/A"}));
        ClickListRow(shots, 2);
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_UP);
        EXPECT_EQ(running.SelectedShot(), 1);
        // The third shot has changed places with the second, so tooth 3 now stands before the
        // prompt.
        EXPECT_EQ(Rows(shots, 1), (std::vector<std::string>{"Capture for teeth: 1", "Capture for teeth: 3",
                                                             "Prompt user for teeth",
                                                             "Continuous capture with no prompts"}));
        // The numbers belong to the positions and not to the shots, so they read 1 to 4 after any
        // move.
        EXPECT_EQ(Rows(shots, 0), (std::vector<std::string>{"Shot 1", "Shot 2", "Shot 3", "Shot 4"}));
        // Only the selected shot is highlighted.
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(running.m_progression.entries[i].flags & 1u, i == 1 ? 1u : 0u) << i;
        // The first shot moved up, or the last moved down, stays and stays selected.
        ClickListRow(shots, 0);
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_UP);
        EXPECT_EQ(running.SelectedShot(), 0);
        ClickListRow(shots, 3);
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_DOWN);
        EXPECT_EQ(running.SelectedShot(), 3);
        ClickListRow(shots, 0);
        // Moves tooth 1 below tooth 3, which leaves the order 3, 1, prompt, continuous. The checks
        // on entry 1 from here on rely on tooth 1 being there.
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_DOWN);
        EXPECT_EQ(running.SelectedShot(), 1);
        EXPECT_EQ(std::string(shots.GetItemText(1, 1)), "Capture for teeth: 1");
        // The picture is written only when the environment variable is set, so an ordinary run
        // leaves no file behind.
        if (std::getenv("QM_UI_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, ScreenshotPath("stagewright-progression.png")));
        }

        // Edit by double click; Cancel keeps the shot.
        InDialog<CShotDefinitionDlg>([&] { qm::test::DoubleClickListRow(shots, 1); }, [&](CShotDefinitionDlg& shot) {
            EXPECT_EQ(std::string(StaticText(shot.GetTitle())), "Shot #2");
            // The shot dialog was given the shot of the clicked row: mask 1 is tooth 1.
            EXPECT_EQ(shot.m_shot.teethSelection.adultTeeth, 1u);
            ClickButton(shot.GetCancelButton());
        });
        EXPECT_EQ(running.m_progression.entries[1].teethSelection.adultTeeth, 1u);
        // Delete answered No keeps it and the selection.
        answers = {IDNO};
        // With No as the answer, the count and the selection must come through unchanged.
        ClickGraphicButton(running.GetButtons(), CProgressionDlg::ID_DELETE);
        EXPECT_EQ(running.m_progression.entries.size(), 4u);
        EXPECT_EQ(running.SelectedShot(), 1);
        ClickButton(running.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(dialog.m_progression.entries.size(), 4u);
    // Checked again after OK on the caller's object, to show that the moved order is what the
    // dialog hands back.
    EXPECT_EQ(dialog.m_progression.entries[1].teethSelection.adultTeeth, 1u);
    EXPECT_EQ(dialog.m_progression.entries[1].flags, 1u) << "the highlight is stored with the progression";
}

TEST_F(ProgressionDialog, AClickOnAShotsMarkSelectsItsRow)
{
    CProgressionDlg dialog;
    dialog.m_progression.name = "Marks";
    // The masks 0x3 and 0x3000 are teeth 1 and 2 and teeth 13 and 14, far enough apart to give two
    // separate marks.
    dialog.m_progression.entries = {Shot(0, 0x3), Shot(0, 0x3000)};
    const INT_PTR result = Run(dialog, [&](CProgressionDlg& running) {
        COCTRLPToothControl_HumanProgression& chart = running.GetChart();
        chart.UpdateWindow();
        // The chart is told to paint first, and the test then waits up to 5000 milliseconds for
        // both marks, as their positions are needed for the clicks.
        qm::test::RunUntil([&] { return chart.hitAreas.GetCount() == 2; }, 5000);
        ASSERT_EQ(chart.hitAreas.GetCount(), 2);
        // The order of the marks is not assumed. Each one carries the index of its shot in its
        // first value, and a click at its centre has to select that row.
        for (int k = 0; k < 2; ++k) {
            const _OSPRectangleTrackerEntry& mark = chart.hitAreas.GetAt(k);
            const CPoint centre((mark.left + mark.right) / 2, (mark.top + mark.bottom) / 2);
            qm::test::Click(chart, centre);
            EXPECT_EQ(running.SelectedShot(), static_cast<int>(mark.values[0])) << k;
        }
        ClickButton(running.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace progression_dlg_test
