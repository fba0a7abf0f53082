// The single-image page with the capture layer's dialogs installed, driven
// by clicks: "Custom Rotate" and "Automatic Enhancements" listed only with
// their dialogs, the angle typed in the real dialog turning the page's image
// as the rotation library does, and the enhancement chosen in the real
// dialog applied as its chain applies it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "annotations/install.h"
#include "annotations/label_manager.h"
#include "capture/auto_enhancement_dlg.h"
#include "capture/auto_enhancement_select_dlg.h"
#include "capture/auto_enhancements.h"
#include "capture/custom_rotate_dlg.h"
#include "capture/imgop_custom_rotate_dlg.h"
#include "capture/install_dialogs.h"
#include "configuration/program_configuration.h"
#include "imaging_ui/current_tool.h"
#include "imaging_ui/thumbnail_button.h"
#include "imaging/rotate_custom.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/single_image_page.h"
#include "testsupport/key_events.h"
#include "testsupport/modal_dialogs.h"
#include "testsupport/peer.h"

namespace single_image_enhancement_dialogs_test {
namespace {

using qm::test::Click;
using qm::test::Settle;

// Finds the C++ dialog behind Qt's active modal widget: the window handle is read from the
// widget's property, turned into its CWnd and cast to the wanted type. The result is null when no
// modal widget is open or when the open one is another kind of dialog, so the tests also use it to
// ask whether their dialog has closed.
template <typename Dialog>
Dialog* ActiveModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return nullptr;
    return dynamic_cast<Dialog*>(
        CWnd::FromHandle(reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>())));
}

void ClickCentre(CWnd& window)
{
    // The rectangle is in the widget's own coordinates, starting at 0,0, which is what a click
    // sent to that window needs.
    const QRect rect = window.GetWidget()->rect();
    Click(window, CPoint(rect.center().x(), rect.center().y()));
}

class SingleImageEnhancementDialogs : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        qm::annotations::InstallAnnotations();
    }
    // The installed dialogs and the list of enhancements belong to the whole process. Left in
    // place they would reach the next test, and both the check for entries missing without their
    // dialogs and the checks for an empty filter list depend on starting without them.
    void TearDown() override
    {
        PageFixture::TearDown();
        qm::capture::InstallCustomRotateDialog(nullptr);
        qm::capture::InstallAutoEnhancementDialog(nullptr);
        GetAutoEnhancements().RemoveAll();
    }
    // Builds the dialog, loads the generated files, selects the first image and opens the
    // single-image page on it. A test that wants dialogs or settings in effect puts them in place
    // before this call. The checks are EXPECT ones because a function that returns a value cannot
    // use ASSERT.
    CPageViewImage& OpenSingle()
    {
        MakeDialog();
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_useToolbarStyleViewing = 0; });
        EXPECT_TRUE(qm::test::MakePageFiles("single", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        // The listing has one file name to a line; blank lines are skipped, and each named file
        // must load.
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                EXPECT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
            }
        Images().Select(0, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage());
    }
    // The group is clicked first and its sub-list fetched afterwards. A failed ASSERT in a helper
    // ends just that helper, so each nested call is wrapped to stop here too, and the callers wrap
    // this function for the same reason.
    void ClickPath(COCTRLPGraphicButtonListCtrl& root, UINT group, UINT id)
    {
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, group));
        COCTRLPGraphicButtonListCtrl* list = root.GetSubList(group);
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    // Looks for the id directly in the group's sub-list, without going deeper. A group that is
    // missing gives false, as a missing id does.
    static bool Lists(COCTRLPGraphicButtonListCtrl& root, UINT group, UINT id)
    {
        COCTRLPGraphicButtonListCtrl* list = root.GetSubList(group);
        if (!list)
            return false;
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetIdAt(i) == id)
                return true;
        return false;
    }
    // The automatic enhancements the page's "Image Filters" sub-list offers as real-time filters.
    static std::vector<std::string> EnhancementFilters(CPageViewImage& page)
    {
        std::vector<std::string> captions;
        COCTRLPGraphicButtonListCtrl* list = page.GetImageFiltersList();
        if (!list)
            return captions;
        // Both ends of the range count, so it spans 40 ids. Entries outside it, such as the
        // switches and the plug-in buttons, are left out, which lets the result's size be compared
        // with the number of enhancements.
        for (const auto& entry : list->entries)
            if (entry->id >= 165 && entry->id <= 204)
                captions.push_back(std::string(entry->caption));
        return captions;
    }

    qm::test::TempFolder files{"qm-single-enhancement"};
};

TEST_F(SingleImageEnhancementDialogs, CustomRotateIsListedOnlyWithItsDialog)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    CPageViewImage& page = OpenSingle();
    EXPECT_FALSE(Lists(page.GetCommands(), qm::pages::kSingleRotate, qm::pages::kSingleCustomRotate));
    EXPECT_FALSE(Lists(page.GetCommands(), qm::pages::kSingleEnhancements, qm::pages::kSingleAutomaticEnhancements));
    // The first page goes away with its dialog, so the reference to it must not be used past this
    // point. The second page is then built with the dialogs already installed.
    dialog->DestroyWindow();
    dialog.reset();

    qm::capture::InstallCaptureDialogs();
    CPageViewImage& installed = OpenSingle();
    EXPECT_TRUE(Lists(installed.GetCommands(), qm::pages::kSingleRotate, qm::pages::kSingleCustomRotate));
    EXPECT_TRUE(
        Lists(installed.GetCommands(), qm::pages::kSingleEnhancements, qm::pages::kSingleAutomaticEnhancements));
}

TEST_F(SingleImageEnhancementDialogs, CustomRotateTurnsTheImageAsTypedAndUndoes)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::capture::InstallCaptureDialogs();
    CPageViewImage& page = OpenSingle();
    // A deep reference copy taken before anything is clicked: it is the source for the expected
    // rotation and also what undo and cancel must bring back.
    const std::unique_ptr<COIPImage> before(page.GetWorkingImage()->Clone(TRUE));
    // A rectangle drawn on the image first: the rotation leaves it in place.
    CLabelManagerImg* labels = page.GetLabelManager();
    ASSERT_NE(labels, nullptr);
    CLabelViewerControl& viewer = page.GetViewer();
    // The current tool is shared by the program rather than owned by the viewer, so it is chosen
    // before the drag and set back afterwards.
    oipCurrentTool.SetTool(kLabelToolRectangle);
    viewer.SetMouseMode(CLabelViewerControl::kLabelMouseMode, TRUE);
    // The corners are given in image pixels and converted, because mouse events carry client
    // coordinates and the zoom of the viewer may differ from one to one.
    qm::test::Drag(viewer, viewer.ImageToClient(5, 5), viewer.ImageToClient(20, 15));
    Settle();
    oipCurrentTool.SetTool(kLabelToolSelect);
    ASSERT_EQ(labels->GetCount(), 1);
    const CRect drawn = labels->Labels().front()->GetBounds();
    // Counted after the drawing, so a step made by the rectangle is already included and the
    // rotation can be measured as exactly one more.
    const int drawnSteps = page.GetUndoHistory().GetUndoCount();
    bool shown = false;
    // The handler has to be in place before the click, since the page runs the dialog modally and
    // the click does not return until the dialog ends.
    qm::test::WhenModal([&](QWidget*) {
        CIMGOPCustomRotateDlg* rotate = ActiveModal<CIMGOPCustomRotateDlg>();
        ASSERT_NE(rotate, nullptr);
        // Without this flag the wait below could not tell a dialog that has closed from one that
        // never opened.
        shown = true;
        // The field is emptied first so that the typed keys make up the whole text instead of
        // joining the angle already there.
        rotate->GetAngleEdit().SetWindowText("");
        qm::test::TypeText(rotate->GetAngleEdit().GetWidget(), "12.5");
        ClickCentre(rotate->GetButton(IDOK));
    });
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), qm::pages::kSingleRotate, qm::pages::kSingleCustomRotate));
    ASSERT_TRUE(qm::test::RunUntil([&] { return shown && !ActiveModal<CIMGOPCustomRotateDlg>(); }, 10000));
    Settle();
    // The expected image comes from calling the library directly on the copy. The remaining
    // arguments have to agree with what the page passes for the dialog's untouched options, or the
    // pixels differ even though the angle is right.
    const std::unique_ptr<COIPImage> expected(
        OIPRotateCustom(before.get(), 12.5, true, true, true, static_cast<COLORREF>(-1), false, nullptr));
    ASSERT_NE(expected, nullptr);
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), expected.get()));
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Rotate Custom");
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), drawnSteps + 1) << "no label step";
    EXPECT_EQ(labels->Labels().front()->GetBounds(), drawn);
    // Undo has to restore the exact pixels, not merely rotate back by the opposite angle, which
    // would resample the image a second time.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleUndo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), before.get()));

    // Cancel leaves the image and the history as they were.
    qm::test::WhenModal([&](QWidget*) {
        if (CIMGOPCustomRotateDlg* rotate = ActiveModal<CIMGOPCustomRotateDlg>())
            ClickCentre(rotate->GetButton(IDCANCEL));
    });
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), qm::pages::kSingleRotate, qm::pages::kSingleCustomRotate));
    ASSERT_TRUE(qm::test::RunUntil([&] { return !ActiveModal<CIMGOPCustomRotateDlg>(); }, 10000));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), before.get()));
    // With n steps after the drawing, the rotation made n + 1, undo went back to n, and a
    // cancelled dialog must leave it at n.
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), drawnSteps);
    EXPECT_EQ(labels->Labels().front()->GetBounds(), drawn);
}

TEST_F(SingleImageEnhancementDialogs, AutomaticEnhancementAppliesTheChosenChainWithItsName)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::capture::InstallCaptureDialogs();
    // Set before the page is opened, so the page already sees the option when it fills its filter
    // sub-list.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_autoEnhancementsInFilterMenu = 1; });
    CPageViewImage& page = OpenSingle();
    ASSERT_TRUE(EnhancementFilters(page).empty()) << "no enhancement exists before the dialog's first use";
    const std::unique_ptr<COIPImage> before(page.GetWorkingImage()->Clone(TRUE));
    bool shown = false;
    std::string chosenName;
    qm::test::WhenModal([&](QWidget*) {
        CAutoEnhancementDlg* choose = ActiveModal<CAutoEnhancementDlg>();
        ASSERT_NE(choose, nullptr);
        shown = true;
        // A failure here must still end the dialog, or the page's run never returns.
        auto fail = [choose](const char* what) {
            // Records the failure without leaving the handler by itself, then ends the dialog. The
            // callers return straight after it, so no further click goes to a dialog that is
            // closing.
            ADD_FAILURE() << what;
            choose->EndDialog(IDCANCEL);
        };
        // The count is checked before the cell is fetched, and too few entries end in the failure
        // path below. Index 2 is the third enhancement, the same index the test later reads from
        // the list.
        COIPThumbnailButton* cell = choose->GetGrid().GetEntryCount() >= 3 ? choose->GetGrid().GetCell(2) : nullptr;
        if (!cell)
            return fail("no third cell");
        // A pause as between a user's clicks, so the click is not taken for half a double click.
        qm::test::RunUntil([] { return false; }, QApplication::doubleClickInterval() + 100);
        CRect rect;
        cell->GetClientRect(&rect);
        Click(*cell, rect.CenterPoint());
        // The selection may arrive after the click has been handled, so it is waited for; pressing
        // OK earlier could confirm nothing.
        if (!qm::test::RunUntil([&] { return choose->GetSelected() != nullptr; }, 5000))
            return fail("the click selected nothing");
        // The name is copied while the dialog is still open, because the dialog and its selection
        // are not to be relied on after OK.
        chosenName = choose->GetSelected()->m_name.GetString();
        ClickCentre(choose->GetOkButton());
    });
    ASSERT_NO_FATAL_FAILURE(
        ClickPath(page.GetCommands(), qm::pages::kSingleEnhancements, qm::pages::kSingleAutomaticEnhancements));
    ASSERT_TRUE(qm::test::RunUntil([&] { return shown && !ActiveModal<CAutoEnhancementDlg>(); }, 20000));
    Settle();
    // This must hold before the third enhancement is fetched, as a shorter list would have no
    // entry at index 2.
    ASSERT_EQ(GetAutoEnhancements().GetCount(), 7) << "the standard list made on first use";
    CImageFilters* chain = GetAutoEnhancements().GetAt(2);
    EXPECT_EQ(chosenName, std::string(chain->m_name));
    // The chain runs on the copy taken before the click, so the expected pixels do not depend on
    // what the page did to its own image.
    const std::unique_ptr<COIPImage> expected(chain->ApplyToCopy(before.get(), "", "", nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), expected.get()));
    // If the chain left the pixels as they were, the comparison above would pass even with nothing
    // applied; this rules that out.
    EXPECT_FALSE(qm::test::SamePixels(page.GetWorkingImage(), before.get()));
    // The third standard enhancement is named with a percentage; the history
    // writes the sign out as a word.
    EXPECT_EQ(chosenName, "Standard Adaptive Normalize (2%)");
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Standard Adaptive Normalize (2 percent)");
    // The standard list the dialog made is offered as real-time filters at once.
    EXPECT_EQ(EnhancementFilters(page).size(), 7u);
}

TEST_F(SingleImageEnhancementDialogs, CancelledAutomaticEnhancementStillRefreshesTheImageFilters)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::capture::InstallCaptureDialogs();
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_autoEnhancementsInFilterMenu = 1; });
    CPageViewImage& page = OpenSingle();
    ASSERT_TRUE(EnhancementFilters(page).empty()) << "no enhancement exists before the dialog's first use";
    const std::unique_ptr<COIPImage> before(page.GetWorkingImage()->Clone(TRUE));
    // Compared after the cancel: closing the dialog that way must add no step to the history.
    const int steps = page.GetUndoHistory().GetUndoCount();
    bool shown = false;
    qm::test::WhenModal([&](QWidget*) {
        if (CAutoEnhancementDlg* choose = ActiveModal<CAutoEnhancementDlg>()) {
            shown = true;
            ClickCentre(choose->GetCancelButton());
        }
    });
    ASSERT_NO_FATAL_FAILURE(
        ClickPath(page.GetCommands(), qm::pages::kSingleEnhancements, qm::pages::kSingleAutomaticEnhancements));
    ASSERT_TRUE(qm::test::RunUntil([&] { return shown && !ActiveModal<CAutoEnhancementDlg>(); }, 20000));
    Settle();
    // Cancelling discards the choice but not the standard list that opening the dialog created, so
    // the image stays the same while the filter sub-list grows from none to seven.
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), before.get()));
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), steps);
    const std::vector<std::string> filters = EnhancementFilters(page);
    // Asking an empty vector for its first element is undefined, so the size is settled before the
    // caption is read.
    ASSERT_EQ(filters.size(), 7u);
    // The new entries start switched off, since making the list selects no real-time filter.
    EXPECT_EQ(filters.front(), "OFF - Standard Equalize");
}

}  // namespace
}  // namespace single_image_enhancement_dialogs_test
