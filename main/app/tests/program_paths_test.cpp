// The program's own paths to the capture layer's dialogs, offscreen, with
// everything its main installs: the single-image page's "Custom Rotate" and
// "Automatic Enhancements", "Reorganize Images" of the retrieved-images page
// with the change written back, the teeth page's button and the image
// desktop's "Filter Teeth" opening the teeth dialog, and a capture
// plug-in's image display callback showing "Image Display".
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/auto_enhancement_select_dlg.h"
#include "capture/imgop_custom_rotate_dlg.h"
#include "capture/ixdll_manager.h"
#include "capture/select_teeth_dlg.h"
#include "capture_dialogs/advanced_image_display_dlg.h"
#include "capture_dialogs/reorganize_layout_images_dlg.h"
#include "configuration/data_source_selection_dlg.h"
#include "configuration/data_sources.h"
#include "configuration/program_configuration.h"
#include "controls/scrollable_options_list.h"
#include "controls/tooth_progression.h"
#include "databases/database_info.h"
#include "dicom_adapters/teeth_coding.h"
#include "install_program_parts.h"
#include "page_fixture.h"
#include "pages/field_list.h"
#include "pages/field_page_coded_values.h"
#include "pages/image_desktop_dlg.h"
#include "pages/image_desktop_launcher.h"
#include "pages/retrieved_images_commands.h"
#include "pages/single_image_commands.h"
#include "pages/single_image_page.h"
#include "platform/dynamic_library.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "layouts/layout_drawer.h"
#include "shell/program_globals.h"
#include "shell/startup_steps.h"
#include "test_datasets.h"
#include "testsupport/modal_dialog_driving.h"
#include "viewing_test_support.h"

namespace {

namespace fs = std::filesystem;
using qm::test::Settle;

// Bit n of a teeth mask stands for tooth n of the chart, so 0x7 is teeth 0 to 2 and 0x1F8000 is
// teeth 15 to 20. The two masks share no bit, which lets the tests tell the images apart by their
// teeth alone.
constexpr uint64_t kRightMolars = 0x7;
constexpr uint64_t kFront = 0x1F8000;

// A click on the centre of a tooth of the teeth dialog's chart, which ends it.
void ClickTooth(CSelectTeethDlg& teeth, int tooth)
{
    COCTRLPToothSelectionControl& chart = teeth.GetChart();
    // The click point comes from toothRect, so the layout has to be computed before the rectangle
    // is read.
    chart.ComputeLayout();
    // A failed assertion returns from this helper only; the calling test goes on and fails again
    // at its own checks.
    ASSERT_NE(chart.GetSection(), nullptr);
    qm::test::Click(chart, chart.GetSection()->teeth[tooth].toothRect.CenterPoint());
    Settle();
}

// Runs each test with the parts that main installs and with a main dialog over an empty or
// test-filled image list. The configuration is one object for the whole process, so its fields are
// copied before a test changes them and put back afterwards.
class ProgramPaths : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        // The order matters: the base fixture provides the root folder that Bin() lies in, the
        // parts and the teeth definition come next, and the dialog is made last so that it starts
        // with all of them and with the settings below.
        PageFixture::SetUp();
        // The cast picks out just the fields part of the configuration object, the same part that
        // Change hands to its callback, so TearDown can assign it back whole.
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        InstallProgramParts();
        // Without overwrite_existing, copy_file throws when the target is already there.
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF", Bin() / "OSP_TeethDefinition.TDF",
                      fs::copy_options::overwrite_existing);
        theTeethDefinition().Load((Bin() / "OSP_TeethDefinition.TDF").c_str());
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_useToolbarStyleViewing = 0;
            f.m_defaultRealTimeFilterId = 0;
        });
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        // The base fixture is torn down while the test's settings are still in force; the saved
        // fields return only after that.
        PageFixture::TearDown();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }
    fs::path Bin() const { return root.path() / "Bin"; }
    CKoDicomImageWrapper* AddImage(uint64_t adult)
    {
        // Counted before the image is added, so images are numbered from 1: with two in the list
        // the next one is 3.
        const int number = static_cast<int>(Images().GetCount()) + 1;
        // 0x00080060 is DICOM's Modality attribute, and "IO" is its term for intra-oral
        // radiography.
        CKoDicomImageWrapper* image = qm::test::MakeImageWrapper(number, 120, 90, {{0x00080060, "IO"}});
        tagOSPTeethSelection teeth;
        teeth.adultTeeth = adult;
        // The teeth go into the dataset before the image joins the list, so whatever reads the
        // list finds them there. A failed write is reported but does not stop the test.
        EXPECT_TRUE(WriteTeethSelectionToDataset(*image, &teeth));
        Images().Add(image);
        return image;
    }
    // Clicks each group on the way, then the entry.
    void ClickPath(COCTRLPGraphicButtonListCtrl& root, std::initializer_list<UINT> groups, UINT id)
    {
        // Walks down one level for each group: the group is clicked, then its sub-list becomes the
        // list for the next click. With {kSingleRotate} and kSingleCustomRotate, the first click
        // lands in the root list and the second in the sub-list of kSingleRotate. A missing
        // sub-list ends the walk before the entry is clicked.
        COCTRLPGraphicButtonListCtrl* list = &root;
        for (UINT group : groups) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    static bool Lists(COCTRLPGraphicButtonListCtrl& root, UINT group, UINT id)
    {
        // Looks one level down only. A group without a sub-list gives null, which the loop
        // condition turns into false.
        COCTRLPGraphicButtonListCtrl* list = root.GetSubList(group);
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->GetIdAt(i) == id)
                return true;
        return false;
    }
    // The dialog that the click opens, driven by `act`; FALSE when none came.
    template <typename Dialog>
    bool Opens(const std::function<void()>& click, const std::function<void(Dialog&)>& act)
    {
        bool shown = false;
        // The driver is set before the click, because a modal dialog can hold the click's call
        // until the dialog ends; set afterwards, it could come too late to close it.
        qm::test::WhenModalDialog<Dialog>([&](Dialog& running) {
            shown = true;
            act(running);
        });
        click();
        // Both conditions are needed: before the dialog appears no modal dialog is running either,
        // so without `shown` the wait could end at once. A dialog that `act` leaves open runs into
        // the limit and gives false.
        const bool done = qm::test::RunUntil([&] { return shown && !qm::test::RunningModalDialog(); }, 20000);
        Settle();
        return shown && done;
    }

    CProgramConfigurationFields saved;
};

TEST_F(ProgramPaths, TheSingleImagePageListsAndOpensCustomRotateAndAutomaticEnhancements)
{
    AddImage(kFront);
    Images().Select(0, true, TRUE);
    dialog->SetViewingMode(TRUE);
    ASSERT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
    Settle();
    // The cast is dereferenced unchecked; it relies on the assertion above that the page was
    // shown.
    auto& page = *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    EXPECT_TRUE(Lists(page.GetCommands(), qm::pages::kSingleRotate, qm::pages::kSingleCustomRotate));
    // The page leaves this entry out when no enhancement dialog is installed, so finding it also
    // proves that InstallProgramParts did its work.
    EXPECT_TRUE(Lists(page.GetCommands(), qm::pages::kSingleEnhancements, qm::pages::kSingleAutomaticEnhancements));
    EXPECT_TRUE(Opens<CIMGOPCustomRotateDlg>(
        [&] { ClickPath(page.GetCommands(), {qm::pages::kSingleRotate}, qm::pages::kSingleCustomRotate); },
        [](CIMGOPCustomRotateDlg& rotate) { qm::test::ClickButton(rotate.GetButton(IDCANCEL)); }));
    // Ended with IDCANCEL directly, so no enhancement is chosen.
    EXPECT_TRUE(Opens<CAutoEnhancementDlg>(
        [&] {
            ClickPath(page.GetCommands(), {qm::pages::kSingleEnhancements}, qm::pages::kSingleAutomaticEnhancements);
        },
        [](CAutoEnhancementDlg& choose) { choose.EndDialog(IDCANCEL); }));
}

TEST_F(ProgramPaths, ReorganizeImagesOpensItsDialogOverTheShownSeriesAndKeepsTheChange)
{
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_displayDataCorrection = 1;
        f.m_dataCorrectionNeedsPermission = 0;
    });
    COSPToothProgression progression;
    progression.name = "Molars and front";
    // The order of the entries counts: the molars' shot comes first, and the drag below takes the
    // tile with ID 0 as the molars'.
    for (uint64_t teeth : {kRightMolars, kFront}) {
        _OSPToothProgressionEntry shot{};
        shot.teethSelection.adultTeeth = teeth;
        progression.entries.push_back(shot);
    }
    const fs::path path = Bin() / "Molars and front.Progression";
    ASSERT_TRUE(progression.Write(path.c_str()));
    // The layout is configured by the path of its file, so the file is written first.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_reorganizeLayoutText = path.c_str(); });
    CKoDicomImageWrapper* molars = AddImage(kRightMolars);
    AddImage(kFront);
    // Set after the images are added and before Show, so the page comes up in the anatomical view
    // with both images present.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    CPageViewImages& page = Show(TRUE);
    // An empty key would mean that no layout is selected, and the dialog would have nothing to
    // work on.
    ASSERT_FALSE(page.GetSelectedLayoutKey().IsEmpty());

    EXPECT_TRUE(Opens<CReorganizeLayoutImagesDlg>(
        [&] { ClickPath(page.GetCommands(), {qm::pages::kCommandImageOperations}, qm::pages::kCommandReorganizeImages); },
        [](CReorganizeLayoutImagesDlg& reorganize) {
            EXPECT_EQ(reorganize.GetTracker().GetTotalImageCount(), 2);
            // The molars' image onto the front teeth's tile.
            COLPLayoutDrawer& drawer = reorganize.GetView().GetDrawer();
            // The conditional picks the variable to assign: tile 0 sets `from`, any other tile
            // sets `to`. This is enough for two tiles only; with more, the last one would win.
            CPoint from, to;
            for (int i = 0; i < drawer.GetEntryCount(); ++i)
                (drawer.GetEntryAt(i)->Tile->ID == 0 ? from : to) = drawer.GetEntryAt(i)->ImageArea.CenterPoint();
            qm::test::Drag(reorganize.GetView(), from, to);
            Settle();
            qm::test::ClickListEntry(reorganize.GetButtons(), CReorganizeLayoutImagesDlg::kDone);
        }));
    // The image started with 0x7 and must now hold 0x1F8000. The check reads the same object the
    // page shows, not a copy.
    EXPECT_EQ(GetTeethSelectionFromDataset(*molars).adultTeeth, kFront) << "the page keeps the dialog's change";
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(CPageViewImages::IDD));
}

TEST_F(ProgramPaths, ReorganizeImagesAsksFirstWhenAnImageHasNoTeethAndWritesTheChangedFile)
{
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_displayDataCorrection = 1;
        f.m_dataCorrectionNeedsPermission = 0;
    });
    // The layout has a shot for the front teeth only, so neither the molars' image nor the one
    // without teeth fits it. The dialog therefore has to add tiles of its own, which the tile
    // count further down checks.
    COSPToothProgression progression;
    progression.name = "Front";
    _OSPToothProgressionEntry shot{};
    shot.teethSelection.adultTeeth = kFront;
    progression.entries.push_back(shot);
    const fs::path path = Bin() / "Front.Progression";
    ASSERT_TRUE(progression.Write(path.c_str()));
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_reorganizeLayoutText = path.c_str(); });
    // Stored images: the changed one is written back to its file.
    CKoDicomImageWrapper* molars = AddImage(kRightMolars);
    // Made without AddImage, which would write a teeth selection into the dataset; this image must
    // have none.
    CKoDicomImageWrapper* none = qm::test::MakeImageWrapper(7, 120, 90, {{0x00080060, "IO"}});
    Images().Add(none);
    const fs::path file = root.path() / "molars.dcm";
    ASSERT_TRUE(molars->SaveAs(file.c_str()));
    // Ties the image to its file, which is where the change is expected to be written.
    molars->fileName = file.c_str();
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    CPageViewImages& page = Show(TRUE);
    ASSERT_FALSE(page.GetSelectedLayoutKey().IsEmpty());

    // The fixture answers the question with OK, which is not Yes: nothing opens.
    const char* question = "Not All Images Currently have Teeth Associatdd With Them";
    // Clicked directly and not through Opens, since here the point is that no dialog comes.
    ASSERT_NO_FATAL_FAILURE(
        ClickPath(page.GetCommands(), {qm::pages::kCommandImageOperations}, qm::pages::kCommandReorganizeImages));
    EXPECT_TRUE(Saw(question));
    EXPECT_EQ(qm::test::RunningModalDialog(), nullptr);

    // Emptied so that the second Saw(question) can only be met by the second asking.
    boxes.clear();
    // Takes over from the fixture's answer: it still records the caption, but replies Yes so that
    // the dialog opens.
    qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption);
        return IDYES;
    });
    EXPECT_TRUE(Opens<CReorganizeLayoutImagesDlg>(
        [&] { ClickPath(page.GetCommands(), {qm::pages::kCommandImageOperations}, qm::pages::kCommandReorganizeImages); },
        [](CReorganizeLayoutImagesDlg& reorganize) {
            // The shot, one tile for no teeth and one for the molars.
            ASSERT_EQ(reorganize.GetLayout().GetTileCount(), 3);
            COLPLayoutDrawer& drawer = reorganize.GetView().GetDrawer();
            CPoint from, to;
            for (int i = 0; i < drawer.GetEntryCount(); ++i) {
                // With three tiles the ID no longer tells which is which, so the tiles are matched
                // by their teeth. The tile for no teeth has 0 and matches neither branch.
                const uint64_t teeth = drawer.GetEntryAt(i)->Tile->AdultTeeth;
                if (teeth == kRightMolars)
                    from = drawer.GetEntryAt(i)->ImageArea.CenterPoint();
                else if (teeth == kFront)
                    to = drawer.GetEntryAt(i)->ImageArea.CenterPoint();
            }
            qm::test::Drag(reorganize.GetView(), from, to);
            Settle();
            qm::test::ClickListEntry(reorganize.GetButtons(), CReorganizeLayoutImagesDlg::kDone);
        }));
    EXPECT_TRUE(Saw(question));
    // A fresh wrapper loaded from disk shows what was really written; `molars` would show only the
    // change in memory.
    CKoDicomImageWrapper written;
    ASSERT_TRUE(written.LoadFromFile(file.c_str()));
    EXPECT_EQ(GetTeethSelectionFromDataset(written).adultTeeth, kFront) << "the file holds the new teeth";
    EXPECT_EQ(GetTeethSelectionFromDataset(*none).adultTeeth, 0u) << "the image left alone keeps none";
}

TEST_F(ProgramPaths, TheTeethPageButtonOpensTheTeethDialog)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_discipline = 1;
        f.m_queryEntryFields = 0x400;
    });
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, "", "Fields", WS_POPUP, CRect(0, 0, 700, 900), nullptr, 0));
    host.ShowWindow(SW_SHOW);
    auto list = std::make_unique<COCTRLPScrollableOptionsList>();
    ASSERT_TRUE(list->Create(0, 0, 660, 880, &host, 1000, WS_CHILD | WS_VISIBLE | WS_VSCROLL));
    FieldListInitQuery(list.get());
    Settle();
    auto* teeth = dynamic_cast<CFieldPage_Teeth*>(FieldListFindPage(list.get(), kTeethPage));
    // The cast gives null both for a page that is not in the list and for one of another type, so
    // one check covers both.
    ASSERT_NE(teeth, nullptr);
    ASSERT_TRUE(teeth->GetButton().IsWindowEnabled());
    EXPECT_TRUE(Opens<CSelectTeethDlg>([&] { qm::test::ClickWindowCentre(teeth->GetButton()); },
                                       [](CSelectTeethDlg& running) { ClickTooth(running, 2); }));
    // Tooth 2 was clicked, so the mask must be exactly 1 << 2 = 4, with no other tooth set.
    EXPECT_EQ(FieldListGetTeeth(list.get()).adultTeeth, 1ull << 2);
    // The list's window is a child of `host`, so the list goes first.
    list.reset();
    host.DestroyWindow();
}

TEST_F(ProgramPaths, TheImageDesktopsFilterTeethOpensTheTeethDialog)
{
    CKoDicomImageWrapper* image = AddImage(kFront);
    CImageDesktopLauncher::AddImage(image);
    CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
    ASSERT_NE(desktop, nullptr);
    Settle();
    ASSERT_TRUE(desktop->GetImageFilterButton().IsWindowEnabled());
    // Answers the button's menu with "Filter Teeth" in place of a user's choice. It has to be in
    // place before the click and is taken out afterwards, so that later menus are not answered the
    // same way.
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return static_cast<int>(CImageDesktopDlg::kFilterTeeth); });
    EXPECT_TRUE(Opens<CSelectTeethDlg>([&] { qm::test::ClickWindowCentre(desktop->GetImageFilterButton()); },
                                       [](CSelectTeethDlg& running) { ClickTooth(running, 5); }));
    qm::platform::ui::SetMenuChoiceHook(nullptr);
    // Tooth 5 gives 1 << 5 = 32 in the desktop's filter.
    EXPECT_EQ(desktop->GetFilter().teeth.adultTeeth, 1ull << 5);
    CImageDesktopLauncher::Close();
}

TEST_F(ProgramPaths, ACapturePlugInsImageDisplayCallbackShowsImageDisplay)
{
    const fs::path plugin = Bin() / "SensorA.IXDLL";
    fs::copy_file(fs::path(CAPTURE_TEST_PLUGIN_DIR) / "SensorA.IXDLL", plugin, fs::copy_options::overwrite_existing);
    qm::capture::CIXDLLManager& manager = qm::capture::GetIXDLLManager();
    // The manager is shared by the whole process; emptying it first makes the count of 1 below
    // mean this test's plug-in alone.
    manager.UnloadAll();
    // The start-up step that hands the plug-ins the host's callbacks and finds them.
    ASSERT_TRUE(qm::shell::RunStartupStepAction(qm::shell::kCaptureExtensionsStep));
    ASSERT_EQ(manager.GetCount(), 1);
    ASSERT_TRUE(manager.GetAt(0)->Mount());
    // The plug-in's own image, read from a file as it reads what it captured.
    std::unique_ptr<CKoDicomImageWrapper> image(qm::test::MakeImageWrapper(9, 130, 80, {{0x00080060, "IO"}}));
    const fs::path file = root.path() / "captured.dcm";
    ASSERT_TRUE(image->SaveAs(file.c_str()));
    // The same path that the manager mounted, so the export runs in the module that was given the
    // host's callbacks.
    HMODULE module = LoadLibrary(plugin.c_str());
    ASSERT_NE(module, nullptr);
    // The compiler cannot check this signature; it must stay the same as the export's in the test
    // plug-in.
    auto show = reinterpret_cast<int (*)(const char*)>(GetProcAddress(module, "TestPluginShowAdvancedDisplay"));
    ASSERT_NE(show, nullptr);
    int shown = 0;
    EXPECT_TRUE(Opens<CAdvancedImageDisplayDlg>([&] { shown = show(file.c_str()); },
                                                [](CAdvancedImageDisplayDlg& display) {
                                                    CString caption;
                                                    display.GetWindowText(caption);
                                                    EXPECT_EQ(std::string(caption), "Image Display");
                                                    ASSERT_NE(display.GetWorkingImage(), nullptr);
                                                    // The image was made 130 by 80, so a width of 130
                                                    // shows that the dialog works on the plug-in's
                                                    // picture.
                                                    EXPECT_EQ(display.GetWorkingImage()->GetWidth(), 130u);
                                                    display.OnCancel();
                                                }));
    EXPECT_EQ(shown, 1);
    // Releases this test's own load of the module; the manager releases its own with UnloadAll.
    FreeLibrary(module);
    manager.UnloadAll();
}

// The data sources dialog names the local database by the description in
// the database folder, which only the databases can read.
TEST_F(ProgramPaths, TheDataSourcesDialogNamesTheLocalDatabaseFromItsFolder)
{
    const CString folder = theConfiguration.GetDatabaseFolder(TRUE);
    fs::create_directories(folder.GetString());
    CKRMDatabaseInfo info;
    info.m_databaseName = "North Wing";
    ASSERT_TRUE(info.Write(folder));
    // Emptied first so that the local database is the only source added here and is found in row
    // 0.
    theDataSources.Clear();
    theDataSources.AddLocalDatabase();
    CDataSourceSelectionDlg sources;
    // Created modeless, so the test reads the list directly and needs no driver for a modal
    // dialog.
    ASSERT_TRUE(sources.Create(CDataSourceSelectionDlg::IDD));
    ASSERT_GE(sources.GetList().GetItemCount(), 1);
    EXPECT_EQ(std::string(sources.GetList().GetItemText(0, 0)), "<Local Database>");
    EXPECT_EQ(std::string(sources.GetList().GetItemText(0, 4)),
              "'North Wing'  Path = '" + std::string(folder.GetString()) + "'");
    sources.DestroyWindow();
    theDataSources.Clear();
}

}  // namespace
