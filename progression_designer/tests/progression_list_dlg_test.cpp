// Stagewright's main window by clicks and typing over a private data root:
// progressions made by clicking teeth are saved at once into "Bin" and read
// back by the Python reader; duplicate, edit, delete and the selection rules.
#include "stagewright_test_support.h"
#include "testsupport/window_pixels.h"

namespace progression_list_dlg_test {

using namespace stagewright_test;
using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::ClickListRow;
using qm::test::InDialog;

// These tests drive the running main window and then check the result in the list, in the static
// texts and in the files on disk. Run opens the window modally, hands it to the steps of a test
// and closes it, while MakeInProgressionDialog nests the progression dialog and the shot dialogs
// inside those steps. Message boxes take their replies from `answers` and are recorded in `boxes`,
// so a reply has to be queued before the click that raises its box. An ASSERT inside the steps
// leaves only that lambda: the window is still closed and the checks after Run still execute.
class ListDialog : public DesignerTest {
protected:
    // Runs the steps in the running list dialog, then closes it by its Close button.
    void Run(const std::function<void(CProgressionListDlg&)>& steps)
    {
        CProgressionListDlg dialog;
        // Starts at -1 so that a DoModal that never returned a result can't be mistaken for
        // IDCANCEL.
        INT_PTR result = -1;
        InDialog<CProgressionListDlg>([&] { result = dialog.DoModal(); }, [&](CProgressionListDlg& running) {
            steps(running);
            ClickGraphicButton(running.GetButtons(), IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    // The state expected when the window opens and again after each create, duplicate, edit or
    // delete: the prompt text in place of a name, no summary, no entries in the current
    // progression.
    static void ExpectNothingSelected(CProgressionListDlg& dialog)
    {
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 0u);
        EXPECT_EQ(std::string(StaticText(dialog.GetNameStatic())), CProgressionListDlg::kPickText);
        EXPECT_EQ(std::string(StaticText(dialog.GetSummaryStatic())), "");
        EXPECT_TRUE(dialog.GetCurrent().entries.empty());
        // These three commands act on the selected progression, so they are off without one;
        // Create needs no selection and stays on.
        for (UINT id : {CProgressionListDlg::ID_DUPLICATE, CProgressionListDlg::ID_EDIT, CProgressionListDlg::ID_DELETE})
            EXPECT_FALSE(IsGraphicButtonEnabled(dialog.GetButtons(), id)) << id;
        EXPECT_TRUE(IsGraphicButtonEnabled(dialog.GetButtons(), CProgressionListDlg::ID_CREATE));
    }
    // Gives the first row whose name column matches. ADD_FAILURE doesn't stop the caller, so the
    // caller has to check for -1 before it uses the row.
    static int RowNamed(CListCtrl& list, const char* name)
    {
        for (int i = 0; i < list.GetItemCount(); ++i)
            if (list.GetItemText(i, 0) == name)
                return i;
        ADD_FAILURE() << "no row " << name;
        return -1;
    }
    // In the progression dialog the command opens: the name typed and the
    // shots made by clicking the teeth given.
    void MakeInProgressionDialog(const std::function<void()>& command, const char* name,
                                 const std::vector<std::vector<UINT>>& shots)
    {
        // The progression dialog is modal inside the list dialog, and each shot dialog is modal
        // inside it in turn. All are closed by OK, innermost first.
        InDialog<CProgressionDlg>(command, [&](CProgressionDlg& progression) {
            // A null name leaves the text the dialog opened with.
            if (name)
                ClearAndType(progression.GetNameEdit(), name);
            // Shots are added to those already there, so editing a progression of two shots with
            // one more given here ends with three.
            for (const std::vector<UINT>& teeth : shots)
                InDialog<CShotDefinitionDlg>(
                    [&] { ClickGraphicButton(progression.GetButtons(), CProgressionDlg::ID_ADD); },
                    [&](CShotDefinitionDlg& shot) {
                        // Teeth are counted from 0 here but from 1 in the texts: clicking 2 and 3
                        // selects teeth 3 and 4.
                        for (UINT tooth : teeth)
                            ClickTooth(shot.GetChart(), tooth);
                        ClickButton(shot.GetOkButton());
                    });
            ClickButton(progression.GetOkButton());
        });
    }
};

TEST_F(ListDialog, TwoBiteWingsMadeByClickingTeethSaveAsTwoFiles)
{
    Run([&](CProgressionListDlg& running) {
        EXPECT_EQ(running.GetList().GetItemCount(), 0) << "an empty folder";
        ExpectNothingSelected(running);
        // The same name is used twice on purpose: the second save must get a file of its own and
        // not replace the first.
        for (int copy = 0; copy < 2; ++copy)
            MakeInProgressionDialog([&] { ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_CREATE); },
                                    "Bite wings", {{2, 3}, {12, 13}});
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(running.GetList().GetItemCount(), 2);
        ExpectNothingSelected(running);
        // Each row shows the progression picture (a navy-edged page) before its name.
        for (int row = 0; row < 2; ++row)
            EXPECT_GT(qm::test::RowPictureCount(running.GetList(), row, qRgb(0, 0, 128), 24), 0) << row;
        // Column 2 holds the full path, the only thing that tells two rows of the same name apart.
        // Column 0 is the name and column 1 the description.
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, 2)), (Bin() / "Bite wings.Progression").string());
        // Picked, the saved progression is drawn: a numbered mark for each shot.
        ClickListRow(running.GetList(), 0);
        COCTRLPToothControl_HumanProgression& chart = running.GetChart();
        chart.UpdateWindow();
        // The marks need not be there as soon as the row is clicked, so events are run until the
        // chart holds one hit area for each of the two shots, or the time limit passes.
        EXPECT_TRUE(qm::test::RunUntil([&] { return chart.hitAreas.GetCount() == 2; }, 5000));
        EXPECT_EQ(std::string(StaticText(running.GetSummaryStatic())),
                  "Progression contains 2 entries\nAdult dentition specification only");
    });
    // ProgressionFiles sorts by character code, and '.' comes before '_', so the unnumbered file
    // stands first.
    EXPECT_EQ(ProgressionFiles(), (std::vector<std::string>{"Bite wings.Progression", "Bite wings_2.Progression"}));
    for (const char* file : {"Bite wings.Progression", "Bite wings_2.Progression"}) {
        SCOPED_TRACE(file);
        std::map<std::string, std::string> read = ReadWithPython(Bin() / file);
        // operator[] gives an empty string for a key the reader didn't print, so this holds both
        // for an empty error and for none.
        EXPECT_EQ(read["error"], "");
        EXPECT_EQ(read["version"], "2");
        EXPECT_EQ(read["name"], "Bite wings");
        EXPECT_EQ(read["count"], "2");
        EXPECT_EQ(read["pairs"], "0");
        EXPECT_EQ(read["trailing"], "0");
        // The second shot: action 0 and the adult mask of teeth 13 and 14 at offset 32.
        const std::string second = read["step_1"];
        // The step is printed as hex, two digits a byte, so 208 digits are a record of 104 bytes.
        // The check must stop the test, because substr throws when its start lies past the end of
        // a shorter string.
        ASSERT_EQ(second.size(), 208u);
        // Digits 16 to 23 are bytes 8 to 11, the action.
        EXPECT_EQ(second.substr(16, 8), "00000000");
        // Clicks on 12 and 13 set bits 12 and 13, which is 0x3000. With the lowest byte first that
        // is stored as 00 30 followed by six zero bytes.
        EXPECT_EQ(second.substr(64, 16), "0030000000000000");
    }
    // The same file is read by the program's own reader too, so that both readers are shown to
    // agree on what was saved.
    COSPToothProgression back;
    ASSERT_TRUE(back.Read((Bin() / "Bite wings.Progression").c_str())) << OSPLastError.GetString();
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(COSPToothProgression::DescribeShot(&back.entries[0]), "Capture for teeth: 3, 4");
}

TEST_F(ListDialog, ASelectedProgressionShowsItsNamesSummaryAndCommands)
{
    // The ASSERT in WriteNamed returns only from that helper; this wrapper makes its failure end
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(WriteNamed({"a.Progression=Zebra", "b.Progression=!damaged", "c.Progression=Apple"}));
    {
        COSPToothProgression mixed;
        mixed.name = "Mixed";
        mixed.description = "Both dentitions";
        // The braces zero each entry, so only the field set below differs: adult bit 0, deciduous
        // bit 1, and action 3 for the continuous capture. Together they call for each line of the
        // summary expected later.
        _OSPToothProgressionEntry adult{}, deciduous{}, continuous{};
        adult.teethSelection.adultTeeth = 1;
        deciduous.teethSelection.deciduousTeeth = 2;
        continuous.action = 3;
        mixed.entries = {adult, deciduous, continuous};
        ASSERT_TRUE(mixed.Write((Bin() / "mixed.Progression").c_str()));
    }
    Run([&](CProgressionListDlg& running) {
        CListCtrl& list = running.GetList();
        // Four files lie in the folder. The later steps use fixed row numbers, so a wrong count
        // ends them here.
        ASSERT_EQ(list.GetItemCount(), 3) << "the damaged file gets no row";
        EXPECT_EQ(std::string(list.GetItemText(0, 0)), "Apple") << "sorted by name";
        EXPECT_EQ(std::string(list.GetItemText(1, 0)), "Mixed");
        EXPECT_EQ(std::string(list.GetItemText(2, 0)), "Zebra");
        EXPECT_EQ(std::string(list.GetItemText(0, 1)), "Made for c.Progression");
        ExpectNothingSelected(running);

        // Row 1 is "Mixed" once the names are sorted, although its file was written last.
        ClickListRow(list, 1);
        EXPECT_EQ(std::string(StaticText(running.GetNameStatic())), "Mixed");
        EXPECT_EQ(std::string(StaticText(running.GetDescriptionStatic())), "Both dentitions");
        EXPECT_EQ(std::string(StaticText(running.GetSummaryStatic())),
                  "Progression contains 3 entries\nProgression contains continuous capture entries\nMixed dentition");
        for (UINT id : {CProgressionListDlg::ID_DUPLICATE, CProgressionListDlg::ID_EDIT, CProgressionListDlg::ID_DELETE})
            EXPECT_TRUE(IsGraphicButtonEnabled(running.GetButtons(), id)) << id;
        EXPECT_TRUE(running.GetChart().showAdult);

        // Two shots of the Python writer: given adult teeth, then a prompt.
        ClickListRow(list, 0);
        EXPECT_EQ(std::string(StaticText(running.GetSummaryStatic())),
                  "Progression contains 2 entries\nProgression contains prompted entries\n"
                  "Adult dentition specification only");
        // The picture for the documentation is written only when this variable is set; an ordinary
        // run skips it.
        if (std::getenv("QM_UI_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, ScreenshotPath("stagewright.png")));
        }

        // Cancel in the progression dialog and No to the deletion keep the selection.
        InDialog<CProgressionDlg>([&] { ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_EDIT); },
                                  [&](CProgressionDlg& progression) { ClickButton(progression.GetCancelButton()); });
        EXPECT_EQ(std::string(StaticText(running.GetNameStatic())), "Apple");
        // Queued before the click, since the question is raised and answered while the click is
        // being handled.
        answers = {IDNO};
        ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_DELETE);
        EXPECT_EQ(LastBox(), "Delete Progression?");
        EXPECT_EQ(LastBox("text"), "Are you sure that you want to delete the 'Apple' progression?");
        EXPECT_EQ(list.GetSelectedCount(), 1u);
        EXPECT_EQ(std::string(StaticText(running.GetNameStatic())), "Apple");
    });
    // All four files remain: the refused deletion removed nothing, and the damaged file is left on
    // disk although it has no row.
    EXPECT_EQ(ProgressionFiles().size(), 4u);
}

TEST_F(ListDialog, DuplicateEditWithARenameAndDelete)
{
    ASSERT_NO_FATAL_FAILURE(WriteNamed({"Front teeth.Progression=Front teeth"}));
    // `copy` is the path the program is expected to choose itself; the test doesn't create it.
    const fs::path original = Bin() / "Front teeth.Progression", copy = Bin() / "Front teeth_2.Progression";
    Run([&](CProgressionListDlg& running) {
        CListCtrl& list = running.GetList();
        // Duplicated unchanged: a second file of the same progression ending in _2.
        ClickListRow(list, 0);
        InDialog<CProgressionDlg>([&] { ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_DUPLICATE); },
                                  [&](CProgressionDlg& progression) {
            CString name;
            progression.GetNameEdit().GetWindowText(name);
            // The duplicate opens under the name of its source. The number goes into the file name
            // only, not into the progression's name.
            EXPECT_EQ(std::string(name), "Front teeth");
            ClickButton(progression.GetOkButton());
        });
        ExpectNothingSelected(running);
        ASSERT_EQ(list.GetItemCount(), 2);
        std::map<std::string, std::string> first = ReadWithPython(original), second = ReadWithPython(copy);
        EXPECT_EQ(second["name"], "Front teeth");
        EXPECT_EQ(second["description"], first["description"]);
        EXPECT_EQ(second["count"], "2");
        EXPECT_EQ(second["step_1"], first["step_1"]) << "every byte of the shot carried";

        // The copy edited by a double click on its row and renamed: its file stays.
        const int row = std::string(list.GetItemText(0, 2)) == copy.string() ? 0 : 1;
        ClickListRow(list, row);
        // The double click stands in for the Edit button. Teeth 0 and 1 become a third shot after
        // the two that were duplicated.
        MakeInProgressionDialog([&] { qm::test::DoubleClickListRow(list, row); }, "Molars", {{0, 1}});
        ExpectNothingSelected(running);
        // The list is sorted by name and is filled again after the edit, so the row number from
        // before can't be relied on.
        const int renamed = RowNamed(list, "Molars");
        ASSERT_GE(renamed, 0);
        // The path is fixed when the file is first made; a later change of name alters only what
        // the file contains.
        EXPECT_EQ(std::string(list.GetItemText(renamed, 2)), copy.string());
        EXPECT_EQ(ReadWithPython(copy)["count"], "3");

        // Deleted, answered Yes.
        ClickListRow(list, renamed);
        answers = {IDYES};
        ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_DELETE);
        EXPECT_EQ(LastBox("text"), "Are you sure that you want to delete the 'Molars' progression?");
        ExpectNothingSelected(running);
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(std::string(list.GetItemText(0, 0)), "Front teeth");
    });
    // Only the copy is gone; the progression it was duplicated from keeps its file.
    EXPECT_EQ(ProgressionFiles(), std::vector<std::string>{"Front teeth.Progression"});
}

// The slash and the colon each become '_' in the file name, while the space and the dot stay. The
// name stored and listed is the one typed.
TEST_F(ListDialog, ANameThatCannotBeAFileNameSavesUnderItsSafeForm)
{
    Run([&](CProgressionListDlg& running) {
        MakeInProgressionDialog([&] { ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_CREATE); },
                                "Q1/Q2: v1.5", {{4}});
        EXPECT_TRUE(boxes.empty()) << LastBox("text");
        EXPECT_EQ(running.GetList().GetItemCount(), 1);
        EXPECT_EQ(std::string(running.GetList().GetItemText(0, 0)), "Q1/Q2: v1.5");
    });
    EXPECT_EQ(ProgressionFiles(), std::vector<std::string>{"Q1_Q2_ v1.5.Progression"});
}

TEST_F(ListDialog, ASaveThatCannotBeWrittenIsReportedAndTheListIsReadAgain)
{
    // The folder must go after the window has opened, so that it is the save that fails and not
    // the start.
    Run([&](CProgressionListDlg& running) {
        // The folder goes while the program runs: nothing can be written there.
        fs::remove_all(Bin());
        MakeInProgressionDialog([&] { ClickGraphicButton(running.GetButtons(), CProgressionListDlg::ID_CREATE); },
                                "Bite wings", {{2}});
        EXPECT_EQ(LastBox(), "Error Saving File");
        EXPECT_EQ(LastBox("text"), "The new progression could not be saved: Unable to write to the tooth progression "
                                   "file: '" +
                                       (Bin() / "Bite wings.Progression").string() + "'");
        EXPECT_EQ(running.GetList().GetItemCount(), 0);
        ExpectNothingSelected(running);
    });
    // The failed save didn't make the folder again. ProgressionFiles can't be used here, as its
    // directory_iterator throws when the folder is missing.
    EXPECT_FALSE(fs::exists(Bin()));
}

// Runs without the DesignerTest fixture, so it makes a data root of its own and points the
// variable at it before asking for the folders.
TEST(StagewrightFolders, TheProgramFoldersAreTheDataRootsBin)
{
    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT"};
    qm::test::TempFolder root{"qm-stagewright-folders"};
    setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
    const fs::path bin = root.path() / "Bin";
    fs::create_directories(bin);
    EXPECT_EQ(std::string(GetProgressionFolder()), bin.string());
    EXPECT_EQ(std::string(GetTeethDefinitionPath()), (bin / "OSP_TeethDefinition.TDF").string());
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        const char* expected;
    };
    // The number starts at 2 and goes up until the name is free: with the plain file and _2
    // present, the result is _3. Characters unfit for a file name are replaced one for one.
    const Case cases[] = {
        {"Bite wings", {}, "Bite wings.Progression"},
        {"Bite wings", {"Bite wings.Progression"}, "Bite wings_2.Progression"},
        {"Bite wings", {"Bite wings.Progression", "Bite wings_2.Progression"}, "Bite wings_3.Progression"},
        {"a\\b*c", {}, "a_b_c.Progression"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // One letter is no valid progression, but only the file's existence counts here. The
        // temporary stream closes at the end of its statement, so the file is in place before the
        // path is asked for.
        for (const char* file : c.existing)
            std::ofstream(bin / file) << "x";
        EXPECT_EQ(std::string(MakeNewProgressionPath(c.name)), (bin / c.expected).string());
        // Each case cleans up after itself, so the next one starts from an empty folder.
        for (const char* file : c.existing)
            fs::remove(bin / file);
    }
}

}  // namespace progression_list_dlg_test
