// The automatic enhancement dialog and the chain editor driven by clicks,
// typing and menu choices, offscreen, over a data root of their own: the
// standard list made on first use, the warnings that keep each dialog open,
// a chain made in the editor saved to "AutoEnhancements.DAT" (read back by an
// independent Python reader), and the chosen enhancement applied as the
// real-time filter path applies it. QM_CAPTURE_DOC_DIR=docs writes
// docs/enhancement-chain-editor.png and docs/auto-image-enhancement.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture/auto_enhancement_dlg.h"
#include "capture/auto_enhancement_select_dlg.h"
#include "capture/auto_enhancements.h"
#include "capture/custom_rotate_dlg.h"
#include "capture/enhancement_filters.h"
#include "capture/filter_options_dlg.h"
#include "capture/image_filters_dlg.h"
#include "capture/install_dialogs.h"
#include "capture/real_time_filter.h"
#include "configuration/program_configuration.h"
#include "enhancement_host_support.h"
#include "enhancement_test_support.h"
#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_entry.h"
#include "list_row_drag.h"
#include "platform/ui/menu.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/event_loop.h"

namespace {

using qm::test::ClearAndType;
using qm::test::ClickButton;
using qm::test::InDialog;

// The next pop-up menus answer these commands, in order; what they listed is kept.
class MenuChoices {
public:
    // The hook captures this object's address, so the object must outlive the menus it answers.
    // There is one hook for the process: the destructor clears it, so two of these objects must
    // not overlap, or the end of one would leave the other without a hook.
    explicit MenuChoices(std::vector<UINT> choices) : m_choices(std::move(choices))
    {
        qm::platform::ui::SetMenuChoiceHook([this](CMenu& menu) -> UINT {
            // Entries are read by position and include each place in the menu, so an index in this
            // list is the position in the menu.
            std::vector<std::pair<std::string, UINT>> items;
            for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
                CString text;
                menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
                items.emplace_back(text.GetString(), menu.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION));
            }
            // Stored before a choice is made, so a test can look at a menu even when no command
            // was left for it.
            menus.push_back(items);
            // With the choices used up the answer is 0, no command, as when a user dismisses the
            // menu.
            if (m_choices.empty())
                return 0;
            const UINT choice = m_choices.front();
            // Each command is used once; the next menu gets the one after it.
            m_choices.erase(m_choices.begin());
            return choice;
        });
    }
    ~MenuChoices() { qm::platform::ui::SetMenuChoiceHook(nullptr); }
    // One element for each menu shown, holding the text and the state flags of its items. The
    // flags tell whether an item was greyed.
    std::vector<std::vector<std::pair<std::string, UINT>>> menus;

private:
    std::vector<UINT> m_choices;
};

// Clicks the button with this id as a user would, so the list's own hit testing and command
// posting are part of the test.
void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    int index = -1;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) == id)
            index = i;
    // The assertion leaves this helper and not the calling test, which goes on with the failure
    // recorded.
    ASSERT_GE(index, 0) << "command " << id;
    CRect rect = list.GetEntryScreenRect(index);
    // The list reports the rectangle in screen coordinates, while the click is placed relative to
    // the control itself.
    list.ScreenToClient(&rect);
    qm::test::Click(list, rect.CenterPoint());
    // The list posts its command.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

void ClickCell(COIPThumbnailCtrl& grid, int cell, bool twice = false)
{
    // A pause as between a user's clicks: a press soon after another one
    // counts toward a double click.
    qm::test::RunUntil([] { return false; }, QApplication::doubleClickInterval() + 100);
    // The grid lays its cells out once it is shown at its size.
    CRect rect;
    // The condition has a side effect: it fills rect, and the value from the successful try is the
    // one clicked below. A cell that is missing, hidden or still without size counts as not ready,
    // and after five seconds the helper gives up.
    ASSERT_TRUE(qm::test::RunUntil(
        [&] {
            COIPThumbnailButton* shown = grid.GetCell(cell);
            if (!shown || !shown->IsWindowVisible())
                return false;
            shown->GetClientRect(&rect);
            return rect.Width() > 0 && rect.Height() > 0;
        },
        5000));
    COIPThumbnailButton* button = grid.GetCell(cell);
    if (twice)
        qm::test::DoubleClick(*button, rect.CenterPoint());
    else
        qm::test::Click(*button, rect.CenterPoint());
    // Gives posted messages a chance to arrive. The selection may still lag behind, so the callers
    // wait for it themselves.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Like InDialog, for a dialog opened from inside another modal one: the
// action waits until a dialog of this type is the one running.
template <typename Dialog>
void InNested(const std::function<void()>& start, const std::function<void(Dialog&)>& act)
{
    // Captured by reference in the timer's handler, so the timer must be stopped before this
    // function returns.
    bool acted = false;
    // Made on the heap because the timer is disposed of from inside its own handler, where
    // deleteLater is needed instead of a plain delete.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &act, &acted] {
        // Gives null while the outer dialog is still the one running, so the handler just waits
        // for the next tick.
        Dialog* dialog = qm::test::ActiveModal<Dialog>();
        if (!dialog || !dialog->GetWidget()->isVisible())
            return;
        // Stopped before the action runs, because the action may turn the event loop and would
        // otherwise be started a second time.
        poll->stop();
        poll->deleteLater();
        acted = true;
        act(*dialog);
        // A dialog left open would keep start from returning and hang the test, so it is cancelled
        // and reported as a failure.
        if (!dialog->HasEnded()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->EndDialog(IDCANCEL);
        }
    });
    poll->start();
    // Returns only when the dialog has closed; the timer fires from within that dialog's event
    // loop.
    start();
    EXPECT_TRUE(acted);
    // If the dialog never appeared, the timer is still running and refers to local variables about
    // to go out of scope.
    if (!acted) {
        poll->stop();
        poll->deleteLater();
    }
}

std::string Json(const std::filesystem::path& file)
{
    // The file is read by a separate script, so an error made alike in the program's own writing
    // and reading cannot hide.
    const qm::test::CommandResult result =
        qm::test::RunCommand({"python3", std::string(QM_TEST_DATA_DIR) + "/enhancement_records_read.py", file.string()});
    // A fatal assertion cannot be used in a function that returns a value, so a failed run is
    // recorded and its output returned for the caller's searches to fail on.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.output;
}

// What every display makes of the image under the key.
COIPImage* Filtered(uint64_t key, const COIPImage* image)
{
    CString name;
    // The filter's name is filled in but not needed here. The caller owns the returned image.
    return ApplyRealTimeFilterOrAutoEnhancement(key, FALSE, image, "", nullptr, name, nullptr);
}

// Gives each test its own data root and picture, and clears the installed dialogs and the
// thumbnail setting afterwards, since both are global and would reach the next test.
class AutoEnhancementDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before any window is created.
        qm::platform::ui::EnsureApplication();
        // The enhancement list is saved into this folder, so it is made before a dialog can write
        // there.
        std::filesystem::create_directories(m_root.Configs());
        m_image.reset(qm::test::MakeGradientImage(160, 120, 24));
        // Switched off during the tests and set to 1 again in TearDown.
        theConfiguration.m_autoEnhanceThumbnails = 0;
    }
    void TearDown() override
    {
        qm::capture::InstallAutoEnhancementDialog(nullptr);
        qm::capture::InstallCustomRotateDialog(nullptr);
        theConfiguration.m_autoEnhanceThumbnails = 1;
    }
    std::filesystem::path ListFile() const { return m_root.Configs() / "AutoEnhancements.DAT"; }
    size_t Boxes() const { return m_root.boxes.size(); }

    // Besides the folders it records the message boxes raised by the dialogs, newest last.
    // Questions are answered so that deletions and resets go ahead, which the tests below rely on.
    qm::test::PluginRoot m_root;
    std::unique_ptr<COIPImage> m_image;
};

TEST_F(AutoEnhancementDialogs, ChainEditorRefusesAnEmptyChainOrNameAndEditsByMenus)
{
    CImageFiltersDlg editor;
    // The editor borrows the picture; the fixture keeps owning it.
    editor.m_image = m_image.get();
    // The first function opens the dialog and blocks, and the second works on it while it is open.
    // The checks after this call see what the editor holds once it has closed.
    InDialog<CImageFiltersDlg>([&] { EXPECT_EQ(editor.DoModal(), IDOK); }, [&](CImageFiltersDlg& dialog) {
        // Opening the editor already makes one preview, so the counts below start from 1.
        EXPECT_EQ(dialog.GetPreviewCount(), 1);
        ClickButton(dialog.GetOkButton());
        // The empty chain is reported before the missing name, though both are wrong at this
        // point.
        EXPECT_EQ(m_root.boxes.back().text, "You must specify at least one filter for this enhancement");
        EXPECT_EQ(m_root.boxes.back().caption, "Invalid Filter Specified");
        EXPECT_FALSE(dialog.HasEnded());
        {
            // Invert has no options: the preview follows at once.
            MenuChoices menu({CImageFiltersDlg::kAddFilterBase + 1});
            ClickButton(dialog.GetOptionsButton());
            ASSERT_EQ(menu.menus.size(), 1u);
            const auto& items = menu.menus[0];
            ASSERT_EQ(items.size(), 10u);
            EXPECT_EQ(items[0].first, "&Add New Filter");
            EXPECT_EQ(items[2].first, "&Edit Selected Filter");
            EXPECT_TRUE(items[2].second & MF_GRAYED) << "greyed without a selection";
            EXPECT_FALSE(items[4].second & MF_GRAYED) << "Delete All stays enabled";
        }
        EXPECT_EQ(dialog.GetList().GetItemCount(), 1);
        EXPECT_EQ(dialog.GetPreviewCount(), 2);
        // The same chain applied to a copy gives the expected preview, and the fixture's picture
        // stays unchanged.
        std::unique_ptr<COIPImage> inverted(dialog.m_filters.ApplyToCopy(m_image.get(), "", "", nullptr));
        EXPECT_TRUE(qm::test::SamePixels(dialog.GetPreviewResult(), inverted.get()));
        // The chain now has a filter, so this click gets as far as the check on the name.
        ClickButton(dialog.GetOkButton());
        EXPECT_EQ(m_root.boxes.back().text, "You must specify a name for this enhancement");
        EXPECT_FALSE(dialog.HasEnded());

        // Gamma has options: no preview until its dialog ends with OK.
        {
            // The command is the base plus the filter's type id, here 13 for gamma.
            MenuChoices menu({CImageFiltersDlg::kAddFilterBase + 13});
            InDialog<CFilterOptions_LevelsDlg>([&] { ClickButton(dialog.GetOptionsButton()); },
                                               [&](CFilterOptions_LevelsDlg& gamma) {
                // The options are on screen and the filter is new, yet the count has not moved.
                EXPECT_EQ(dialog.GetPreviewCount(), 2);
                // The field holds hundredths: 150 ends up as the factor 1.5 checked below.
                ClearAndType(gamma.GetEdit(1), "150");
                ClickButton(gamma.GetOkButton());
            });
        }
        EXPECT_EQ(dialog.GetPreviewCount(), 3);
        ASSERT_EQ(dialog.GetList().GetItemCount(), 2);
        EXPECT_STREQ(dialog.GetList().GetItemText(1, 1), "None");
        EXPECT_EQ(static_cast<CFilter_Gamma*>(dialog.m_filters[1])->m_factor, 1.5);
        // Gamma moved up above Invert.
        {
            // No row is clicked first, so the command acts on the filter just added, which must
            // therefore be the selected one.
            MenuChoices menu({CImageFiltersDlg::ID_MOVE_UP});
            ClickButton(dialog.GetOptionsButton());
        }
        EXPECT_EQ(dialog.m_filters[0]->GetTypeId(), 13);
        EXPECT_EQ(dialog.SelectedFilter(), 0) << "selected at its new place";
        // The typed blanks are dropped at both ends. The name is read before OK is clicked, so the
        // chain follows the edit as it is typed.
        qm::test::TypeText(dialog.GetNameEdit().GetWidget(), "  Bright Invert ");
        EXPECT_EQ(std::string(dialog.m_filters.m_name), "Bright Invert");
        if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
            EXPECT_TRUE(
                qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/enhancement-chain-editor.png"));
        }
        ClickButton(dialog.GetOkButton());
    });
    ASSERT_EQ(editor.m_filters.GetSize(), 2);
    EXPECT_EQ(std::string(editor.m_filters.m_name), "Bright Invert");
}

TEST_F(AutoEnhancementDialogs, ResetToDefaultsNamesTheChainUnlessTheNameIsTypedAgain)
{
    // Both runs do the same reset and differ in one typed character, which decides whose name
    // wins.
    for (bool typeAgain : {false, true}) {
        SCOPED_TRACE(typeAgain);
        CImageFiltersDlg editor;
        editor.m_image = m_image.get();
        editor.m_filters.m_name = "Mine";
        // Two filters of other kinds, so the single filter of type 4 afterwards can come only from
        // the reset.
        editor.m_filters.AddFilter(1);
        editor.m_filters.AddFilter(6);
        InDialog<CImageFiltersDlg>([&] { editor.DoModal(); }, [&](CImageFiltersDlg& dialog) {
            EXPECT_EQ(dialog.GetList().GetItemCount(), 2);
            {
                MenuChoices menu({CImageFiltersDlg::ID_RESET});
                ClickButton(dialog.GetOptionsButton());
            }
            EXPECT_EQ(m_root.boxes.back().caption, "Reset To Defaults?");
            ASSERT_EQ(dialog.GetList().GetItemCount(), 1);
            EXPECT_EQ(dialog.m_filters[0]->GetTypeId(), 4);
            CString shown;
            dialog.GetNameEdit().GetWindowText(shown);
            EXPECT_EQ(std::string(shown), "Mine") << "the edit keeps its text";
            if (typeAgain)
                qm::test::TypeText(dialog.GetNameEdit().GetWidget(), "2");
            ClickButton(dialog.GetOkButton());
        });
        // The reset renames the chain but leaves the edit alone, and OK does not copy the edit
        // again. Typing does: the edit then reads Mine2 and the chain takes that whole text.
        EXPECT_EQ(std::string(editor.m_filters.m_name), typeAgain ? "Mine2" : "Fast Noise Removal");
    }
}

TEST_F(AutoEnhancementDialogs, RightClickMenuDeletesAndDoubleClickEdits)
{
    CImageFiltersDlg editor;
    editor.m_image = m_image.get();
    editor.m_filters.m_name = "Chain";
    editor.m_filters.AddFilter(1);
    editor.m_filters.AddFilter(16);
    editor.m_filters.AddFilter(9);
    InDialog<CImageFiltersDlg>([&] { editor.DoModal(); }, [&](CImageFiltersDlg& dialog) {
        {
            // The right click selects the row it hits as well as opening the menu, so the deletion
            // removes row 0 and brightness, type 16, moves up.
            MenuChoices menu({CImageFiltersDlg::ID_DELETE_FILTER});
            qm::test::ClickListRow(dialog.GetList(), 0, Qt::RightButton);
            ASSERT_EQ(menu.menus.size(), 1u);
            EXPECT_EQ(menu.menus[0][0].first, "&Edit Filter");
        }
        EXPECT_EQ(m_root.boxes.back().caption, "Delete Filter?");
        ASSERT_EQ(dialog.GetList().GetItemCount(), 2);
        EXPECT_EQ(dialog.m_filters[0]->GetTypeId(), 16);
        // Opens the options of an existing filter; the new level is written into that filter and
        // no row is added.
        InDialog<CFilterOptions_LevelsDlg>([&] { qm::test::DoubleClickListRow(dialog.GetList(), 0); },
                                           [&](CFilterOptions_LevelsDlg& brightness) {
            ClearAndType(brightness.GetEdit(1), "-40");
            ClickButton(brightness.GetOkButton());
        });
        EXPECT_EQ(static_cast<CFilter_Brightness*>(dialog.m_filters[0])->m_level, -40);
        {
            // The click lands on row 1, but the command empties the whole chain.
            MenuChoices menu({CImageFiltersDlg::ID_DELETE_ALL});
            qm::test::ClickListRow(dialog.GetList(), 1, Qt::RightButton);
        }
        EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
        EXPECT_EQ(dialog.GetPreviewResult() != nullptr, true) << "an empty chain shows a plain copy";
        ClickButton(dialog.GetCancelButton());
    });
    // Cancel does not bring the filters back: the dialog edits its own chain directly, so a caller
    // that wants to drop the changes must ignore the chain after Cancel.
    EXPECT_EQ(editor.m_filters.GetSize(), 0);
}

TEST_F(AutoEnhancementDialogs, AFilterDraggedInTheChainMovesAsTheListShowsItAndThePreviewFollows)
{
    // Invert 1, flip vertically 2, rotate 90 degrees 8: each order turns the picture differently.
    const struct {
        // The order lists type ids after the drag. In the first case, taking 1 out of 1, 2, 8
        // leaves 2, 8; the target 8 is now at index 1, and 1 goes in there, giving 2, 1, 8.
        int from, onto;
        int32_t order[3];
    } cases[] = {
        {0, 2, {2, 1, 8}},   // onto a later row: that row's place once the dragged one is out
        {2, 0, {8, 1, 2}},
        {0, -1, {2, 8, 1}},  // below the rows: to the end
        {1, 1, {1, 2, 8}},   // onto itself: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " onto " + std::to_string(c.onto));
        CImageFiltersDlg editor;
        editor.m_image = m_image.get();
        for (int32_t type : {1, 2, 8})
            editor.m_filters.AddFilter(type);
        // Created without a modal loop, so the test itself can drag rows and read the results in
        // sequence.
        ASSERT_TRUE(editor.Create(CImageFiltersDlg::IDD, nullptr));
        editor.ShowWindow(SW_SHOW);
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
        // Taken after the pending events have run, so previews made while opening are not counted
        // as caused by the drag.
        const int previews = editor.GetPreviewCount();
        qm::test::DragRow(editor.GetList(), c.from, c.onto);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(editor.m_filters[i]->GetTypeId(), c.order[i]) << i;
        // A real move makes exactly one new preview, and a drop on the same row makes none.
        const bool moved = c.from != c.onto;
        EXPECT_EQ(editor.GetPreviewCount(), previews + (moved ? 1 : 0));
        std::unique_ptr<COIPImage> expected(editor.m_filters.ApplyToCopy(m_image.get(), "", "", nullptr));
        ASSERT_NE(editor.GetPreviewResult(), nullptr);
        EXPECT_TRUE(qm::test::SamePixels(editor.GetPreviewResult(), expected.get())) << "the preview of the new order";
        // The item data must be renumbered after the move so that each row still refers to the
        // filter at its own index.
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(static_cast<int>(editor.GetList().GetItemData(row)), row);
        // The window is closed here, before the editor object goes out of scope at the end of the
        // loop.
        editor.DestroyWindow();
    }
}

TEST_F(AutoEnhancementDialogs, FirstUseFillsTheStandardListAndOkNeedsASelection)
{
    // Connects the real dialog to the call made below; TearDown disconnects it again.
    qm::capture::InstallCaptureDialogs();
    ASSERT_TRUE(qm::capture::IsAutoEnhancementDialogInstalled());
    // The file must be absent at first, or finding it later would not show that the dialog's first
    // use made it.
    ASSERT_FALSE(std::filesystem::exists(ListFile()));
    CString name = "unchanged";
    std::unique_ptr<COIPImage> result;
    InDialog<CAutoEnhancementDlg>(
        [&] { result.reset(qm::capture::RunAutoEnhancementDialog(m_image.get(), name)); },
        [&](CAutoEnhancementDlg& dialog) {
            EXPECT_TRUE(std::filesystem::exists(ListFile())) << "saved before the dialog opens";
            EXPECT_EQ(GetAutoEnhancements().GetCount(), 7);
            EXPECT_EQ(dialog.GetGrid().GetEntryCount(), 7);
            ClickButton(dialog.GetOkButton());
            EXPECT_EQ(m_root.boxes.back().text, "You must select a filter before you may click on the OK button");
            EXPECT_EQ(m_root.boxes.back().caption, "No Filter Selected");
            EXPECT_FALSE(dialog.HasEnded());
            ClickButton(dialog.GetCancelButton());
        });
    // Cancel gives no image and leaves the caller's name as it was passed in.
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(std::string(name), "unchanged");
    const std::string saved = Json(ListFile());
    // The search text covers the whole first chain, types 4 and 11 in that order without
    // conditions or parameters. The identifier comes from the list in memory, so it ties the file
    // to that list.
    EXPECT_NE(saved.find("{\"name\": \"Standard Equalize\", \"identifier\": " +
                         std::to_string(GetAutoEnhancements().GetAt(0)->m_identifier) +
                         ", \"filters\": [{\"type\": 4, \"conditions\": [\"\", \"\", \"\"], \"parameters\": []}, "
                         "{\"type\": 11, \"conditions\": [\"\", \"\", \"\"], \"parameters\": []}]}"),
              std::string::npos)
        << saved;
    // In the script's output the key for a name belongs to a chain and not to a filter, so
    // counting it counts the chains.
    size_t chains = 0;
    for (size_t at = saved.find("\"name\""); at != std::string::npos; at = saved.find("\"name\"", at + 1))
        ++chains;
    EXPECT_EQ(chains, 7u);
}

TEST_F(AutoEnhancementDialogs, AChainMadeInTheEditorIsSavedPreviewedAndApplied)
{
    qm::capture::InstallCaptureDialogs();
    CString name;
    std::unique_ptr<COIPImage> result;
    // The outer dialog stays open through all the steps below, and the image and the name arrive
    // once the final double click has ended it.
    InDialog<CAutoEnhancementDlg>(
        [&] { result.reset(qm::capture::RunAutoEnhancementDialog(m_image.get(), name)); },
        [&](CAutoEnhancementDlg& dialog) {
            ASSERT_EQ(dialog.GetGrid().GetEntryCount(), 7);
            EXPECT_FALSE(dialog.GetSelected());
            // The editor opens on top of a dialog that is already modal, so the helper has to wait
            // until the editor is the one running.
            InNested<CImageFiltersDlg>([&] { ClickCommand(dialog.GetButtons(), CAutoEnhancementDlg::ID_ADD); },
                                       [&](CImageFiltersDlg& editor) {
                EXPECT_EQ(editor.m_image, m_image.get()) << "the full image";
                qm::test::TypeText(editor.GetNameEdit().GetWidget(), "Darker Flip");
                {
                    // This object sits in its own block so that its hook is gone before the next
                    // one installs another; the other way round, its end would clear the newer
                    // hook.
                    MenuChoices menu({CImageFiltersDlg::kAddFilterBase + 3});
                    ClickButton(editor.GetOptionsButton());
                }
                MenuChoices menu({CImageFiltersDlg::kAddFilterBase + 16});
                InDialog<CFilterOptions_LevelsDlg>([&] { ClickButton(editor.GetOptionsButton()); },
                                                   [&](CFilterOptions_LevelsDlg& brightness) {
                    ClearAndType(brightness.GetEdit(1), "-30");
                    ClickButton(brightness.GetOkButton());
                });
                ClickButton(editor.GetOkButton());
            });
            ASSERT_EQ(GetAutoEnhancements().GetCount(), 8);
            ASSERT_EQ(dialog.GetGrid().GetEntryCount(), 8);
            // The list owns the chain; the pointer is used while the entry stays in the list.
            CImageFilters* made = GetAutoEnhancements().GetAt(7);
            EXPECT_EQ(dialog.GetCellChain(7), made);
            // The list on disk, read independently.
            const std::string saved = Json(ListFile());
            // Flip and brightness appear in the order they were added, and the typed -30 is stored
            // as the parameter of type 16 only.
            EXPECT_NE(saved.find("{\"name\": \"Darker Flip\", \"identifier\": " + std::to_string(made->m_identifier) +
                                 ", \"filters\": [{\"type\": 3, \"conditions\": [\"\", \"\", \"\"], \"parameters\": []}, "
                                 "{\"type\": 16, \"conditions\": [\"\", \"\", \"\"], \"parameters\": [-30]}]}"),
                      std::string::npos)
                << saved;
            // The new cell shows what the real-time filter path makes of the image.
            std::unique_ptr<COIPImage> expected(
                Filtered(made->m_identifier, m_image.get()));
            ASSERT_NE(expected, nullptr);
            COIPThumbnailCtrlEntry* cell = dialog.GetGrid().GetEntry(7);
            ASSERT_NE(cell, nullptr);
            // The cell must hold the enhanced picture itself and not the plain image it was made
            // from.
            EXPECT_TRUE(qm::test::SamePixels(cell->GetImage(), expected.get()));
            // A search pinned to position 0 tests for a prefix, because the measured time after it
            // differs from run to run.
            EXPECT_EQ(std::string(cell->caption).rfind("Darker Flip\nCalcTime: ", 0), 0u) << cell->caption.GetString();

            // Delete asks first; then the cell and the entry are gone and saved.
            ClickCell(dialog.GetGrid(), 0);
            // The grid posts its notification.
            ASSERT_TRUE(qm::test::RunUntil([&] { return dialog.GetSelected() == GetAutoEnhancements().GetAt(0); },
                                           5000));
            // Copied as text before the deletion, since the entry it belongs to will be gone when
            // the message and the file are checked.
            const std::string first = GetAutoEnhancements().GetAt(0)->m_name.GetString();
            ClickCommand(dialog.GetButtons(), CAutoEnhancementDlg::ID_DELETE);
            EXPECT_EQ(m_root.boxes.back().caption, "Delete Enhancement");
            EXPECT_EQ(m_root.boxes.back().text,
                      "Are you sure that you want to delete the '" + first + "' enhancement?");
            // Removing entry 0 moves the others down by one, so the made chain goes from index 7
            // to 6, the index used for the double click and the lookup after it.
            EXPECT_EQ(GetAutoEnhancements().GetCount(), 7);
            EXPECT_EQ(dialog.GetGrid().GetEntryCount(), 7);
            EXPECT_EQ(Json(ListFile()).find("\"name\": \"" + first + "\""), std::string::npos);
            if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
                EXPECT_TRUE(
                    qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/auto-image-enhancement.png"));
            }
            // A double click on the made chain's cell chooses it.
            ClickCell(dialog.GetGrid(), 6, true);
        });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::string(name), "Darker Flip");
    CImageFilters* made = GetAutoEnhancements().GetAt(6);
    // Compares the image the dialog returned with the one the real-time path makes from the same
    // key, so the choice made here and the later display agree.
    std::unique_ptr<COIPImage> expected(Filtered(made->m_identifier, m_image.get()));
    EXPECT_TRUE(qm::test::SamePixels(result.get(), expected.get()));
}

TEST_F(AutoEnhancementDialogs, EditingAnEnhancementMovesItsCellToTheEnd)
{
    qm::capture::InstallCaptureDialogs();
    CString name;
    // The dialog is cancelled at the end and returns null, which delete accepts.
    InDialog<CAutoEnhancementDlg>([&] { delete qm::capture::RunAutoEnhancementDialog(m_image.get(), name); },
                                  [&](CAutoEnhancementDlg& dialog) {
        // Taken before the edit. The chain is changed in place, so the same pointer identifies it
        // afterwards, wherever its cell has gone.
        CImageFilters* second = GetAutoEnhancements().GetAt(1);
        ClickCell(dialog.GetGrid(), 1);
        // The selection arrives by a posted notification. Edit works on the selected chain, so it
        // must not be clicked earlier.
        ASSERT_TRUE(qm::test::RunUntil([&] { return dialog.GetSelected() == second; }, 5000))
            << (dialog.GetSelected() ? dialog.GetSelected()->m_name.GetString() : "none") << " entries "
            << dialog.GetGrid().GetEntryCount() << " cells " << dialog.GetGrid().GetCellCount() << " selected "
            << dialog.GetGrid().GetFirstSelected();
        InNested<CImageFiltersDlg>([&] { ClickCommand(dialog.GetButtons(), CAutoEnhancementDlg::ID_EDIT); },
                                   [&](CImageFiltersDlg& editor) {
            ASSERT_GT(editor.GetList().GetItemCount(), 0);
            // Type 2 is added to the filters already there and lands at the end, where it is
            // looked for below.
            MenuChoices menu({CImageFiltersDlg::kAddFilterBase + 2});
            ClickButton(editor.GetOptionsButton());
            ClickButton(editor.GetOkButton());
        });
        EXPECT_EQ(dialog.GetCellChain(6), second) << "its preview is now the last cell";
        EXPECT_EQ(dialog.GetGrid().GetEntryCount(), 7);
        EXPECT_EQ(second->GetAt(second->GetSize() - 1)->GetTypeId(), 2);
        // A separate list filled from disk, so the checks on it show what was saved and not what
        // is in memory. The chain is still entry 1 there: the edit moves the cell in the grid and
        // not the entry in the list.
        CAutoEnhancements reread;
        reread.Load();
        ASSERT_EQ(reread.GetCount(), 7);
        EXPECT_EQ(reread.GetAt(1)->GetSize(), second->GetSize()) << "saved after the edit";
        // The edit was saved when the editor closed, so cancelling the outer dialog now does not
        // take it back.
        ClickButton(dialog.GetCancelButton());
    });
}

}  // namespace
