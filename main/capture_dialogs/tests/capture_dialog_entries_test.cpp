// The entries of the capture dialogs that reach windows above the capture
// layer, by real clicks offscreen: the enhancement dialog's "Thumbnails"
// (listed only with the grid size picker installed) picking the preview
// grid, and the image display's "Calibration Factor Management" (only with
// its permission) and storage and transfer plug-in entries, sorted by name,
// handing the image to the plug-in that was clicked.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "annotations/install.h"
#include "capture/auto_enhancement_select_dlg.h"
#include "capture/auto_enhancements.h"
#include "capture/grid_size_choice.h"
#include "capture/istdll_manager.h"
#include "capture_dialogs/advanced_image_display_dlg.h"
#include "capture_dialogs/install.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "databases/calibration_factors_dlg.h"
#include "databases/permissions.h"
#include "databases/users.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "pages/grid_size_selection_dlg.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace capture_dialog_entries_test {
namespace {

namespace fs = std::filesystem;

// Compares the ids at indexes 0 to GetCount() - 1 of the list it is given; an empty list gives
// false. For an entry inside a group, pass the group's sub list.
bool Lists(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) == id)
            return true;
    return false;
}

// Each test changes state shared by the whole program: the configuration, the message box hook,
// the grid size choice, the enhancements and the loaded plug-ins. SetUp puts it in a known state
// and TearDown puts it back, so a test that touches more of it must undo that itself.
class CaptureDialogEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::annotations::InstallAnnotations();
        // Other suites in this program install the capture dialogs, and the
        // picker with them; each test here starts without one.
        qm::capture::InstallGridSizeChoice(nullptr);
        // Taken before the first Change below, because TearDown writes this copy back over all the
        // fields.
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        setenv(qm::platform::kDataRootVariable, root.path().c_str(), 1);
        fs::create_directories(Bin());
        // Answers each message box with Yes at once, so that no box waits for a user who is not
        // there.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDYES; });
        // Value 1 is the number of rows and value 2 the number of columns of the preview grid, so
        // the tests start from 4 columns by 2 rows.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = 0;
            f.m_useToolbarStyleViewing = 0;
            f.m_autoEnhanceThumbnails = 1;
            f.m_autoEnhancementValue1 = 2;
            f.m_autoEnhancementValue2 = 4;
        });
        // The storage test looks for this patient name again in the audit packet.
        image.reset(qm::test::MakeImageWrapper(3, 120, 80, {{0x00100010, "Entries^Patient"}, {0x00080060, "IO"}}));
    }
    void TearDown() override
    {
        // The test's own dialogs are locals and are already gone when this runs, so no display is
        // left that could use a plug-in being unloaded.
        qm::capture::GetISTDLLManager().UnloadAll();
        qm::capture::InstallGridSizeChoice(nullptr);
        GetAutoEnhancements().RemoveAll();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        unsetenv("CAPTURE_TEST_LOG");
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }
    fs::path Bin() const { return root.path() / "Bin"; }
    // Returns a display that is created, shown and ready for clicks. It is given a plain pointer
    // to the fixture's image, which stays owned here and has to outlive the display. EXPECT is
    // used because an ASSERT cannot return from a function that has a result.
    std::unique_ptr<CAdvancedImageDisplayDlg> OpenDisplay()
    {
        auto display = std::make_unique<CAdvancedImageDisplayDlg>(nullptr, image.get());
        EXPECT_TRUE(display->Create(CAdvancedImageDisplayDlg::IDD, nullptr));
        display->ShowWindow(SW_SHOW);
        qm::test::SettleEvents();
        return display;
    }
    // Clicks each group on the way, then the entry.
    static void ClickPath(COCTRLPGraphicButtonListCtrl& root, std::initializer_list<UINT> groups, UINT id)
    {
        // Walks down one level per group. With {kLabelsGroup, kCalibrationGroup} it clicks the
        // first in the root, the second in the sub list of the first, and then the entry in the
        // sub list of the second. With no groups the entry is clicked in the root itself. A failed
        // ASSERT leaves this function alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        COCTRLPGraphicButtonListCtrl* list = &root;
        for (UINT group : groups) {
            ASSERT_TRUE(qm::test::ClickListEntry(*list, group)) << group;
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
        }
        ASSERT_TRUE(qm::test::ClickListEntry(*list, id)) << id;
    }

    // Declared first and so destroyed last, after the image.
    qm::test::TempFolder root{"qm-capture-entries"};
    CProgramConfigurationFields saved;
    std::unique_ptr<CKoDicomImageWrapper> image;
};

TEST_F(CaptureDialogEntries, ThumbnailsIsListedWithThePickerAndPicksThePreviewGrid)
{
    GetAutoEnhancements().AddDefaults();
    {
        // Has to come before InstallCaptureDialogs, while the null choice from SetUp still stands.
        CAutoEnhancementDlg without;
        without.SetImage(image->GetFrameImage(0), FALSE);
        ASSERT_TRUE(without.Create(CAutoEnhancementDlg::IDD, nullptr));
        EXPECT_FALSE(Lists(without.GetButtons(), CAutoEnhancementDlg::ID_THUMBNAILS)) << "no picker, no entry";
        without.DestroyWindow();
    }
    qm::capture_dialogs::InstallCaptureDialogs();
    CAutoEnhancementDlg dialog;
    dialog.SetImage(image->GetFrameImage(0), FALSE);
    ASSERT_TRUE(dialog.Create(CAutoEnhancementDlg::IDD, nullptr));
    dialog.ShowWindow(SW_SHOW);
    qm::test::SettleEvents();
    ASSERT_TRUE(Lists(dialog.GetButtons(), CAutoEnhancementDlg::ID_THUMBNAILS));
    EXPECT_EQ(dialog.GetGrid().GetColumns(), 4);
    EXPECT_EQ(dialog.GetGrid().GetRows(), 2);
    bool picked = false;
    // Registered before the click that opens the dialog. An ASSERT that fails in here leaves just
    // the lambda, so picked stays false and the wait below reports the failure.
    qm::test::WhenModalDialog<CGridSizeSelectionDlg>([&](CGridSizeSelectionDlg& grid) {
        COCTRLPGridSizeSelection& picker = grid.GetPicker();
        // The grid rectangle and the hit test are used right after this, so the layout is computed
        // first.
        picker.ComputeLayout();
        CPoint cell(-1, -1);
        // HitTest counts cells from zero: (2, 0) is the third column of the first row and so
        // stands for a grid of 3 columns by 1 row, the numbers checked below.
        ASSERT_TRUE(qm::test::FindPoint(picker.gridRect, [&](CPoint p) { return picker.HitTest(p) == CPoint(2, 0); },
                                        cell));
        qm::test::Click(picker, cell);
        picked = true;
    });
    ASSERT_TRUE(qm::test::ClickListEntry(dialog.GetButtons(), CAutoEnhancementDlg::ID_THUMBNAILS));
    // Nothing here ends the dialog explicitly; the click on the cell has to close it, and the wait
    // fails if it stays open.
    ASSERT_TRUE(qm::test::RunUntil([&] { return picked && !qm::test::RunningModalDialog(); }, 20000));
    qm::test::SettleEvents();
    EXPECT_EQ(dialog.GetGrid().GetColumns(), 3);
    EXPECT_EQ(dialog.GetGrid().GetRows(), 1);
    EXPECT_EQ(theConfiguration.m_autoEnhancementValue2, 3);
    EXPECT_EQ(theConfiguration.m_autoEnhancementValue1, 1);
    // The count is of previews, not of cells: a grid of 3 by 1 shows three at a time, yet all
    // seven are there.
    EXPECT_EQ(dialog.GetGrid().GetEntryCount(), 7) << "the previews made again in the new grid";
    dialog.DestroyWindow();
}

TEST_F(CaptureDialogEntries, CalibrationFactorManagementNeedsItsPermissionAndOpensTheFactorsList)
{
    // The clerk may only view; the calibrator also manages calibrations.
    qm::test::TempFolder users{"qm-calibration-users"};
    theConfiguration.m_databaseAccessScheme = 0;
    theConfiguration.m_requireLogin = 1;
    theConfiguration.m_activeDirectory = 0;
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_calibrationNeedsPermission = 1; });
    ASSERT_TRUE(theUsers.Open((users.path() / "KRMDatabaseUsers.KRMDB").c_str(), "Admin#1", FALSE, 0));
    // The two users differ in the first of the four words alone, so the permission is the one
    // thing that can explain a different outcome.
    const uint64_t may[4] = {KRM_PERM_CALIBRATION_MANAGEMENT, 0, 0, 0};
    const uint64_t none[4] = {0, 0, 0, 0};
    ASSERT_TRUE(theUsers.AddUser("calibrator", "Calibrator", "Calibrator#1", FALSE, FALSE, may));
    ASSERT_TRUE(theUsers.AddUser("clerk", "Clerk", "Clerk#1", FALSE, FALSE, none));
    // Resets the users also when an ASSERT returns early. Locals go in reverse order: the display
    // first, then this guard, then the folder that holds the user database.
    struct ResetUsers {
        ~ResetUsers() { theUsers.Reset(); }
    } resetUsers;
    std::unique_ptr<CAdvancedImageDisplayDlg> display = OpenDisplay();
    using Dlg = CAdvancedImageDisplayDlg;
    // One poll for the whole test: it closes the factors list once it shows,
    // so a refused click leaves it waiting for the permitted one.
    int opened = 0;
    qm::test::WhenModalDialog<CCalibrationFactorsDlg>([&](CCalibrationFactorsDlg& factors) {
        ++opened;
        factors.EndDialog(IDOK);
    });
    const std::initializer_list<UINT> path = {Dlg::kLabelsGroup, Dlg::kCalibrationGroup};
    ASSERT_TRUE(theUsers.Login("clerk", "Clerk#1"));
    ASSERT_NO_FATAL_FAILURE(ClickPath(display->GetCommands(), path, Dlg::kCalibrationManagement));
    // The result is ignored because running into the limit is what should happen; the wait gives a
    // wrongly opened list time to be counted.
    qm::test::RunUntil([&] { return opened > 0; }, 500);
    EXPECT_EQ(opened, 0) << "without the permission the list does not open";
    // The same display stays open while the user changes, so the permission must be looked at when
    // the entry is clicked, not when the display is made.
    ASSERT_TRUE(theUsers.Login("calibrator", "Calibrator#1"));
    ASSERT_NO_FATAL_FAILURE(ClickPath(display->GetCommands(), path, Dlg::kCalibrationManagement));
    EXPECT_TRUE(qm::test::RunUntil([&] { return opened == 1 && !qm::test::RunningModalDialog(); }, 20000));
    qm::test::SettleEvents();
    EXPECT_EQ(std::string(display->GetTitleText()), "MEASUREMENT NOT CALIBRATED!");
    display->OnCancel();
}

TEST_F(CaptureDialogEntries, StorageEntriesAreSortedByNameAndHandTheImageToTheClickedPlugIn)
{
    // "b" copied first: the entries follow the names, not the files.
    for (const char* plugin : {"StorageB", "StorageA"})
        fs::copy_file(fs::path(CAPTURE_TEST_PLUGIN_DIR) / (std::string(plugin) + ".ISTDLL"),
                      Bin() / (std::string(plugin) + ".ISTDLL"));
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    // Connected before the display is opened, so that the access made by the click further down
    // reaches it.
    qm::test::AuditPeer audit(root.path().string());
    ASSERT_GT(audit.Port(), 0) << audit.Output();
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    const fs::path log = root.path() / "storage.log";
    // Set before the plug-ins are loaded; TearDown removes it again.
    setenv("CAPTURE_TEST_LOG", log.c_str(), 1);
    qm::capture::GetISTDLLManager().LoadExtensions();
    ASSERT_EQ(qm::capture::GetISTDLLManager().GetCount(), 2);
    // A changed tooth chart choice reaches its file before the plug-in runs.
    const fs::path teethFile = Bin() / "ConfigurationTEETHDEF.DAT";
    // With the old file gone, finding it after the click proves that it was written in between.
    // Adding one below makes the choice differ from the present one, whatever that is.
    fs::remove(teethFile);
    const int chartOption = theTeethSelection.m_chartOption;
    theTeethSelection.m_chartOption = chartOption + 1;
    std::unique_ptr<CAdvancedImageDisplayDlg> display = OpenDisplay();
    using Dlg = CAdvancedImageDisplayDlg;
    ASSERT_TRUE(qm::test::ClickListEntry(display->GetCommands(), Dlg::kImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = display->GetCommands().GetSubList(Dlg::kImageOperations);
    ASSERT_NE(operations, nullptr);
    // The ids run on from kFirstStorageExtension in the order of the names: "a" has the first id
    // and "b" the next, although the file of "b" was copied first.
    ASSERT_TRUE(Lists(*operations, Dlg::kFirstStorageExtension));
    EXPECT_EQ(std::string(operations->GetButtonName(Dlg::kFirstStorageExtension)), "a");
    EXPECT_EQ(std::string(operations->GetButtonName(Dlg::kFirstStorageExtension + 1)), "b");
    ASSERT_TRUE(qm::test::ClickListEntry(*operations, Dlg::kFirstStorageExtension + 1));
    // Read straight after the click without waiting, so the plug-in must have written its log by
    // the time the click returns.
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("folder "), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("file "), std::string::npos) << "the image handed over as a file: " << text.str();
    ASSERT_TRUE(fs::exists(teethFile));
    // The old choice is put back in memory before Load, so the raised value found afterwards can
    // come from the file alone.
    theTeethSelection.m_chartOption = chartOption;
    ASSERT_TRUE(theTeethSelection.Load());
    EXPECT_EQ(theTeethSelection.m_chartOption, chartOption + 1);
    theTeethSelection.m_chartOption = chartOption;
    // The packet arrives over a connection, so unlike the log it has to be waited for. Exactly one
    // is expected: the click on "b" must not also count as an access to "a".
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(0).empty(); }, 30000)) << audit.Output();
    const std::vector<std::string> accesses = audit.PacketsOfType(0);
    ASSERT_EQ(accesses.size(), 1u) << audit.Output();
    EXPECT_NE(qm::test::PacketField(accesses[0], "text").find("Access extension: b"), std::string::npos)
        << accesses[0];
    EXPECT_EQ(qm::test::PacketField(accesses[0], "patient_name"), "Entries^Patient");
    display->OnCancel();
}

}  // namespace
}  // namespace capture_dialog_entries_test
