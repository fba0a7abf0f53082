// The image desktop fed through its launcher and driven by clicks and
// typing: the filter test and its date bounds as a table, each image once
// whatever the letter case of its UID, the grid, a drop inside the window,
// the modality list and the date pickers of the image filter menu, two
// close buttons clicked in a row, linked zoom and one tool, the real-time
// filter chosen twice, the copy that needs the export permission and is
// recorded on the audit trail server, and the close box then "Display
// Image Desktop Window" reopening it empty where it was.
#include "pages/image_desktop_dlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDateEdit>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "configuration/program_configuration.h"
#include "controls/on_the_fly_dialog.h"
#include "controls/on_the_fly_dialog_controls.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/image_desktop_launcher.h"
#include "pages/retrieved_images_commands.h"
#include "pages/viewer_group.h"
#include "page_fixture.h"
#include "platform/ole_date_time.h"
#include "platform/ui/menu.h"
#include "test_datasets.h"
#include "testsupport/key_events.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace {

namespace fs = std::filesystem;

// Gives a date as the OLE day number that the filter bounds use: whole days in the integer part,
// time of day in the fraction. Day(2024, 3, 10) is 45361.0, and hour 12 of the same day would be
// 45361.5.
double Day(int year, int month, int day, int hour = 0, int minute = 0)
{
    return COleDateTime(year, month, day, hour, minute, 0).m_dt;
}

// Zero teeth, an empty modality list and zero bounds each leave their part of the filter inactive,
// so a row only has to fill in the part it tests.
TEST(ImageDesktopFilter, AnEntryPassesEveryActiveFilter)
{
    // Tooth n is bit n - 1 of the mask, so tooth 8 is 0x80 and tooth 9 is 0x100. The two share no
    // bit.
    const uint64_t tooth8 = 1ull << 7, tooth9 = 1ull << 8;
    struct Case {
        const char* what;
        qm::test::Attributes attributes;
        uint64_t teeth;
        std::vector<CString> modalities;
        // OLE dates, 0 for no bound. The rows at the edges add 86399/86400 of a day to the end,
        // which carries 12 March to 23:59:59: an image at 23:30 (fraction 0.979) is inside, one at
        // 13 March 00:00 is one second too late.
        DATE start, end;
        BOOL passes;
    } const cases[] = {
        {"no filter", {{0x00080060, "IO"}}, 0, {}, 0, 0, TRUE},
        {"a modality of the list, case ignored", {{0x00080060, "io"}}, 0, {"IO", "PX"}, 0, 0, TRUE},
        {"a modality not in the list", {{0x00080060, "CR"}}, 0, {"IO"}, 0, 0, FALSE},
        {"no modality under the empty candidate", {}, 0, {""}, 0, 0, TRUE},
        {"no modality without it", {}, 0, {"IO"}, 0, 0, FALSE},
        {"12 March 23:30 is inside 10 to 12 March", {{0x00080022, "20240312"}, {0x00080032, "233000"}}, 0, {},
         Day(2024, 3, 10), Day(2024, 3, 12) + 86399.0 / 86400.0, TRUE},
        {"13 March 00:00 is not", {{0x00080022, "20240313"}, {0x00080032, "000000"}}, 0, {}, Day(2024, 3, 10),
         Day(2024, 3, 12) + 86399.0 / 86400.0, FALSE},
        {"10 March 00:00 is", {{0x00080022, "20240310"}, {0x00080032, "000000"}}, 0, {}, Day(2024, 3, 10),
         Day(2024, 3, 12) + 86399.0 / 86400.0, TRUE},
        {"no acquisition date under a date filter", {}, 0, {}, Day(2024, 3, 10), Day(2024, 3, 12), FALSE},
        {"a tooth in common", {{0x00080060, "IO"}}, tooth8, {}, 0, 0, TRUE},
        {"no tooth in common", {{0x00080060, "IO"}}, tooth9, {}, 0, 0, FALSE},
    };
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset = qm::test::MakeDataset(c.attributes);
        // Each row's dataset carries tooth 8, so the teeth rows differ only in the mask of the
        // filter: 0x80 overlaps and passes, 0x100 does not.
        qm::test::SetTeeth(dataset, tooth8);
        ImageDesktopFilter filter;
        filter.teeth.adultTeeth = c.teeth;
        filter.modalities = c.modalities;
        filter.start = c.start;
        filter.end = c.end;
        EXPECT_EQ(ImageDesktopPassesFilter(dataset, filter), c.passes) << c.what;
    }
    // A null dataset is refused even by a filter with nothing set, unlike the dataset of the first
    // row, which passes with nothing set.
    EXPECT_FALSE(ImageDesktopPassesFilter(Ko::Dicom::Dataset(nullptr), ImageDesktopFilter{}));
}

// Prepares six images whose modality alternates by index and whose date changes half way, so that
// either filter alone keeps three of them, but a different three.
class ImageDesktop : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        qm::test::PageFixture::SetUp();
        // The cast copies just the plain fields out of the global configuration. It has to come
        // before the Change below, or TearDown would put back the test values instead of the
        // earlier ones.
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // A known start for every test: no real-time filter chosen (id 0) and a blank placement,
        // so a filter or window position seen later comes from the test itself.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = 0;
            f.m_compareImageBarOption = 0;
            f.m_compareShowText = 1;
            f.m_imageDesktopOption = 0;
            f.m_imageDesktopPlacement = {};
        });
        // Image i is 100 + 10 * i wide and 80 high. Even indexes are IO and odd ones PX; indexes 0
        // to 2 are from 12 March 23:30 and 3 to 5 from 13 March 00:00. Image 1 is thus 110 x 80,
        // PX, 12 March. The tests below count on these numbers.
        for (int i = 0; i < 6; ++i)
            images.Add(qm::test::MakeImageWrapper(i + 1, 100 + 10 * i, 80,
                                                  {{0x00100010, "Desk^Patient"},
                                                   {0x00080060, i % 2 ? "PX" : "IO"},
                                                   {0x00080022, i < 3 ? "20240312" : "20240313"},
                                                   {0x00080032, i < 3 ? "233000" : "000000"}}));
    }
    void TearDown() override
    {
        // The desktop closes first, while the enhancements, the plugins and the source images are
        // all still there. The steps after it take those away one by one.
        CImageDesktopLauncher::Close();
        // These three are reached through global getters and outlive the test, so whatever one
        // test loaded would still be present for the next.
        GetAutoEnhancements().RemoveAll();
        GetIADLLManager().UnloadAll();
        GetIADLLRules().RemoveAll();
        images.DeleteAll();
        // Assigns the whole block of fields back, which also undoes what the desktop itself wrote
        // during the test, such as the chosen filter id.
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
        qm::test::PageFixture::TearDown();
    }
    // Adding images through the launcher is what brings the window up; nothing here creates it
    // directly. The count therefore runs from 1 to 6: at least one image to get a window, and no
    // more than SetUp prepared.
    CImageDesktopDlg& Open(int count)
    {
        for (int i = 0; i < count; ++i)
            CImageDesktopLauncher::AddImage(images[i]);
        CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
        EXPECT_NE(desktop, nullptr);
        // A fixed size makes the layout the same for each test. SWP_NOZORDER lets the null window
        // argument be ignored, and the events are settled so that the new layout is in place
        // before a test measures or clicks.
        desktop->SetWindowPos(nullptr, 0, 0, 900, 520, SWP_NOZORDER);
        qm::test::SettleEvents();
        return *desktop;
    }
    // Converts a window's rectangle from screen to parent client coordinates, the system in which
    // the cells of the grid are given. The window must have a parent.
    static CRect InParent(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        window.GetParent()->ScreenToClient(&rect);
        return rect;
    }
    static std::string Text(CWnd& window)
    {
        CString text;
        window.GetWindowText(text);
        return std::string(text);
    }
    // The image filter button clicked and the menu answered with the id.
    static void ChooseImageFilter(CImageDesktopDlg& desktop, UINT id)
    {
        // The click below opens the menu and waits for its answer, so the hook has to be set
        // beforehand. It is global and is taken out again right after, or it would also answer the
        // menus of later steps.
        qm::platform::ui::SetMenuChoiceHook([id](CMenu&) { return id; });
        qm::test::ClickWindowCentre(desktop.GetImageFilterButton());
        qm::platform::ui::SetMenuChoiceHook(nullptr);
    }
    // An id that the dialog does not have gives null instead of a crash, so a test can assert on
    // the result, as is done for the PX check box.
    static CWnd* OnTheFlyControl(COCTRLPOnTheFlyDialog& dialog, int id)
    {
        COCTRLPOnTheFlyDialogControlBASE* control = dialog.FindControl(id);
        return control ? control->GetWindow() : nullptr;
    }

    // The configuration as it was before SetUp changed it; TearDown writes it back.
    CProgramConfigurationFields saved;
    // The source images, in an order the tests rely on: the index decides modality, width and
    // date. The desktop is given these wrappers but shows copies of its own.
    CKoDicomImageWrapperList images;
    // Holds the copied plugin in one test and is handed to the audit peer in another. As a member
    // it is destroyed after TearDown has run, so the plugin is unloaded before its folder goes.
    qm::test::TempFolder folder{"qm-desktop"};
};

// Follows the desktop from one image through a refused duplicate to five images and back to none,
// checking the count text, the hint and the cells at each stage.
TEST_F(ImageDesktop, EachImageOnceInTheGridWithTheCountAndTheHint)
{
    CImageDesktopDlg& desktop = Open(1);
    EXPECT_EQ(Text(desktop), "Image Desktop");
    EXPECT_EQ(desktop.GetEntryCount(), 1);
    // The same UID in other letters is the same image.
    auto* twin = qm::test::MakeImageWrapper(9, 50, 50, {{0x00080060, "IO"}});
    // 0x00080018 is the SOP Instance UID. The twin is made with another number and another size
    // (50 x 50 against 100 x 80), so this UID is the only reason to take it for the first image.
    CString uid = GetDicomString(*images[0], 0x00080018);
    uid.MakeLower();
    SetDicomString(*twin, 0x00080018, uid + "", TRUE);
    CImageDesktopLauncher::AddImage(twin);
    // The twin was never put in the images list, so the test frees it here. The checks that follow
    // also run without it, since the desktop must not depend on a wrapper it was given.
    delete twin;
    EXPECT_EQ(desktop.GetEntryCount(), 1);
    EXPECT_EQ(Text(desktop.GetCountText()), "1 of 1 images displayed");
    // The hint belongs to the empty desktop: hidden as soon as there is one entry, and visible
    // again after the close all button further down.
    EXPECT_FALSE(desktop.GetHintText().IsWindowVisible());
    EXPECT_EQ(InParent(*desktop.GetEntry(0).viewer), qm::pages::ViewerGroupCells(desktop.GetGridArea(), 1)[0]);
    // The desktop keeps its own copies: the page may free its wrappers.
    EXPECT_NE(desktop.GetEntry(0).image.get(), images[0]->GetFrameImage(0));

    // Starts at 1 because Open(1) has already added image 0; adding it again would not raise the
    // count.
    for (int i = 1; i < 5; ++i)
        CImageDesktopLauncher::AddImage(images[i]);
    desktop.SetWindowPos(nullptr, 0, 0, 900, 520, SWP_NOZORDER);
    qm::test::SettleEvents();
    // The grid area is read only after the events have settled, since it follows the window size.
    // Entry i must sit in cell i, so the order of adding is also the order on screen.
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(desktop.GetGridArea(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(InParent(*desktop.GetEntry(i).viewer), cells[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(Text(desktop.GetCountText()), "5 of 5 images displayed");
    // With this variable set, the test also writes a picture of the window with its five images
    // into that folder. Without it the step is skipped and the other checks are unaffected.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&desktop, std::string(docs) + "/image-desktop.png"));
    }
    qm::test::ClickWindowCentre(desktop.GetCloseAllButton());
    EXPECT_EQ(desktop.GetEntryCount(), 0);
    EXPECT_TRUE(desktop.GetHintText().IsWindowVisible());
    EXPECT_EQ(Text(desktop.GetCountText()), "0 of 0 images displayed");
}

TEST_F(ImageDesktop, ADropInsideTheWindowAddsAndOneOutsideDoesNot)
{
    CImageDesktopDlg& desktop = Open(1);
    // The first argument is the window the drop landed on. A viewer is a child inside the desktop,
    // so the drop counts as one on the desktop and the entries go from 1 to 2.
    CImageDesktopLauncher::ForwardImage(desktop.GetEntry(0).viewer.get(), images[1]);
    EXPECT_EQ(desktop.GetEntryCount(), 2);
    // A top-level window with no parent and no tie to the desktop, to play the target of a drop
    // elsewhere. The count must stay at 2 after it.
    CWnd outside;
    outside.CreateEx(0, nullptr, "Outside", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0);
    CImageDesktopLauncher::ForwardImage(&outside, images[2]);
    EXPECT_EQ(desktop.GetEntryCount(), 2);
    // Any window within the desktop has to be recognised, not only the viewers; the count text is
    // one that takes no images itself.
    EXPECT_TRUE(CImageDesktopLauncher::ContainsWindow(&desktop.GetCountText()));
    EXPECT_FALSE(CImageDesktopLauncher::ContainsWindow(&outside));
    outside.DestroyWindow();
}

TEST_F(ImageDesktop, TheModalityListAndTheDatePickersFilterTheImages)
{
    CImageDesktopDlg& desktop = Open(6);
    // The candidates sorted: CR, DX, ES, IO, OT, PX, XC; PX (index 5) unticked.
    qm::test::WhenModalDialog<COCTRLPOnTheFlyDialog>([&](COCTRLPOnTheFlyDialog& dialog) {
        // The check boxes are numbered in the sorted order of the candidates from
        // kOnTheFlyFirstCheckBoxId on. The caption is compared below, so a change in the
        // candidates shows up here and not as a puzzling image count later.
        CWnd* px = OnTheFlyControl(dialog, kOnTheFlyFirstCheckBoxId + 5);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(Text(*px), "PX");
        EXPECT_EQ(static_cast<CButton*>(px)->GetCheck(), BST_CHECKED) << "every candidate while none is chosen";
        // The point lies near the left edge, on the box itself and not in the middle of the
        // caption.
        qm::test::Click(*px, CPoint(6, 8));
        qm::test::ClickWindowCentre(*OnTheFlyControl(dialog, IDOK));
    });
    // The dialog handler has to be registered before this call, because the click does not return
    // until the modal dialog has been closed.
    ChooseImageFilter(desktop, CImageDesktopDlg::kFilterModalities);
    // The filter stores the modalities that are let through: seven candidates less PX leaves six.
    // Images 1, 3 and 5 are PX, which gives the 3 of 6 below.
    EXPECT_EQ(desktop.GetFilter().modalities.size(), 6u);
    EXPECT_EQ(Text(desktop.GetCountText()), "3 of 6 images displayed");
    EXPECT_EQ(Text(desktop.GetImageFilterButton()), "Filtering Images By: Modality");
    // A filtered image keeps its entry and its index and only has its viewer hidden, so the
    // visible ones are still found at 0, 2 and 4.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(desktop.GetEntry(i).viewer->IsWindowVisible(), i % 2 == 0) << i;

    // Cancelled: nothing changes.
    qm::test::WhenModalDialog<COCTRLPOnTheFlyDialog>(
        [&](COCTRLPOnTheFlyDialog& dialog) { qm::test::ClickWindowCentre(*OnTheFlyControl(dialog, IDCANCEL)); });
    ChooseImageFilter(desktop, CImageDesktopDlg::kFilterModalities);
    EXPECT_EQ(Text(desktop.GetCountText()), "3 of 6 images displayed");

    ChooseImageFilter(desktop, CImageDesktopDlg::kRemoveModalityFilter);
    EXPECT_EQ(Text(desktop.GetCountText()), "6 of 6 images displayed");

    // 10 to 12 March typed into the pickers: the 12 March 23:30 images stay.
    qm::test::WhenModalDialog<COCTRLPOnTheFlyDialog>([&](COCTRLPOnTheFlyDialog& dialog) {
        // Controls 100 and 101 are the start and the end picker. The cast gives null if the widget
        // behind one is not a date edit, hence the asserts before they are used.
        auto* start = qobject_cast<QDateEdit*>(OnTheFlyControl(dialog, 100)->GetWidget());
        auto* end = qobject_cast<QDateEdit*>(OnTheFlyControl(dialog, 101)->GetWidget());
        ASSERT_NE(start, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(start->date(), QDate(2024, 3, 12)) << "the earliest image's date is proposed";
        EXPECT_EQ(end->date(), QDate(2024, 3, 13));
        start->setFocus();
        // With the day section selected, the typed digits replace the day alone: 12 March 2024
        // becomes 10 March 2024, month and year untouched.
        start->setSelectedSection(QDateTimeEdit::DaySection);
        qm::test::TypeText(start, "10");
        end->setFocus();
        end->setSelectedSection(QDateTimeEdit::DaySection);
        qm::test::TypeText(end, "12");
        // The typed dates are checked before OK is clicked, so that a failure in typing can be
        // told from one in filtering.
        EXPECT_EQ(start->date(), QDate(2024, 3, 10));
        EXPECT_EQ(end->date(), QDate(2024, 3, 12));
        qm::test::ClickWindowCentre(*OnTheFlyControl(dialog, IDOK));
    });
    ChooseImageFilter(desktop, CImageDesktopDlg::kFilterDates);
    // The picker gives only the day 12 March, yet the images from 23:30 that day remain, so the
    // end bound must cover the whole day. The other three, from 13 March 00:00, are left out.
    EXPECT_EQ(Text(desktop.GetCountText()), "3 of 6 images displayed");
    EXPECT_EQ(Text(desktop.GetImageFilterButton()), "Filtering Images By: Date");
    ChooseImageFilter(desktop, CImageDesktopDlg::kRemoveAllFilters);
    EXPECT_EQ(Text(desktop.GetImageFilterButton()), "<No Image Filter>");
    EXPECT_EQ(Text(desktop.GetCountText()), "6 of 6 images displayed");
}

TEST_F(ImageDesktop, TwoCloseButtonsClickedInARowRemoveThoseTwo)
{
    CImageDesktopDlg& desktop = Open(4);
    // Notes the outer two viewers by address. After the two in the middle are gone they must be
    // the same objects, now at indexes 0 and 1.
    std::vector<CImageDesktopControl*> kept = {desktop.GetEntry(0).viewer.get(), desktop.GetEntry(3).viewer.get()};
    for (int i : {1, 2}) {
        // Looks up by index in both rounds, which works only if a click does not remove its entry
        // at once. Were entry 1 gone immediately, index 2 would name the last image, and the wrong
        // viewer would be closed.
        CImageDesktopControl& viewer = *desktop.GetEntry(i).viewer;
        COCTRLPButtonSliderContainer* buttons = viewer.GetToolbarButtons(OIPIV_TOOLBAR_RIGHT);
        ASSERT_NE(buttons, nullptr);
        // The close button sits in the right toolbar, which is expanded first so that there is a
        // button in place to click.
        viewer.ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
        COCTRLPButton* close = buttons->FindButton(CImageDesktopControl::kCloseCommand);
        ASSERT_NE(close, nullptr);
        CRect rect;
        close->GetClientRect(&rect);
        // No events run between the clicks.
        qm::test::Click(*close, rect.CenterPoint());
    }
    qm::test::SettleEvents();
    ASSERT_EQ(desktop.GetEntryCount(), 2);
    EXPECT_EQ(desktop.GetEntry(0).viewer.get(), kept[0]);
    EXPECT_EQ(desktop.GetEntry(1).viewer.get(), kept[1]);
    EXPECT_EQ(Text(desktop.GetCountText()), "2 of 2 images displayed");
}

// Covers both things the viewers share, zoom and mouse tool, and then a plugin filter switched on
// and off by the same list entry.
TEST_F(ImageDesktop, LinkedZoomReachesEveryViewerAndTheFilterChosenAgainGoesOff)
{
    // The plugin is copied under the .IADLL extension into a folder of its own, so the manager
    // finds exactly one there. It is loaded before the desktop opens, ready to be offered in the
    // filter list.
    fs::create_directories(folder.path() / "Bin");
    fs::copy_file(QM_TEST_INVERTER_PLUGIN, folder.path() / "Bin" / "TestInverter.IADLL");
    GetIADLLManager().LoadExtensionsFrom((folder.path() / "Bin").c_str());
    ASSERT_EQ(GetIADLLManager().GetCount(), 1);
    CImageDesktopDlg& desktop = Open(3);
    qm::test::ClickWindowCentre(desktop.GetLinkViewsButton());
    ASSERT_TRUE(qm::pages::IsLinkViewsOn());
    double before[3];
    // The images differ in width (100, 110 and 120), so each viewer is compared with its own
    // earlier zoom and not with the others.
    for (int i = 0; i < 3; ++i)
        before[i] = desktop.GetEntry(i).viewer->GetZoom();
    ASSERT_TRUE(qm::test::ClickViewerButton(*desktop.GetEntry(0).viewer, OIPIV_CMD_ZOOM_IN));
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(desktop.GetEntry(i).viewer->GetZoom(), before[i]) << i;
    // Turns linking off again. The pan tool chosen in viewer 1 must still reach all three: the
    // tool is shared whether or not the views are linked.
    qm::test::ClickWindowCentre(desktop.GetLinkViewsButton());
    ASSERT_TRUE(qm::test::ClickViewerButton(*desktop.GetEntry(1).viewer, OIPIV_CMD_PAN));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(desktop.GetEntry(i).viewer->IsMouseMode(OIPIV_MODE_PAN)) << i;

    COCTRLPGraphicButtonListCtrl* list = desktop.GetFilterList();
    ASSERT_NE(list, nullptr);
    qm::test::ClickWindowCentre(desktop.GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
    EXPECT_NE(theConfiguration.m_defaultRealTimeFilterId, 0);
    // A filtered viewer shows a separate result image, while the entry keeps its unfiltered one.
    // That is why switching the filter off can bring back the very same pointer, as the second
    // loop checks.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(desktop.GetEntry(i).viewer->GetSourceImage(), desktop.GetEntry(i).image.get()) << i;
    EXPECT_EQ(Text(desktop.GetFilterButton()), "Inverter TestInverter");
    // The second click on the same entry acts as a switch: the stored id returns to 0 and the
    // button to its text for no filter.
    qm::test::ClickWindowCentre(desktop.GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
    EXPECT_EQ(theConfiguration.m_defaultRealTimeFilterId, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(desktop.GetEntry(i).viewer->GetSourceImage(), desktop.GetEntry(i).image.get()) << i;
    EXPECT_EQ(Text(desktop.GetFilterButton()), "<No Real-Time Filter>");
}

// The same on and off behaviour as for a plugin filter, here for an enhancement. Both kinds of
// choice are stored in the same configuration field, with 0 for none.
TEST_F(ImageDesktop, AnAutomaticEnhancementChosenAgainGoesOff)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_autoEnhancementsInFilterMenu = 1; });
    // The program's enhancement list, saved in the test's data root: the
    // desktop reads it as it opens.
    GetAutoEnhancements().RemoveAll();
    GetAutoEnhancements().AddDefaults();
    ASSERT_TRUE(GetAutoEnhancements().Save());
    CImageDesktopDlg& desktop = Open(2);
    COCTRLPGraphicButtonListCtrl* list = desktop.GetFilterList();
    ASSERT_NE(list, nullptr);
    qm::test::ClickWindowCentre(desktop.GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 165)) << "the first automatic enhancement";
    const uint64_t key = static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId);
    EXPECT_NE(key, 0u);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(desktop.GetEntry(i).viewer->GetSourceImage(), desktop.GetEntry(i).image.get()) << i;
    EXPECT_NE(Text(desktop.GetFilterButton()), "<No Real-Time Filter>");
    qm::test::ClickWindowCentre(desktop.GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 165));
    EXPECT_EQ(theConfiguration.m_defaultRealTimeFilterId, 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(desktop.GetEntry(i).viewer->GetSourceImage(), desktop.GetEntry(i).image.get()) << i;
}

TEST_F(ImageDesktop, ACopyNeedsThePermissionAndIsAuditedWithItsPatient)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    qm::test::AuditPeer audit(folder.path().string());
    // The connection has to stand before anything is copied, since the end of the test waits for a
    // record of that copy.
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    CImageDesktopDlg& desktop = Open(2);
    // Copies the second image through the image operations menu of its viewer. The hook is in
    // place only during the click, so both users go through exactly the same steps.
    const auto copy = [&desktop] {
        qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return UINT(5); });
        qm::test::ClickViewerButton(*desktop.GetEntry(1).viewer, OIPIV_CMD_IMAGE_OPERATIONS);
        qm::platform::ui::SetMenuChoiceHook(nullptr);
    };
    ASSERT_TRUE(users.LogIn("clerk", "Clerk#1"));
    // Something left on the clipboard from before would look like a copy by the clerk, so it is
    // emptied first.
    QGuiApplication::clipboard()->clear();
    copy();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    ASSERT_TRUE(users.LogIn("tech", "Tech#1"));
    copy();
    // 110 x 80 is image 1 at its own size (100 + 10 * 1 wide), not the size at which the viewer
    // shows it.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(110, 80));
    // The record travels to a separate server, so it is waited for with a limit. On a timeout the
    // server's output is printed.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(7).empty(); }, 30000)) << audit.Output();
    const std::vector<std::string> copies = audit.PacketsOfType(7);
    // Two attempts but one record: the clerk's refused copy must not be logged as a copy.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(qm::test::PacketField(copies[0], "patient_name"), "Desk^Patient");
}

TEST_F(ImageDesktop, AfterTheCloseBoxDisplayImageDesktopWindowReopensItEmptyWhereItWas)
{
    // An ASSERT inside a helper leaves only the helper. This macro stops the test as well, so the
    // page is not used half built.
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(qm::test::MakeImageWrapper(1, 64, 48, {{0x00080060, "IO"}}));
    CPageViewImages& page = Show(TRUE);
    CImageDesktopDlg& desktop = Open(2);
    // Differs from the place and size that Open sets, so a window reopened with those values would
    // not pass for one put back where it was.
    desktop.SetWindowPos(nullptr, 30, 40, 700, 450, SWP_NOZORDER);
    qm::test::SettleEvents();
    CRect left;
    desktop.GetWindowRect(&left);
    // The close box.
    desktop.SendMessage(WM_CLOSE, 0, 0);
    qm::test::SettleEvents();
    // The window is gone and the launcher has let go of it, so the desktop reference must not be
    // used from here on. The reopened window is fetched anew below.
    EXPECT_EQ(CImageDesktopLauncher::GetDesktop(), nullptr);
    EXPECT_EQ(theConfiguration.m_imageDesktopOption, 0);

    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    // The command sits one level down: clicking the image desktop entry opens its group, and only
    // then can the display command in the sub list be clicked.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageDesktop));
    COCTRLPGraphicButtonListCtrl* group = root.GetSubList(qm::pages::kCommandImageDesktop);
    ASSERT_NE(group, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*group, qm::pages::kCommandDisplayImageDesktop));
    CImageDesktopDlg* reopened = CImageDesktopLauncher::GetDesktop();
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(theConfiguration.m_imageDesktopOption, 1);
    // The two images of the closed window do not come back; only its place does.
    EXPECT_EQ(reopened->GetEntryCount(), 0);
    CRect placed;
    reopened->GetWindowRect(&placed);
    EXPECT_EQ(placed, left) << placed.left << "," << placed.top << " " << placed.Width() << "x" << placed.Height() << " against " << left.left << "," << left.top << " " << left.Width() << "x" << left.Height();
}

}  // namespace
