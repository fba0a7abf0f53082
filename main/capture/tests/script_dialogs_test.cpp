// The capture script dialogs driven by real clicks, typing and drags,
// offscreen, over a data root with progression files from the progression
// tests' writer and test capture plug-ins. QM_CAPTURE_DOC_DIR=docs writes
// docs/capture-scripts.png, docs/capture-script.png and
// docs/capture-script-step.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "capture/capture_script_dlg.h"
#include "capture/capture_script_step_dlg.h"
#include "capture/capture_scripts_dlg.h"
#include "capture/ixdll_manager.h"
#include "capture/progression_manager.h"
#include "capture_test_support.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/modality_tables.h"
#include "picture_test_support.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "script_test_support.h"
#include "utility/translator.h"

namespace script_dialogs_test {
namespace {

using qm::capture::CCaptureScript;
using qm::capture::CCaptureScriptDlg;
using qm::capture::CCaptureScriptEntry;
using qm::capture::CCaptureScripts;
using qm::capture::CCaptureScriptsDlg;
using qm::capture::CCaptureScriptStepDlg;
using qm::capture::GetCaptureScripts;
using qm::test::ClickButton;
using qm::test::ClickListRow;
using qm::test::InDialog;

void Screenshot(CWnd& window, const char* name)
{
    // Does nothing unless QM_CAPTURE_DOC_DIR is set, so the tests can call it at any point without
    // a condition of their own.
    if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, std::string(docs) + "/" + name));
    }
}

// Puts the step order into one string for comparing. Each code is followed by a blank, the last
// one too, so steps PX and IO give "PX IO ". Expected strings need that closing blank.
std::string Order(const CCaptureScript& script)
{
    std::string text;
    for (int i = 0; i < script.GetStepCount(); ++i)
        text += script.GetStep(i)->m_modality.GetString() + std::string(" ");
    return text;
}

// Collects the first text of each entry from top to bottom, including the "-" that stands for no
// choice.
std::vector<std::string> FirstTexts(COCTRLPComboBox& box)
{
    std::vector<std::string> texts;
    for (int i = 0; i < box.GetCount(); ++i)
        texts.emplace_back(box.GetEntry(i)->GetFirstText().GetString());
    return texts;
}

// Sets up a data root with four progression files and the three default scripts. The script list,
// progression list, plug-in manager and configuration are shared by the whole process, so TearDown
// restores or empties what the tests change in them.
class ScriptDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        const auto written = qm::test::RunCommand(
            {"python3", std::string(QM_SOURCE_DIR) + "/controls/tests/data/write_progressions.py", "--named",
             m_root.Bin().string(), "FMX_18.Progression=Full mouth", "BWX.Progression=Bitewings",
             "Sensor_Orientation_Map.Progression=Orientation", "Anterior.Progression=anteriors"});
        ASSERT_EQ(written.exitCode, 0) << written.output;
        // The progression list is shared and may be empty or hold another root's entries. It is
        // read again once the writer has put the files in place.
        qm::capture::GetProgressionManager().Reload();
        // Only these three settings are changed by the tests. The list is copied with Copy, so
        // that later changes to the configuration do not reach the saved one.
        m_saved.m_worklistModalityChoice = theConfiguration.m_worklistModalityChoice;
        m_saved.m_descriptiveModalityNames = theConfiguration.m_descriptiveModalityNames;
        m_saved.m_worklistModalities.Copy(theConfiguration.m_worklistModalities);
        GetCaptureScripts().RemoveAll();
        GetCaptureScripts().IsUnchanged();  // no file: the three defaults
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it has to go before the fixture does.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        theConfiguration.m_worklistModalityChoice = m_saved.m_worklistModalityChoice;
        theConfiguration.m_descriptiveModalityNames = m_saved.m_descriptiveModalityNames;
        theConfiguration.m_worklistModalities.Copy(m_saved.m_worklistModalities);
        // The plug-ins are unloaded while the data root they were installed in still exists:
        // m_root is destroyed only after TearDown.
        qm::capture::GetIXDLLManager().UnloadAll();
        qm::capture::GetProgressionManager().RemoveAll();
        GetCaptureScripts().RemoveAll();
    }
    std::filesystem::path ScriptsFile() const { return m_root.Bin() / "CaptureScripts.DAT"; }
    // The menu's choices in order; the texts of each menu shown are kept.
    void ChooseFromMenus(std::vector<UINT> choices)
    {
        // The hook owns its copy of the choices and is mutable, so each menu shown takes the next
        // one off the front. A separator is kept as an empty text.
        qm::platform::ui::SetMenuChoiceHook([this, choices](CMenu& menu) mutable {
            std::vector<std::string> texts;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                texts.emplace_back(text.GetString());
            }
            m_menus.push_back(texts);
            // With no choices left, a menu ends as if nothing had been picked. The 0u matters:
            // both returns must have the same type for the lambda's return type to be deduced.
            if (choices.empty())
                return 0u;
            const UINT choice = choices.front();
            choices.erase(choices.begin());
            return choice;
        });
    }

    // Declared first and therefore destroyed last of the members. Its boxes hold the message boxes
    // shown so far, the latest at the back.
    qm::test::CaptureRoot m_root;
    CProgramConfigurationFields m_saved;
    std::vector<std::vector<std::string>> m_menus;
};

TEST_F(ScriptDialogs, ScriptsMadeFromACopyDeletedAndSavedOnOk)
{
    ASSERT_EQ(GetCaptureScripts().GetCount(), 3);
    // InDialog takes two functions: the first opens the dialog and the second acts on it while it
    // is open. The second has to close the dialog, here with OK at its end.
    InDialog<CCaptureScriptsDlg>([] { qm::capture::EditCaptureScripts(); }, [&](CCaptureScriptsDlg& scripts) {
        CListCtrl& list = scripts.GetList();
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_STREQ(list.GetItemText(0, 0), "FMX and Pan Exam");
        EXPECT_STREQ(list.GetItemText(0, 1), "Take an FMX followed by a PX");
        // The summary names only what a step sets: the PX step has no progression, so none is
        // mentioned.
        EXPECT_STREQ(list.GetItemText(0, 2),
                     "Step 1: Capture modality (IO), Progression (FMX_18.Progression); Step 2: Capture modality (PX)");
        // Nothing is selected yet, so there is no script for Edit or Delete to act on.
        EXPECT_FALSE(scripts.GetEditButton().IsWindowEnabled());
        EXPECT_FALSE(scripts.GetDeleteButton().IsWindowEnabled());

        // New Script with the first selected: its copy, renamed.
        ClickListRow(list, 0);
        EXPECT_TRUE(scripts.GetEditButton().IsWindowEnabled());
        // The click opens a second dialog on top of the first. This InDialog is over once the
        // script dialog has closed, so the checks after it see the updated list.
        InDialog<CCaptureScriptDlg>([&] { ClickButton(scripts.GetNewButton()); }, [&](CCaptureScriptDlg& script) {
            CString name;
            script.GetNameEdit().GetWindowText(name);
            EXPECT_STREQ(name, "FMX and Pan Exam");
            EXPECT_EQ(script.GetList().GetItemCount(), 2);
            EXPECT_STREQ(script.GetList().GetItemText(1, 0), "Step #2");
            qm::test::ClearAndType(script.GetNameEdit(), "  Copied exam ");
            ClickButton(script.GetOkButton());
        });
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_STREQ(list.GetItemText(3, 0), "Copied exam");
        // The copy has the same steps as its source, hence the same summary, but below it must
        // have an identifier of its own.
        EXPECT_STREQ(list.GetItemText(3, 2), list.GetItemText(0, 2));
        EXPECT_STRNE(scripts.m_working.GetAt(3)->m_identifier, scripts.m_working.GetAt(0)->m_identifier);
        // Each row shows the script picture in front of its name, and the
        // buttons their pictures.
        const int stepBlue = qm::test::ImageColourCount(scripts.GetRowImages(), 0, qm::test::kScriptStepBlue);
        // Each row must show as many blue pixels as the picture itself holds, and none in its
        // other columns: the picture is drawn whole, and only in front of the name.
        for (int row = 0; row < list.GetItemCount(); ++row) {
            EXPECT_EQ(qm::test::RowPictureCount(list, row, qm::test::kScriptStepBlue), stepBlue) << row;
            EXPECT_EQ(qm::test::RowOtherColumnsCount(list, row, qm::test::kScriptStepBlue), 0) << row;
        }
        for (COCTRLPButtonWithHelp* button : {&scripts.GetNewButton(), &scripts.GetEditButton(),
                                              &scripts.GetDeleteButton(), &scripts.GetOkButton(),
                                              &scripts.GetCancelButton()})
            EXPECT_NE(button->picture, nullptr);
        // More than 20 pixels of the picture's main colour is enough to tell that the picture is
        // painted; the exact number is not checked.
        EXPECT_GT(qm::test::WindowColourCount(scripts.GetOkButton(), qm::test::kPluginGreen), 20);
        EXPECT_GT(qm::test::WindowColourCount(scripts.GetCancelButton(), qm::test::kCrossRed), 20);
        EXPECT_GT(qm::test::WindowColourCount(scripts.GetNewButton(), qm::test::kPluginGreen), 20);
        EXPECT_GT(qm::test::WindowColourCount(scripts.GetDeleteButton(), qm::test::kCrossRed), 20);
        Screenshot(scripts, "capture-scripts.png");

        // Edit Script by double click keeps the identifier.
        const CString identifier = scripts.m_working.GetAt(1)->m_identifier;
        InDialog<CCaptureScriptDlg>([&] { qm::test::DoubleClickListRow(list, 1); }, [&](CCaptureScriptDlg& script) {
            qm::test::ClearAndType(script.GetDescriptionEdit(), "Edited");
            ClickButton(script.GetOkButton());
        });
        EXPECT_STREQ(list.GetItemText(1, 1), "Edited");
        EXPECT_STREQ(scripts.m_working.GetAt(1)->m_identifier, identifier);
        // Editing leaves the row selected. The next step relies on it: the right click goes to
        // another row than the selected one.
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);

        // The menu's Delete acts on the row clicked, after the question.
        ChooseFromMenus({CCaptureScriptsDlg::ID_DELETE_SCRIPT});
        // Row 2 is "PX, DX and XC Exam", while row 1 is still selected. Once row 2 is deleted,
        // "Copied exam" moves up from row 3 to row 2.
        ClickListRow(list, 2, Qt::RightButton);
        ASSERT_EQ(m_menus.size(), 1u);
        EXPECT_EQ(m_menus[0], (std::vector<std::string>{"&Edit Script", "&Delete Script", "&Delete All Scripts"}));
        EXPECT_EQ(m_root.boxes.back().caption, "Delete Capture Script?");
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_STREQ(list.GetItemText(2, 0), "Copied exam");
        EXPECT_FALSE(std::filesystem::exists(ScriptsFile()));  // nothing before OK
        // Until now all changes were made to the dialog's working scripts. OK carries them into
        // the shared list and writes the file.
        ClickButton(scripts.GetOkButton());
    });
    ASSERT_EQ(GetCaptureScripts().GetCount(), 3);
    EXPECT_STREQ(GetCaptureScripts().GetAt(2)->m_name, "Copied exam");
    const std::string listing = qm::test::ListCaptureScriptsFile(ScriptsFile());
    // The searched text starts at the "|" before the name, so whatever precedes the name on that
    // line does not matter.
    EXPECT_NE(listing.find("|FMX and XC Exam|Edited\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("|Copied exam|Take an FMX followed by a PX\nstep=IO|FMX_18.Progression|\nstep=PX||\n"),
              std::string::npos)
        << listing;
    EXPECT_EQ(listing.find("PX, DX and XC Exam"), std::string::npos);
}

TEST_F(ScriptDialogs, SelectionInsistsOnAScriptAndReturnsTheNewCopy)
{
    // Filled in by the opening function when ChooseCaptureScript returns, which is after the
    // dialog has closed, so it can be checked only below.
    CCaptureScript* chosen = nullptr;
    InDialog<CCaptureScriptsDlg>([&] { chosen = qm::capture::ChooseCaptureScript(); }, [&](CCaptureScriptsDlg& scripts) {
        // OK without a selected script: the message appears and the dialog must stay open.
        ClickButton(scripts.GetOkButton());
        ASSERT_FALSE(m_root.boxes.empty());
        EXPECT_EQ(m_root.boxes.back().text,
                  "You must select a capture script before clicking on the OK button.  To cancel the selection, "
                  "please click on the Cancel button.");
        EXPECT_FALSE(scripts.HasEnded());
        // Double click on no row does nothing.
        ClickListRow(scripts.GetList(), 2);
        // The copy of the selected third script is accepted unchanged. It becomes row 3 and is
        // selected.
        InDialog<CCaptureScriptDlg>([&] { ClickButton(scripts.GetNewButton()); },
                                    [&](CCaptureScriptDlg& script) { ClickButton(script.GetOkButton()); });
        ASSERT_EQ(scripts.GetList().GetItemCount(), 4);
        EXPECT_EQ(scripts.GetList().GetNextItem(-1, LVNI_SELECTED), 3);
        // A double click in selection mode chooses.
        qm::test::DoubleClickListRow(scripts.GetList(), 3);
    });
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(GetCaptureScripts().GetCount(), 4);
    // The result has to be the script in the shared list, not the one in the dialog's working
    // list, which ends with the dialog.
    EXPECT_EQ(chosen, GetCaptureScripts().GetAt(3));
    EXPECT_STREQ(chosen->m_name, "PX, DX and XC Exam");
    EXPECT_EQ(Order(*chosen), "PX DX XC ");
    // Name and steps equal those of the source, so the identifier alone tells the two apart.
    EXPECT_STRNE(chosen->m_identifier, GetCaptureScripts().GetAt(2)->m_identifier);
    // Choosing by double click saves the scripts just as OK does, so the new copy is in the file
    // too.
    EXPECT_TRUE(std::filesystem::exists(ScriptsFile()));
}

TEST_F(ScriptDialogs, CancelKeepsTheScriptsAndAnEmptyListOffersTheDefaults)
{
    // The first menu deletes all scripts, the second adds the defaults. A third menu would find no
    // choice left, but it would still be recorded in m_menus.
    ChooseFromMenus({CCaptureScriptsDlg::ID_DELETE_ALL, CCaptureScriptsDlg::ID_ADD_DEFAULTS});
    InDialog<CCaptureScriptsDlg>([] { qm::capture::EditCaptureScripts(); }, [&](CCaptureScriptsDlg& scripts) {
        CListCtrl& list = scripts.GetList();
        ClickListRow(list, 0, Qt::RightButton);
        EXPECT_EQ(m_root.boxes.back().caption, "Delete All Capture Scripts?");
        ASSERT_EQ(list.GetItemCount(), 0);
        // With no script the menu opens anywhere, holding only the defaults.
        ClickListRow(list, -1, Qt::RightButton);
        ASSERT_EQ(m_menus.size(), 2u);
        EXPECT_EQ(m_menus[1], (std::vector<std::string>{"&Add Defaults"}));
        EXPECT_EQ(list.GetItemCount(), 3);
        // With scripts a click below the rows shows nothing.
        ClickListRow(list, -1, Qt::RightButton);
        // The count is still 2, so no third menu was opened.
        EXPECT_EQ(m_menus.size(), 2u);
        ClickButton(scripts.GetCancelButton());
    });
    // Cancel drops the working scripts. The shared list still has its three and no file was
    // written, although the dialog had deleted and added scripts.
    EXPECT_EQ(GetCaptureScripts().GetCount(), 3);
    EXPECT_FALSE(std::filesystem::exists(ScriptsFile()));
}

TEST_F(ScriptDialogs, DraggedStepsLandWhereTheyAreDropped)
{
    // The dragged step is taken out and put in just before the step it is dropped on. For 0 onto
    // 2, PX leaves IO XC DX and goes in before XC: IO PX XC DX. A target of -1 is the space below
    // the rows and appends the step. The last case moves 60 sideways within its own row, which is
    // a drag without a change.
    const struct {
        int from, to;
        int sideways;
        const char* order;
    } cases[] = {
        {0, 2, 0, "IO PX XC DX "},   // step 1 onto step 3 gives B, A, C, D
        {3, 1, 0, "PX DX IO XC "},   // D onto B gives A, D, B, C
        {0, -1, 0, "IO XC DX PX "},  // A below the last row gives B, C, D, A
        {1, 1, 60, "PX IO XC DX "},  // onto itself: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // MakeScript hands over ownership, which the unique_ptr takes. The dialog reorders its own
        // m_script, and that is the one the test reads.
        std::unique_ptr<CCaptureScript> script(
            qm::test::MakeScript("Drag", {{"PX", "", ""}, {"IO", "", ""}, {"XC", "", ""}, {"DX", "", ""}}));
        CCaptureScriptDlg dialog(*script);
        // Created without a modal loop, so the test can send the drag straight to the list and has
        // to destroy the window itself at the end.
        ASSERT_TRUE(dialog.Create(CCaptureScriptDlg::IDD));
        dialog.ShowWindow(SW_SHOW);
        qm::test::DragListRow(dialog.GetList(), c.from, c.to, c.sideways);
        EXPECT_FALSE(dialog.IsDragging());
        EXPECT_EQ(Order(dialog.m_script), c.order);
        // The rows must be redrawn in the new order as well. The first two characters of the order
        // are the first step's code, as the codes used here have two letters.
        EXPECT_STREQ(dialog.GetList().GetItemText(0, 1),
                     ("Capture modality (" + Order(dialog.m_script).substr(0, 2) + ")").c_str());
        dialog.DestroyWindow();
    }
}

TEST_F(ScriptDialogs, ADraggedStepCarriesItsRowsPictureUntilTheDrop)
{
    std::unique_ptr<CCaptureScript> script(qm::test::MakeScript("Drag", {{"PX", "", ""}, {"IO", "", ""}}));
    CCaptureScriptDlg dialog(*script);
    ASSERT_TRUE(dialog.Create(CCaptureScriptDlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    CListCtrl& list = dialog.GetList();
    const QPoint start = qm::test::RowPoint(list, 0);
    const QPoint end = qm::test::RowPoint(list, 1);
    CRect shown;
    // Without a drag there is no drag picture, and the call answers false. The same call is used
    // after the drop to see that the picture is gone.
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(&shown));
    qm::test::SendToRows(list, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The pointer goes from the first row to the second in four equal moves, with i = 4 landing
    // exactly on end. The button is held down all the way, which makes it a drag.
    for (int i = 1; i <= 4; ++i)
        qm::test::SendToRows(list, QEvent::MouseMove, start + (end - start) * i / 4, Qt::LeftButton);
    ASSERT_TRUE(dialog.IsDragging());
    // The picture shows the row's picture and follows the pointer.
    EXPECT_TRUE(COSPImageList::GetDragImageScreenRect(&shown));
    // The picture under the pointer has as many blue pixels as the row's own picture, so it is
    // that picture and not an empty one.
    EXPECT_EQ(qm::test::ImageColourCount(dialog.GetDragImage(), 0, qm::test::kScriptStepBlue),
              qm::test::ImageColourCount(dialog.GetRowImages(), 0, qm::test::kScriptStepBlue));
    // The drag picture's rectangle is in screen coordinates while end is relative to the list's
    // viewport, so the point has to be converted first.
    const QPoint pointer = qm::test::TreeOf(list)->viewport()->mapToGlobal(end);
    EXPECT_TRUE(shown.PtInRect(CPoint(pointer.x(), pointer.y())));
    qm::test::SendToRows(list, QEvent::MouseButtonRelease, end, Qt::LeftButton);
    EXPECT_FALSE(dialog.IsDragging());
    EXPECT_FALSE(COSPImageList::GetDragImageScreenRect(&shown));
    EXPECT_EQ(Order(dialog.m_script), "PX IO ");  // dropped on the next row: just before it, where it was
    dialog.DestroyWindow();
}

TEST_F(ScriptDialogs, StepMenuMovesAndDeletesAndOkChecksTheScript)
{
    std::unique_ptr<CCaptureScript> script(
        qm::test::MakeScript("Menu", {{"PX", "", ""}, {"IO", "", ""}, {"XC", "", ""}}));
    // One choice for each of the four right clicks below, in that order. A further right click in
    // between would shift all the later ones.
    ChooseFromMenus({CCaptureScriptDlg::ID_MOVE_UP, CCaptureScriptDlg::ID_MOVE_DOWN, CCaptureScriptDlg::ID_DELETE_STEP,
                     CCaptureScriptDlg::ID_DELETE_ALL});
    CCaptureScriptDlg dialog(*script);
    const CString identifier = dialog.m_script.m_identifier;
    InDialog<CCaptureScriptDlg>([&] { dialog.DoModal(); }, [&](CCaptureScriptDlg& shown) {
        CListCtrl& list = shown.GetList();
        // The first step cannot move further up, so the order stays as it is.
        ClickListRow(list, 0, Qt::RightButton);  // Move Up on the first
        EXPECT_EQ(Order(shown.m_script), "PX IO XC ");
        ClickListRow(list, 0, Qt::RightButton);  // Move Down
        EXPECT_EQ(Order(shown.m_script), "IO PX XC ");
        // The selection goes along with the moved step, from row 0 to row 1.
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
        // The empty text between "&Delete All Steps" and "Move &Up" is the separator.
        EXPECT_EQ(m_menus[0], (std::vector<std::string>{"&Edit Step", "&Delete Step", "&Delete All Steps", "",
                                                        "Move &Up", "Move &Down"}));
        // Row 2 is deleted although row 1 is selected: the right click decides which step is
        // meant.
        ClickListRow(list, 2, Qt::RightButton);  // Delete the clicked one
        EXPECT_EQ(m_root.boxes.back().caption, "Delete Step?");
        EXPECT_EQ(Order(shown.m_script), "IO PX ");
        ClickListRow(list, 0, Qt::RightButton);  // Delete All
        EXPECT_EQ(m_root.boxes.back().caption, "Delete All Step?");
        EXPECT_EQ(list.GetItemCount(), 0);

        // Name and steps are both wrong at this point. The name is checked first, so its message
        // comes first, and the missing steps are reported only once a name is given.
        qm::test::ClearAndType(shown.GetNameEdit(), "   ");
        ClickButton(shown.GetOkButton());
        EXPECT_EQ(m_root.boxes.back().caption, "Invalid Script Name");
        EXPECT_EQ(m_root.boxes.back().text, "You must specify a capture script name before you may continue.");
        qm::test::ClearAndType(shown.GetNameEdit(), "Renamed");
        ClickButton(shown.GetOkButton());
        EXPECT_EQ(m_root.boxes.back().caption, "Invalid Script");
        EXPECT_EQ(m_root.boxes.back().text,
                  "The script does not appear to be valid.\n\nThere are no capture script steps specified");
        EXPECT_FALSE(shown.HasEnded());

        // A new step: the modality chosen by keyboard in its dialog.
        InDialog<CCaptureScriptStepDlg>([&] { ClickButton(shown.GetNewButton()); }, [&](CCaptureScriptStepDlg& step) {
            EXPECT_EQ(step.GetModalityBox().GetCurSel(), 0);
            // One step down from "-" picks the first modality offered. Which one that is depends
            // on the configuration, so the test only checks below that some code was stored.
            qm::test::PressKey(step.GetModalityBox().GetWidget(), Qt::Key_Down);
            ClickButton(step.GetOkButton());
        });
        ASSERT_EQ(shown.m_script.GetStepCount(), 1);
        EXPECT_FALSE(shown.m_script.GetStep(0)->m_modality.IsEmpty());
        EXPECT_EQ(qm::test::RowPictureCount(shown.GetList(), 0, qm::test::kScriptStepBlue),
                  qm::test::ImageColourCount(shown.GetRowImages(), 0, qm::test::kScriptStepBlue));
        Screenshot(shown, "capture-script.png");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_STREQ(dialog.m_script.m_name, "Renamed");
    // Renaming the script and replacing all its steps must not change its identifier.
    EXPECT_STREQ(dialog.m_script.m_identifier, identifier);
}

TEST_F(ScriptDialogs, ModalityBoxFollowsTheRestriction)
{
    // The plug-in has to be in the data root before LoadExtensions looks for it.
    m_root.Install("Camera");
    qm::capture::GetIXDLLManager().LoadExtensions();
    // The eight dental codes in the order GetOfferedModalityCodes returns them; the end of this
    // test checks the first and the last against it.
    const char* dental[] = {"XC", "OT", "DX", "IO", "PX", "CR", "ES", "CT"};
    std::vector<std::string> byDescription;
    {
        // Builds the expected list with the same sort and translation functions as the program, so
        // the test does not depend on how a description is worded. The eight codes and the leading
        // "-" make 9.
        KRMModalityEntryArray entries;
        for (const char* code : dental)
            AddModalityEntry(entries, code, false, true);
        SortModalityEntries(entries, true);
        byDescription.push_back("-");
        for (INT_PTR i = 0; i < entries.GetSize(); ++i)
            byDescription.emplace_back(OSPTranslate(entries[i]->description).GetString());
        ASSERT_EQ(byDescription.size(), 9u);
    }
    // Choice 1 offers the dental codes. Choice 2 offers the configured list without unknown codes,
    // so PX, ZZ, IO leaves IO and PX; an empty list falls back to the dental codes. Choice 3
    // offers what the loaded plug-ins report, here XC from Camera. Choice 0 offers the whole main
    // table. Each count includes the "-".
    const struct {
        int choice;
        std::vector<const char*> list;
        int descriptive;
        std::vector<std::string> expected;  // empty: byDescription
        int count;
    } cases[] = {
        {1, {}, 1, {}, 9},
        {1, {}, 0, {"-", "CR", "CT", "DX", "ES", "IO", "OT", "PX", "XC"}, 9},
        {2, {}, 1, {}, 9},
        {2, {"PX", "ZZ", "IO"}, 0, {"-", "IO", "PX"}, 3},
        {3, {}, 0, {"-", "XC"}, 2},
        {0, {}, 0, {}, kModalityMainCount + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        theConfiguration.m_worklistModalityChoice = c.choice;
        theConfiguration.m_descriptiveModalityNames = c.descriptive;
        theConfiguration.m_worklistModalities.RemoveAll();
        for (const char* code : c.list)
            theConfiguration.m_worklistModalities.Add(code);
        CCaptureScriptStepDlg dialog(CCaptureScriptEntry("PX", "", ""));
        ASSERT_TRUE(dialog.Create(CCaptureScriptStepDlg::IDD));
        COCTRLPComboBox& box = dialog.GetModalityBox();
        ASSERT_EQ(box.GetCount(), c.count);
        // For the whole table only the number of entries is compared.
        if (c.choice != 0) {
            EXPECT_EQ(FirstTexts(box), c.expected.empty() ? byDescription : c.expected);
        }
        if (c.choice == 3) {
            EXPECT_EQ(box.GetCurSel(), 0);  // PX is not offered: "-"
            dialog.DestroyWindow();
            continue;
        }
        // PX is preselected by its code, whichever text shows it.
        ASSERT_GT(box.GetCurSel(), 0);
        // With descriptive names on, an entry shows the description first and the code second.
        // With them off, the code is the first text. PX may therefore be found in either one.
        const CString code = box.GetEntry(box.GetCurSel())->GetSecondText();
        const CString shown = box.GetEntry(box.GetCurSel())->GetFirstText();
        EXPECT_TRUE(code == "PX" || shown == "PX") << shown.GetString();
        dialog.DestroyWindow();
    }
    // A plug-in that is switched off reports nothing: the dental codes.
    qm::capture::GetIXDLLManager().GetOnOffList().SetState("Camera.IXDLL", 0);
    // Choice 3 depends on what plug-ins report. With the only one switched off there is nothing to
    // offer, and all eight dental codes come back. They are counted without the "-", which only
    // the box adds.
    theConfiguration.m_worklistModalityChoice = 3;
    CStringArray codes;
    CCaptureScriptStepDlg::GetOfferedModalityCodes(codes);
    ASSERT_EQ(codes.GetSize(), 8);
    EXPECT_STREQ(codes[0], "XC");
    EXPECT_STREQ(codes[7], "CT");
}

TEST_F(ScriptDialogs, StepBoxesKeepWhatTheyCannotShow)
{
    m_root.Install("SensorA");
    m_root.Install("Camera");
    qm::capture::GetIXDLLManager().LoadExtensions();
    // Camera is loaded first and then switched off, so the manager still knows it although the
    // dialog must not offer it.
    qm::capture::GetIXDLLManager().GetOnOffList().SetState("Camera.IXDLL", 0);
    theConfiguration.m_worklistModalityChoice = 1;
    // Each field tests another case: US is outside the dental codes, the progression differs from
    // the file's name only in letter case, and the plug-in is switched off.
    CCaptureScriptStepDlg dialog(CCaptureScriptEntry("US", "bwx.PROGRESSION", "Camera.IXDLL"));
    InDialog<CCaptureScriptStepDlg>([&] { dialog.DoModal(); }, [&](CCaptureScriptStepDlg& step) {
        // Sorted by name, without the sensor orientation map.
        EXPECT_EQ(FirstTexts(step.GetProgressionBox()),
                  (std::vector<std::string>{"-", "anteriors", "Bitewings", "Full mouth"}));
        // Entry 2 is Bitewings, so the step's "bwx.PROGRESSION" was matched to BWX.Progression
        // whatever the letter case.
        EXPECT_EQ(step.GetProgressionBox().GetCurSel(), 2);
        // The switched-off plug-in is not offered; its step shows "-".
        ASSERT_EQ(step.GetExtensionBox().GetCount(), 2);
        EXPECT_EQ(step.GetExtensionBox().GetCurSel(), 0);
        EXPECT_EQ(step.GetModalityBox().GetCurSel(), 0);  // US is not dental
        // One step down from Bitewings is Full mouth, the only box whose choice is changed in this
        // dialog.
        qm::test::PressKey(step.GetProgressionBox().GetWidget(), Qt::Key_Down);
        Screenshot(step, "capture-script-step.png");
        ClickButton(step.GetOkButton());
        // Camera.IXDLL is switched off, not missing: the step is valid.
    });
    // The modality and plug-in boxes showed "-" but were not touched, so OK must keep the step's
    // own values and not empty them. The changed progression is stored by its file name, not by
    // the name shown.
    EXPECT_STREQ(dialog.m_step.m_modality, "US");
    EXPECT_STREQ(dialog.m_step.m_extension, "Camera.IXDLL");
    EXPECT_STREQ(dialog.m_step.m_progression, "FMX_18.Progression");

    // A chosen plug-in is stored by its file name.
    CCaptureScriptStepDlg choose(CCaptureScriptEntry("", "", ""));
    InDialog<CCaptureScriptStepDlg>([&] { choose.DoModal(); }, [&](CCaptureScriptStepDlg& step) {
        // The step is entirely empty, so OK refuses it and the dialog stays open for the next key
        // press.
        ClickButton(step.GetOkButton());
        EXPECT_EQ(m_root.boxes.back().caption, "Invalid Script Step");
        EXPECT_EQ(m_root.boxes.back().text,
                  "The script entry does not appear to be valid.\n\nThere was no action specified for this step");
        // SensorA is the only plug-in offered, so one step down from "-" selects it. A plug-in
        // alone is enough for a valid step, as the empty modality below shows.
        qm::test::PressKey(step.GetExtensionBox().GetWidget(), Qt::Key_Down);
        ClickButton(step.GetOkButton());
    });
    EXPECT_STREQ(choose.m_step.m_extension, "SensorA.IXDLL");
    EXPECT_TRUE(choose.m_step.m_modality.IsEmpty());
}

}  // namespace
}  // namespace script_dialogs_test
