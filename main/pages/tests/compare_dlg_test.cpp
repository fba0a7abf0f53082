// The compare of two to four images, driven by clicks: the grid of viewers,
// the first four entries in order, Show Text and Link Views over every
// viewer, one tool for all with the links off, the real-time filter chosen
// and chosen again through the pop-up, and the copy to the clipboard that
// needs the export permission and reaches the audit trail server. The
// page's "Compare Selected Images" follows the selection.
#include "pages/compare_dlg.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "annotations/label_manager.h"
#include "annotations/label_rectangle.h"
#include "capture/auto_enhancements.h"
#include "capture/iadll_manager.h"
#include "capture/iadll_rules.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "pages/image_information_texts.h"
#include "pages/viewer_group.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "viewing_peers.h"
#include "viewing_test_support.h"

namespace {

namespace fs = std::filesystem;

// Each row gives an area, a viewer count and the cells expected, row by row from the top. A cell
// is its share of the area, inset by two pixels on each side, so neighbours stand four pixels
// apart. With five viewers in 600 by 300, a share is 200 by 150; the two in the last row take 400
// of the 600 pixels, so they start at 100 and the first cell's left edge is 102.
TEST(ViewerGroupCells, TheGridFillsTheAreaLessTwoPixelsASide)
{
    struct Case {
        const char* what;
        CRect area;
        int count;
        // Right and bottom are edges, not sizes: CRect(402, 2, 798, 298) is 396 wide. Comparing
        // whole vectors checks the number and the order of the cells too, and an empty vector
        // stands for no cells at all.
        std::vector<CRect> cells;
    } const cases[] = {
        {"one image fills the area", CRect(0, 0, 600, 400), 1, {CRect(2, 2, 598, 398)}},
        {"two in a wide area are halves", CRect(0, 0, 800, 300), 2, {CRect(2, 2, 398, 298), CRect(402, 2, 798, 298)}},
        {"five in a 2:1 area: three, then two centred", CRect(0, 0, 600, 300), 5,
         {CRect(2, 2, 198, 148), CRect(202, 2, 398, 148), CRect(402, 2, 598, 148), CRect(102, 152, 298, 298),
          CRect(302, 152, 498, 298)}},
        {"four in a square: two rows of two", CRect(10, 20, 410, 420), 4,
         {CRect(12, 22, 208, 218), CRect(212, 22, 408, 218), CRect(12, 222, 208, 418), CRect(212, 222, 408, 418)}},
        {"no viewers", CRect(0, 0, 600, 300), 0, {}},
        {"an empty area", CRect(0, 0, 0, 300), 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qm::pages::ViewerGroupCells(c.area, c.count), c.cells) << c.what;
}

// The configuration, the message box hook, the plug-in manager and its rules are global to the
// process, so whatever a test changes in them is put back in TearDown; otherwise the next test
// would start from it.
class CompareImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The cast copies just the field part of the global object, which TearDown can assign back
        // in one step. The copy has to be taken before the change below.
        saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // A fixed start for every test: no real-time filter and the text shown. A test that needs
        // the text hidden changes the setting again before it calls Open.
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_defaultRealTimeFilterId = 0;
            f.m_compareImageBarOption = 0;
            f.m_compareShowText = 1;
        });
        // No box waits for a user: the hook answers IDOK and keeps the caption, so that a test can
        // tell that a message was raised. It captures the fixture, so it must not outlive it.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return IDOK;
        });
        // The images are 120, 140, 160, 180 and 200 pixels wide and all 90 high, and the second
        // alone has another patient name. The copy test relies on both to recognise the image that
        // it copied.
        for (int i = 0; i < 5; ++i)
            images.Add(qm::test::MakeImageWrapper(i + 1, 120 + 20 * i, 90,
                                                  {{0x00100010, i == 1 ? "Second^Patient" : "Compare^Patient"},
                                                   {0x00100020, "PID-77"},
                                                   {0x00080060, "IO"}}));
    }
    void TearDown() override
    {
        // The hook points into this fixture, so it goes first. The images go last; the dialogs
        // that referred to them were locals of the test body and are gone by now.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        // The plug-in was loaded from the temporary folder, which is a member and is destroyed
        // after TearDown, so the library is released while its file still exists.
        GetIADLLManager().UnloadAll();
        GetIADLLRules().RemoveAll();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
        images.DeleteAll();
    }
    // A dialog over the first count images, made and shown (modeless).
    std::unique_ptr<CCompareDlg> Open(int count)
    {
        // The entries are added before Create, so the dialog has them when its window is made. The
        // fixture holds five images, so count may be at most five.
        auto dialog = std::make_unique<CCompareDlg>();
        for (int i = 0; i < count; ++i)
            dialog->AddImage(images[i]->GetFrameImage(0), images[i], 0);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and can only
        // stand in a void function.
        EXPECT_TRUE(dialog->Create(CCompareDlg::IDD, nullptr));
        // A fixed size keeps the layout the same from run to run; the events are then settled so
        // that positions and visibility can be read at once.
        dialog->SetWindowPos(nullptr, 0, 0, 1000, 520, SWP_NOZORDER);
        qm::test::SettleEvents();
        return dialog;
    }
    // GetWindowRect answers in screen coordinates, while the cells are in the client coordinates
    // of the dialog; the conversion through the parent makes the two comparable.
    static CRect InParent(CWnd& window)
    {
        CRect rect;
        window.GetWindowRect(&rect);
        window.GetParent()->ScreenToClient(&rect);
        return rect;
    }
    // The plug-in is copied into a folder of its own, so the scan finds exactly one and GetAt(0)
    // is known to be the inverter. The assertion ends only this helper, so a caller has to wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void LoadInverter()
    {
        fs::create_directories(folder.path() / "Bin");
        fs::copy_file(QM_TEST_INVERTER_PLUGIN, folder.path() / "Bin" / "TestInverter.IADLL");
        GetIADLLManager().LoadExtensionsFrom((folder.path() / "Bin").c_str());
        ASSERT_EQ(GetIADLLManager().GetCount(), 1);
    }

    CProgramConfigurationFields saved;
    CKoDicomImageWrapperList images;
    // The captions of the message boxes raised since SetUp, oldest first.
    std::vector<std::string> boxes;
    qm::test::TempFolder folder{"qm-compare"};
};

TEST_F(CompareImages, TwoImagesShareTheGridAreaAsHalves)
{
    auto dialog = Open(2);
    // The expected cells come from the dialog's own grid area, so the test does not depend on the
    // height of the buttons around it.
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(dialog->GetGridArea(), 2);
    ASSERT_EQ(cells.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        COIPImageViewerControl& viewer = dialog->GetViewer(i);
        // The viewers have consecutive control IDs, starting at kFirstViewer, in grid order.
        EXPECT_EQ(viewer.GetDlgCtrlID(), static_cast<int>(CCompareDlg::kFirstViewer) + i);
        EXPECT_TRUE(viewer.IsWindowVisible()) << i;
        EXPECT_EQ(InParent(viewer), cells[static_cast<size_t>(i)]) << i;
        // The same pointer, not just equal pixels: without a filter or labels the viewer shows the
        // stored image and makes no copy.
        EXPECT_EQ(viewer.GetSourceImage(), images[i]->GetFrameImage(0)) << i;
        EXPECT_EQ(std::string(viewer.GetOverlay()->m_topLeft), std::string(FormatImageSummaryOrEmpty(*images[i], TRUE)));
        EXPECT_TRUE(viewer.IsOverlayShown());
    }
    EXPECT_EQ(cells[0].Width(), cells[1].Width());
    EXPECT_EQ(cells[0].top, dialog->GetGridArea().top + 2);
    // The dialog has four viewers whatever the number of images; those without an image are
    // hidden, not missing.
    EXPECT_FALSE(dialog->GetViewer(2).IsWindowVisible());
    EXPECT_FALSE(dialog->GetViewer(3).IsWindowVisible());
    CString caption;
    dialog->GetFilterButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "<No Real-Time Filter>");
    // The picture is written only when the variable names a folder; an ordinary run skips this
    // step.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/compare-images.png"));
    }
    dialog->DestroyWindow();
}

TEST_F(CompareImages, FiveImagesShowOnlyTheFirstFourInTheirOrder)
{
    auto dialog = Open(5);
    EXPECT_EQ(dialog->GetEntryCount(), 5);
    // The grid is worked out for four cells although the dialog keeps five entries: the fifth
    // counts as an entry but takes no room.
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(dialog->GetGridArea(), 4);
    for (int i = 0; i < CCompareDlg::kViewers; ++i) {
        EXPECT_EQ(dialog->GetViewer(i).GetSourceImage(), images[i]->GetFrameImage(0)) << i;
        EXPECT_EQ(InParent(dialog->GetViewer(i)), cells[static_cast<size_t>(i)]) << i;
    }
    dialog->DestroyWindow();
    // The images were not the dialog's: they are all still there.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(images[i]->GetFrameImage(0), nullptr);
}

// An image that stores labels is shown with them drawn in, as the
// single-image page shows it; an image without labels is shown itself.
TEST_F(CompareImages, EachViewerDrawsTheLabelsItsImageStores)
{
    CLabelManagerImg writer;
    auto* box = new CLabelRectangle;
    // Left, top, width and height: the box runs from 20 to 80 across and from 20 to 60 down, well
    // inside the first image of 120 by 90.
    box->SetBox(20, 20, 60, 40);
    ASSERT_TRUE(writer.AddLabel(box));
    UINT size = 0;
    const std::unique_ptr<BYTE[]> blob = writer.SaveLabels(size);
    ASSERT_NE(blob, nullptr);
    // The labels are stored in the image before the dialog opens, so they already belong to the
    // first display.
    ASSERT_TRUE(SetImageLabelData(*images[0], blob.get(), size));
    const std::unique_ptr<CCompareDlg> dialog = Open(2);
    const COIPImage* stored = images[0]->GetFrameImage(0);
    const COIPImage* shown = dialog->GetViewer(0).GetSourceImage();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, stored) << "the viewer shows a copy with the labels";
    ASSERT_EQ(shown->GetWidth(), stored->GetWidth());
    ASSERT_EQ(shown->GetHeight(), stored->GetHeight());
    int changed = 0;
    int outside = 0;
    for (DWORD y = 0; y < stored->GetHeight(); ++y)
        for (DWORD x = 0; x < stored->GetWidth(); ++x) {
            RGBQUAD a{}, b{};
            stored->GetPixelColor(x, y, &a);
            shown->GetPixelColor(x, y, &b);
            if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue) {
                // Coordinates are unsigned, so the margin of four pixels is added to x and y;
                // subtracting 20 from a small x would wrap to a huge number. The far limits are 80
                // + 4 and 60 + 4.
                ++changed;
                // The outline lies on the box; nothing far from it changes.
                const bool near = x + 4 >= 20 && x <= 84 && y + 4 >= 20 && y <= 64;
                outside += near ? 0 : 1;
            }
        }
    // An outline one pixel wide around 60 by 40 is about 200 pixels long, so 100 leaves room for
    // pixels whose colour happens not to change.
    EXPECT_GT(changed, 100) << "the rectangle's outline is drawn";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(dialog->GetViewer(1).GetSourceImage(), images[1]->GetFrameImage(0));
    dialog->DestroyWindow();
}

TEST_F(CompareImages, ShowTextTogglesTheInformationOfEveryViewer)
{
    // The setting is cleared before Open because the dialog takes its first state from it.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_compareShowText = 0; });
    auto dialog = Open(3);
    CString caption;
    dialog->GetShowTextButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Show Text");
    // The loop runs over all four viewers, not just the three with an image: the choice applies to
    // the hidden one too.
    for (int i = 0; i < CCompareDlg::kViewers; ++i)
        EXPECT_FALSE(dialog->GetViewer(i).IsOverlayShown()) << i;
    qm::test::ClickWindowCentre(dialog->GetShowTextButton());
    EXPECT_TRUE(qm::pages::IsShowImageInformationOn());
    dialog->GetShowTextButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Hide Text");
    for (int i = 0; i < CCompareDlg::kViewers; ++i) {
        EXPECT_TRUE(dialog->GetViewer(i).IsOverlayShown()) << i;
        EXPECT_EQ(dialog->GetViewer(i).GetOverlay()->m_textColor, 0xFFFFFFu);
    }
    EXPECT_EQ(std::string(dialog->GetViewer(0).GetOverlay()->m_topLeft),
              std::string(FormatImageSummaryOrEmpty(*images[0], TRUE)));
    dialog->DestroyWindow();
    // The choice is the per-computer file's: written, then read again as at
    // the next start, the next compare opens with the text shown.
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    // Clearing the value in memory makes the check mean something: only the file just written can
    // bring it back to 1.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_compareShowText = 0; });
    ASSERT_TRUE(theConfiguration.ReloadComputerConfiguration());
    auto again = Open(3);
    again->GetShowTextButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Hide Text");
    EXPECT_TRUE(again->GetViewer(0).IsOverlayShown());
    again->DestroyWindow();
}

TEST_F(CompareImages, LinkedZoomReachesEveryViewerAndOneToolServesAll)
{
    auto dialog = Open(3);
    EXPECT_FALSE(dialog->GetViewer(0).HasLinkedViewers());
    qm::test::ClickWindowCentre(dialog->GetLinkViewsButton());
    ASSERT_TRUE(qm::pages::IsLinkViewsOn());
    // The colour is stored as blue, green, red from the high byte down, so 0x008000 is a mid
    // green: the button shows that the links are on.
    EXPECT_EQ(dialog->GetLinkViewsButton().normalFrom, 0x008000u);
    // Each viewer fits its own image: the step of one is the step of all.
    double before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = dialog->GetViewer(i).GetZoom();
    // The middle viewer is clicked, so the zoom has to travel both to the one before it and to the
    // one after it.
    ASSERT_TRUE(qm::test::ClickViewerButton(dialog->GetViewer(1), OIPIV_CMD_ZOOM_IN));
    double zoomed[3];
    for (int i = 0; i < 3; ++i) {
        zoomed[i] = dialog->GetViewer(i).GetZoom();
        EXPECT_GT(zoomed[i], before[i]) << i;
    }

    // Links off: a tool chosen in one viewer still reaches the others.
    qm::test::ClickWindowCentre(dialog->GetLinkViewsButton());
    ASSERT_FALSE(qm::pages::IsLinkViewsOn());
    EXPECT_FALSE(dialog->GetViewer(0).HasLinkedViewers());
    ASSERT_TRUE(qm::test::ClickViewerButton(dialog->GetViewer(2), OIPIV_CMD_SPOT_MAGNIFIER));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(dialog->GetViewer(i).IsMouseMode(OIPIV_MODE_MAGNIFIER_SPOT)) << i;
    // And zooming one no longer zooms the others.
    ASSERT_TRUE(qm::test::ClickViewerButton(dialog->GetViewer(0), OIPIV_CMD_ZOOM_IN));
    // The zooms measured after the linked step are the baseline here: the clicked viewer must pass
    // its value, while the others must still have exactly theirs.
    EXPECT_GT(dialog->GetViewer(0).GetZoom(), zoomed[0]);
    EXPECT_DOUBLE_EQ(dialog->GetViewer(1).GetZoom(), zoomed[1]);
    EXPECT_DOUBLE_EQ(dialog->GetViewer(2).GetZoom(), zoomed[2]);
    dialog->DestroyWindow();
}

TEST_F(CompareImages, TheFilterChosenAgainGoesOffEverywhere)
{
    // The plug-in is loaded before the dialog opens, so the filter list can offer it.
    ASSERT_NO_FATAL_FAILURE(LoadInverter());
    auto dialog = Open(2);
    COCTRLPGraphicButtonListCtrl* list = dialog->GetFilterList();
    ASSERT_NE(list, nullptr);
    // The configuration remembers the chosen filter by this key, and 0 there means none.
    const uint64_t key = GetIADLLManager().GetAt(0)->GetGUID();
    qm::test::ClickWindowCentre(dialog->GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
    EXPECT_EQ(static_cast<uint64_t>(theConfiguration.m_defaultRealTimeFilterId), key);
    for (int i = 0; i < 2; ++i) {
        COIPImageViewerControl& viewer = dialog->GetViewer(i);
        const COIPImage* entry = images[i]->GetFrameImage(0);
        ASSERT_NE(viewer.GetSourceImage(), entry) << "a filtered copy is shown";
        RGBQUAD shown{}, original{};
        viewer.GetSourceImage()->GetPixelColor(7, 5, &shown);
        entry->GetPixelColor(7, 5, &original);
        // Inversion turns a value v into 255 - v, so 200 becomes 55. The original is read from the
        // stored image, which shows that the filter worked on a copy and left the entry alone.
        EXPECT_EQ(shown.rgbRed, 255 - original.rgbRed) << i;
        EXPECT_EQ(std::string(viewer.GetOverlay()->m_topRight), "Inverter TestInverter");
    }
    CString caption;
    dialog->GetFilterButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Inverter TestInverter");
    // With blue in the high byte, 0x800000 is a dark blue, the text colour while a filter is
    // chosen.
    EXPECT_EQ(dialog->GetFilterButton().textColor, 0x800000u);

    // The same two clicks as before now switch the filter off: the setting returns to 0 and the
    // viewers return to the stored images themselves, not to copies inverted twice.
    qm::test::ClickWindowCentre(dialog->GetFilterButton());
    ASSERT_TRUE(qm::test::ClickListEntry(*list, 125));
    EXPECT_EQ(theConfiguration.m_defaultRealTimeFilterId, 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dialog->GetViewer(i).GetSourceImage(), images[i]->GetFrameImage(0)) << i;
        EXPECT_EQ(std::string(dialog->GetViewer(i).GetOverlay()->m_topRight), "");
    }
    dialog->GetFilterButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "<No Real-Time Filter>");
    dialog->DestroyWindow();
}

// The copy command of a viewer's operations menu, chosen with the mouse.
void CopyThroughTheMenu(COIPImageViewerControl& viewer)
{
    // The hook answers the menu with command 5, the copy, as if the user had chosen it. It is
    // cleared right after the click so that no later menu gets the same answer.
    qm::platform::ui::SetMenuChoiceHook([](CMenu&) { return UINT(5); });
    qm::test::ClickViewerButton(viewer, OIPIV_CMD_IMAGE_OPERATIONS);
    qm::platform::ui::SetMenuChoiceHook(nullptr);
}

TEST_F(CompareImages, ACopyNeedsThePermissionAndIsAuditedWithItsPatient)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::CopyPermissionUsers users;
    ASSERT_TRUE(users.opened);
    qm::test::AuditPeer audit(folder.path().string());
    ASSERT_GT(audit.Port(), 0) << audit.Output();
    // The connection stands before any copy is made, so the event of the permitted copy has
    // somewhere to go.
    ASSERT_TRUE(audit.Connect()) << audit.Output();
    auto dialog = Open(2);

    // A user without "Export/Copy Images": no copy, no event.
    ASSERT_TRUE(users.LogIn("clerk", "Clerk#1"));
    // Emptied first, or an image left on the clipboard earlier would look like a copy that was let
    // through.
    QGuiApplication::clipboard()->clear();
    CopyThroughTheMenu(dialog->GetViewer(1));
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_FALSE(boxes.empty()) << "the check says why";

    // With it: the image on the clipboard, event 7 with the viewer's patient.
    ASSERT_TRUE(users.LogIn("tech", "Tech#1"));
    CopyThroughTheMenu(dialog->GetViewer(1));
    const QImage pasted = QGuiApplication::clipboard()->image();
    // 140 by 90 is the size of the second image alone (120 + 20 * 1), so the copy came from the
    // viewer clicked and not from the first one.
    EXPECT_EQ(pasted.size(), QSize(140, 90));
    // The event reaches the server some time after the click, so the test keeps running until it
    // arrives or the limit passes.
    ASSERT_TRUE(qm::test::RunUntil([&] { return !audit.PacketsOfType(7).empty(); }, 30000)) << audit.Output();
    const std::vector<std::string> copies = audit.PacketsOfType(7);
    // Exactly one event, although the copy was tried twice: the refused attempt has left no event
    // of this type.
    ASSERT_EQ(copies.size(), 1u) << audit.Output();
    EXPECT_EQ(qm::test::PacketField(copies[0], "patient_name"), "Second^Patient");
    EXPECT_NE(qm::test::PacketField(copies[0], "text").find("Copy image to clipboard"), std::string::npos);
    dialog->DestroyWindow();
}

}  // namespace
