// The single-image page over real files inside a real main dialog, driven by
// clicks and keys: opening it from the retrieved-images page, the operations
// with undo, redo and Original, the toolbar style, labels flipped with the
// image, the thumbnails, the scroll bar and the arrow keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <fstream>

#include "annotations/install.h"
#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "imaging/convolution.h"
#include "imaging_ui/current_tool.h"
#include "imaging/flips.h"
#include "imaging/histogram_tone.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/rotate_custom.h"
#include "imaging_ui/thumbnail_button.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/image_bar_dlg.h"
#include "pages/single_image_page.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace {

using qm::test::Click;
using qm::test::Settle;

// Gives the second line of an entry, which for Undo and Redo names the operation concerned.
// Separators are passed over even if their id matches, and the fallback text keeps a missing entry
// apart from one with an empty line.
CString TipOf(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (const auto& entry : list.entries)
        if (entry->id == id && !entry->IsSeparator())
            return entry->secondLine;
    return "(missing)";
}

// An id that isn't in the list gives FALSE, the same as a disabled entry; a test that must tell
// the two apart checks the entry's text or its sub-list as well.
BOOL EnabledOf(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    for (const auto& entry : list.entries)
        if (entry->id == id && !entry->IsSeparator())
            return entry->enabled;
    return FALSE;
}

// Fixture for tests that open a generated set of images in a real dialog. The usual order is
// MakeDialogInStyle, OpenFiles, then ShowSingle, since the images are added to the collection of a
// dialog that must exist by then. Expected pixels come from Stored, which is independent of the
// page's working copy.
class SingleImagePage : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        qm::annotations::InstallAnnotations();
    }
    // The dialog loads the configuration: the style is set after it.
    void MakeDialogInStyle(BOOL toolbar)
    {
        MakeDialog();
        // The toolbar flag decides whether commands are reached through the command list or
        // through buttons. The information flag is set too, so that the summary is shown whatever
        // an earlier test left in the configuration.
        theConfiguration.Change([toolbar](CProgramConfigurationFields& fields) {
            fields.m_useToolbarStyleViewing = toolbar;
            fields.m_displayViewImageInformation = 1;
        });
    }
    void TearDown() override
    {
        // The dialog is taken down by the base class before the label factory is removed. The
        // factory, the style and the current tool are global, so they are put back here to keep
        // one test from changing the next.
        PageFixture::TearDown();
        SetLabelManagerFactory(nullptr);
        theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_useToolbarStyleViewing = 1; });
        oipCurrentTool.SetTool(kLabelToolSelect);
    }
    void OpenFiles()
    {
        // The listing fixes the order of the images, and the tests address them by that index: 0
        // and 1 are grey ramps of one series, 2 is ghosted, 3 is the MR image, 4 is retaken and 5
        // is the colour image. A change in the generated set or its order breaks those numbers.
        QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
        ASSERT_TRUE(qm::test::MakePageFiles("single", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
                names.push_back(name);
            }
        // Reading a listing that doesn't exist simply yields no names, so this count is what
        // catches a missing or shortened one.
        ASSERT_EQ(names.size(), 6u);
    }
    // The page over the wrapper at index, as the retrieved-images page opens it.
    CPageViewImage& ShowSingle(INT_PTR index)
    {
        // The selection is made before the page is shown, because the page opens on the selected
        // image. Settle then runs the pending events, so that layout and loading are done when the
        // caller looks at the page.
        Images().Select(index, true, TRUE);
        dialog->SetViewingMode(TRUE);
        EXPECT_TRUE(dialog->ShowPage(CPageViewImage::IDD));
        Settle();
        return Single();
    }
    // Valid just while the single-image page is the active one; on any other page the cast gives
    // null. Tests that leave the page keep the reference they got earlier.
    CPageViewImage& Single() { return *dynamic_cast<CPageViewImage*>(dialog->GetSheet().GetActivePage()); }
    // The events run after each click, as between a user's clicks.
    void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
    {
        // Finds the entry's position by id, since the rectangle is asked for by position. The
        // rectangle comes in screen coordinates and the click wants client ones, hence the
        // conversion.
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        Settle();
    }
    // A click on each group of the path, then on the command.
    void ClickPath(COCTRLPGraphicButtonListCtrl& root, std::initializer_list<UINT> groups, UINT id)
    {
        // The sub-list is asked for after the click on its group and must be visible before the
        // next click goes into it. With no groups the command is clicked in the root list itself.
        COCTRLPGraphicButtonListCtrl* list = &root;
        for (UINT group : groups) {
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, group));
            list = list->GetSubList(group);
            ASSERT_NE(list, nullptr) << group;
            ASSERT_TRUE(list->IsWindowVisible()) << "the sub-list " << group << " pops up";
        }
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, id));
    }
    void ClickWindow(CWnd& window)
    {
        CRect rect;
        window.GetClientRect(&rect);
        Click(window, rect.CenterPoint());
        Settle();
    }
    // A copy of the wrapper's stored frame.
    std::unique_ptr<COIPImage> Stored(INT_PTR index)
    {
        // The frames have to be loaded before one can be asked for. The caller owns the clone, so
        // it stays as it is while the page or the wrapper moves on.
        Images()[index]->LoadImages(nullptr);
        return std::unique_ptr<COIPImage>(Images()[index]->GetFrameImage(0)->Clone(TRUE));
    }

    qm::test::TempFolder files{"qm-single-files"};
    std::vector<std::string> names;
};

TEST_F(SingleImagePage, OpensFromTheRetrievedImagesPageByDoubleClickAndGoesBack)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    // The view mode is set before the page is shown, so that the page comes up with its thumbnail
    // strip.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails; });
    CPageViewImages& images = Show(TRUE);
    COIPThumbnailCtrl& strip = images.GetThumbnails();
    // A thumbnail is identified by the wrapper's index and the frame, so (1, 0) is the first frame
    // of the second image.
    const int entry = strip.FindEntry(1, 0);
    ASSERT_GE(entry, 0);
    // The strip has fewer windows than it may have entries: an entry must be scrolled into view
    // and given a cell before there is a window to click. Without these two calls FindCell could
    // find no cell for it.
    strip.EnsureVisible(entry);
    strip.AssignEntriesToCells();
    int cell = -1;
    ASSERT_TRUE(strip.FindCell(entry, &cell));
    CRect rect;
    strip.GetCell(cell)->GetClientRect(&rect);
    qm::test::DoubleClick(*strip.GetCell(cell), rect.CenterPoint());
    Settle();

    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImage::IDD);
    CPageViewImage& page = Single();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[1]);
    EXPECT_TRUE(qm::test::SamePixels(page.GetViewer().GetDisplayImage(), Stored(1).get()));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), Stored(1).get()));
    // Comparing the pointers matters as much as comparing the pixels: if the page worked on the
    // wrapper's own frame, an operation would change the stored image.
    EXPECT_NE(page.GetWorkingImage(), Images()[1]->GetFrameImage(0)) << "the page works on a copy";
    // The caption counts from one and includes hidden images, so index 1 is image 2 of 6, with the
    // ghosted and the retaken image making up the two hidden ones.
    EXPECT_EQ(std::string(page.GetCaptionText()), "Image 2 of 6\n2 image(s) hidden");
    EXPECT_TRUE(page.GetViewer().IsWindowVisible());
    EXPECT_TRUE(page.GetSummary().IsWindowVisible());
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/single-image-page.png"));
    }

    ClickWindow(page.GetGoBack());
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
}

TEST_F(SingleImagePage, SharpenRotateUndoRedoAndOriginalByClicks)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    ASSERT_TRUE(root.IsWindowVisible()) << "list style shows the command list ";
    // This copy is the reference for the whole test. Later expectations are built from it by
    // calling the image operations directly, which checks both the operation behind a command and
    // its parameters.
    const std::unique_ptr<COIPImage> stored = Stored(0);
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleUndo));
    EXPECT_EQ(std::string(TipOf(root, qm::pages::kSingleUndo)), "Undoes the previous operation");

    ASSERT_NO_FATAL_FAILURE(ClickPath(root, {qm::pages::kSingleEnhancements}, qm::pages::kSingleSharpen));
    // A size of 3 and a strength of 50 are the values the one-click command has to use; other
    // values in the page would give other pixels.
    COIPKernel kernel;
    ASSERT_TRUE(kernel.SetSharpen(3, 50));
    const std::unique_ptr<COIPImage> sharpened(OIPConvolve(stored.get(), &kernel, nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), sharpened.get()));
    EXPECT_FALSE(qm::test::SamePixels(page.GetWorkingImage(), stored.get())) << "sharpening changes the ramp";
    EXPECT_TRUE(qm::test::SamePixels(page.GetViewer().GetDisplayImage(), sharpened.get()));
    EXPECT_TRUE(page.IsImageModified());
    EXPECT_EQ(std::string(TipOf(root, qm::pages::kSingleUndo)), "Sharpen");
    EXPECT_TRUE(EnabledOf(root, qm::pages::kSingleUndo));
    EXPECT_TRUE(EnabledOf(root, qm::pages::kSingleOriginal));

    ASSERT_NO_FATAL_FAILURE(ClickPath(root, {qm::pages::kSingleRotate}, qm::pages::kSingleRotate90));
    // The rotation is computed from the sharpened image, not from the stored one, since operations
    // build on each other.
    const std::unique_ptr<COIPImage> rotated(OIPRotate90(sharpened.get(), nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), rotated.get()));
    // A quarter turn swaps the sides, so the new width must be the old height.
    EXPECT_EQ(page.GetWorkingImage()->GetWidth(), stored->GetHeight());
    EXPECT_EQ(std::string(TipOf(root, qm::pages::kSingleUndo)), "Rotate 90");

    // Undo goes back one operation at a time: the rotation first, then the sharpening. The tips
    // follow, so after one step Undo names Sharpen and Redo names Rotate 90. The page counts as
    // modified until the last operation has been taken back.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleUndo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), sharpened.get()));
    EXPECT_EQ(std::string(TipOf(root, qm::pages::kSingleUndo)), "Sharpen");
    EXPECT_EQ(std::string(TipOf(root, qm::pages::kSingleRedo)), "Rotate 90");
    EXPECT_TRUE(page.IsImageModified()) << "one operation is still applied";
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleUndo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));
    EXPECT_FALSE(page.IsImageModified());
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleUndo));
    // Two steps forward must give the same pixels as before the undoing, and Redo is then used up.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleRedo));
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleRedo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), rotated.get()));
    EXPECT_TRUE(qm::test::SamePixels(page.GetViewer().GetDisplayImage(), rotated.get()));
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleRedo));

    // Original empties the history in both directions, so it can't itself be undone, and it
    // becomes disabled as there is nothing left to drop.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kSingleOriginal));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));
    EXPECT_FALSE(page.IsImageModified());
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleUndo));
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleRedo));
    EXPECT_FALSE(EnabledOf(root, qm::pages::kSingleOriginal));
    EXPECT_TRUE(qm::test::SamePixels(Images()[0]->GetFrameImage(0), stored.get())) << "the wrapper is untouched";
}

// One row of the table: where the command is found, the text it must leave in the history, and a
// function that computes the expected image. That function returns a new image which the caller
// has to delete.
struct OperationCase {
    const char* name;
    UINT group;
    UINT id;
    const char* description;
    std::function<COIPImage*(const COIPImage*)> reference;
};

TEST_F(SingleImagePage, EachDirectOperationRunsItsOperationWithItsDescription)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    using namespace qm::pages;
    // Builds a kernel and lets the given function fill it. The reference functions in the table
    // use the kernels by reference, so the kernels are held in variables that live as long as the
    // table.
    const auto kernelOf = [](auto setup) {
        auto kernel = std::make_shared<COIPKernel>();
        setup(*kernel);
        return kernel;
    };
    const auto smooth = kernelOf([](COIPKernel& k) { k.SetSmooth(3, 100); });
    const auto laplace = kernelOf([](COIPKernel& k) { k.SetLaplace(3, 3, 3.0); });
    // The two filters that use this kernel take it as the 3 by 3 neighbourhood to work on.
    const auto identity = kernelOf([](COIPKernel& k) { k.SetIdentity(3); });
    const OperationCase cases[] = {
        {"auto levels", kSingleEnhancements, kSingleAutoBrightnessContrast, "Automatic Brightness/Contrast",
         [](const COIPImage* i) { return OIPAutoBrightnessContrast(i, nullptr); }},
        {"equalize", kSingleEnhancements, kSingleEqualize, "Equalize",
         [](const COIPImage* i) { return OIPEqualize(i, nullptr, nullptr); }},
        {"normalize", kSingleEnhancements, kSingleNormalize, "Normalize",
         [](const COIPImage* i) { return OIPNormalize(i, nullptr, nullptr); }},
        {"smooth", kSingleEnhancements, kSingleSmooth, "Smooth",
         [&](const COIPImage* i) { return OIPConvolve(i, smooth.get(), nullptr); }},
        {"edge", kSingleEnhancements, kSingleEdgeEnhance, "Edge Enhancement",
         [&](const COIPImage* i) { return OIPLaplaceEdge(i, laplace.get(), nullptr); }},
        {"fast noise", kSingleEnhancements, kSingleFastNoiseReduction, "Fast Noise Reduction",
         [](const COIPImage* i) { return OIPFastNoiseRemoval(i, nullptr); }},
        {"median", kSingleEnhancements, kSingleNoiseReduction, "Noise Reduction",
         [&](const COIPImage* i) { return OIPMedian(i, identity.get(), nullptr); }},
        {"despeckle", kSingleEnhancements, kSingleDespeckle, "Despeckle Noise Reduction",
         [&](const COIPImage* i) { return OIPDespeckle(i, identity.get(), nullptr); }},
        {"invert", kSingleEnhancements, kSingleInvert, "Invert", [](const COIPImage* i) { return OIPInvert(i, nullptr); }},
        {"flip vertical", kSingleFlip, kSingleFlipVertical, "Flip Vertically",
         [](const COIPImage* i) { return OIPFlipVertical(i, nullptr); }},
        {"rotate 180", kSingleRotate, kSingleRotate180, "Rotate 180",
         [](const COIPImage* i) { return OIPRotate180(i, nullptr); }},
        {"rotate 90 cc", kSingleRotate, kSingleRotate90CounterClockwise, "Rotate 90 Counter-Clockwise",
         [](const COIPImage* i) { return OIPRotate90CounterClockwise(i, nullptr); }},
    };
    CPageViewImage& page = ShowSingle(0);
    const std::unique_ptr<COIPImage> stored = Stored(0);
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to the original before each row makes every case start from the stored
        // pixels. It also keeps the undo count at 1; without it the rows would pile up and the
        // results would depend on their order.
        ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), kSingleOriginal));
        ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {c.group}, c.id));
        const std::unique_ptr<COIPImage> expected(c.reference(stored.get()));
        EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), expected.get()));
        EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), c.description);
        EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 1);
    }
    // Invert marks the stored image's display rule.
    EXPECT_EQ(std::string(GetDicomString(*Images()[0], 0x20500020)), "IDENTITY");
}

// Ends the operation dialog that runs while it lives, with the button.
class DialogAnswer {
public:
    // Must exist before the click that opens the dialog, because that click doesn't return until
    // the dialog ends. The timer keeps firing inside the dialog's own event loop, and this is what
    // lets the answer reach it.
    explicit DialogAnswer(UINT button)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, button] {
            QWidget* modal = QApplication::activeModalWidget();
            // Before the dialog is up there is no modal widget, or one that isn't visible yet; the
            // poll then just waits for the next tick, 5 milliseconds later.
            if (!modal || !modal->isVisible())
                return;
            const auto handle = reinterpret_cast<HWND>(modal->property("qmWindowHandle").value<quintptr>());
            if (CWnd* dialog = CWnd::FromHandle(handle)) {
                m_shown = true;
                // Sends the message that a click on the button would send, so the dialog ends
                // through its normal command handling and OK applies its current settings.
                dialog->SendMessage(WM_COMMAND, MAKELONG(button, BN_CLICKED), 0);
            }
        });
        m_poll.start(5);
    }
    bool Shown() const { return m_shown; }

private:
    // The callback uses this object, and the timer is a member, so polling stops when the object
    // is destroyed. For as long as it lives it answers any modal dialog that appears.
    QTimer m_poll;
    bool m_shown = false;
};

TEST_F(SingleImagePage, ParameterDialogsAddToTheHistoryOnlyWhenConfirmed)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    const std::unique_ptr<COIPImage> stored = Stored(0);
    const std::initializer_list<UINT> path = {qm::pages::kSingleEnhancements, qm::pages::kSingleAdvancedEnhancements};
    {
        // The inner scope ends the polling before the next answer is set up; otherwise the
        // cancelling poll could also close the dialog that is meant to be confirmed.
        DialogAnswer cancel(IDCANCEL);
        ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), path, qm::pages::kSingleSharpenDialog));
        EXPECT_TRUE(cancel.Shown());
    }
    // A cancelled dialog must leave neither a history entry nor changed pixels, even if it showed
    // a preview while it was open.
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 0) << "cancelled: nothing changes";
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));

    {
        DialogAnswer ok(IDOK);
        ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), path, qm::pages::kSingleUnsharpMaskDialog));
        EXPECT_TRUE(ok.Shown());
    }
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Guassian Edge Enhancement");
    EXPECT_FALSE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));
    EXPECT_TRUE(page.IsImageModified());

    // Levels refuse a colour image before any dialog shows.
    qm::test::PressKey(page.GetViewer(), VK_END);
    Settle();
    ASSERT_EQ(page.GetCurrentWrapper(), Images()[5]);
    // Kept ready although no dialog is expected: if one did appear, it would be cancelled and
    // reported through Shown, and the test would not hang.
    DialogAnswer cancel(IDCANCEL);
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), path, qm::pages::kSingleLevelsDialog));
    EXPECT_FALSE(cancel.Shown());
    EXPECT_EQ(std::string(OSPLastError), "Level Adjustment can only be performed on grayscale images.");
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 0);
}

TEST_F(SingleImagePage, TheViewersAdjustmentsBecomeOperationsWithTheirOwnDescriptions)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(1);
    const std::unique_ptr<COIPImage> stored = Stored(1);
    // The adjustments are called directly on the page, the way its viewer hands them over, so this
    // test needs no mouse movement.
    page.AdjustBrightnessContrast(20, -30);
    const std::unique_ptr<COIPImage> adjusted(OIPBrightnessContrast(stored.get(), 20, -30, kOIPNoKeyColor, nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), adjusted.get()));
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Adjust Brightness/Contrast");
    page.AdjustGamma(1.8);
    // The same gamma goes to all three channels. It is applied to the adjusted image, which shows
    // that a second adjustment continues from the first and doesn't replace it.
    const std::unique_ptr<COIPImage> gamma(OIPGamma(adjusted.get(), 1.8, 1.8, 1.8, kOIPNoKeyColor, nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), gamma.get()));
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Adjust Gamma");
    CStringArray descriptions;
    EXPECT_EQ(page.GetUndoHistory().GetUndoDescriptions(descriptions, TRUE), 2);
    ASSERT_EQ(descriptions.GetSize(), 2);
    EXPECT_EQ(std::string(descriptions[0]), "Adjust Gamma") << "newest first";
    EXPECT_TRUE(page.IsImageModified());
    EXPECT_TRUE(EnabledOf(page.GetCommands(), qm::pages::kSingleUndo));
}

TEST_F(SingleImagePage, ToolbarStyleOpensTheSubListsBelowItsButtons)
{
    MakeDialogInStyle(TRUE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(1);
    EXPECT_FALSE(page.GetCommands().IsWindowVisible());
    for (UINT id : {CPageViewImage::IDC_OPTIONS, CPageViewImage::IDC_FLIP, CPageViewImage::IDC_ROTATE,
                    CPageViewImage::IDC_ENHANCE, CPageViewImage::IDC_LABELS, CPageViewImage::IDC_UNDO_REDO})
        EXPECT_TRUE(page.GetToolbarButton(id)->IsWindowVisible()) << id;
    // This group exists just in toolbar style, where the command list itself is hidden and Undo
    // and Redo need a list that a button can open.
    COCTRLPGraphicButtonListCtrl* undoRedo = page.GetCommands().GetSubList(qm::pages::kSingleUndoRedo);
    ASSERT_NE(undoRedo, nullptr) << "toolbar style adds the Undo / Redo group";

    ClickWindow(*page.GetToolbarButton(CPageViewImage::IDC_FLIP));
    COCTRLPGraphicButtonListCtrl* flip = page.GetCommands().GetSubList(qm::pages::kSingleFlip);
    ASSERT_NE(flip, nullptr);
    ASSERT_TRUE(flip->IsWindowVisible());
    CRect button, popup;
    page.GetToolbarButton(CPageViewImage::IDC_FLIP)->GetWindowRect(&button);
    flip->GetWindowRect(&popup);
    // Both rectangles are in screen coordinates. The few pixels of tolerance leave room for
    // borders around the pop-up.
    EXPECT_NEAR(popup.top, button.bottom, 4) << "the sub-list opens below the button";
    EXPECT_NEAR(popup.left, button.left, 4);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*flip, qm::pages::kSingleFlipHorizontal));
    const std::unique_ptr<COIPImage> stored = Stored(1);
    const std::unique_ptr<COIPImage> flipped(OIPFlipHorizontal(stored.get(), nullptr));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), flipped.get()));

    // The list was fetched before the flip, so finding the flip's name in it also shows that the
    // open list is kept up to date.
    ClickWindow(*page.GetToolbarButton(CPageViewImage::IDC_UNDO_REDO));
    ASSERT_TRUE(undoRedo->IsWindowVisible());
    EXPECT_EQ(std::string(TipOf(*undoRedo, qm::pages::kSingleUndo)), "Flip Horizontally");
    EXPECT_TRUE(EnabledOf(*undoRedo, qm::pages::kSingleUndo));
    EXPECT_FALSE(EnabledOf(*undoRedo, qm::pages::kSingleRedo));
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*undoRedo, qm::pages::kSingleUndo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));

    // Back to list style: the next activation shows the list and drops the group.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_useToolbarStyleViewing = 0; });
    // The style is read when the page becomes active, so a change in the configuration shows no
    // effect until then. After this call the group is gone, and the pointer to its list must not
    // be used any more.
    page.OnSetActive();
    Settle();
    EXPECT_TRUE(page.GetCommands().IsWindowVisible());
    EXPECT_FALSE(page.GetToolbarButton(CPageViewImage::IDC_FLIP)->IsWindowVisible());
    EXPECT_EQ(page.GetCommands().GetSubList(qm::pages::kSingleUndoRedo), nullptr);
}

TEST_F(SingleImagePage, AFlipOfALabelledImageIsUndoneInTwoSteps)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    CLabelManagerImg* labels = page.GetLabelManager();
    ASSERT_NE(labels, nullptr) << "the annotations library makes the manager";
    CLabelViewerControl& viewer = page.GetViewer();
    // The tool is global, while the mouse mode belongs to the viewer; the drag draws a label with
    // both set. TearDown puts the tool back to selecting.
    oipCurrentTool.SetTool(kLabelToolRectangle);
    viewer.SetMouseMode(CLabelViewerControl::kLabelMouseMode, TRUE);
    const CPoint from = viewer.ImageToClient(5, 5);
    const CPoint to = viewer.ImageToClient(20, 15);
    // The corners are chosen in image pixels and converted, so the rectangle is the same at any
    // zoom.
    qm::test::Drag(viewer, from, to);
    Settle();
    ASSERT_EQ(labels->GetCount(), 1) << "the drag in label mode drew a rectangle";
    const CRect drawn = labels->Labels().front()->GetBounds();

    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleFlip}, qm::pages::kSingleFlipHorizontal));
    const int width = static_cast<int>(page.GetWorkingImage()->GetWidth());
    const CRect flipped = labels->Labels().front()->GetBounds();
    EXPECT_NE(flipped.left, drawn.left);
    // A horizontal flip turns the distance from the left edge into the distance from the right
    // edge. On an image 64 wide, a label starting at 5 would end at 59.
    EXPECT_NEAR(flipped.right, width - drawn.left, 1) << "the label moved with the image";
    // The flip leaves two entries in the history, one for the image and on top of it one for the
    // labels. Undo therefore takes the labels back first, and for that one step image and labels
    // don't match.
    EXPECT_EQ(std::string(page.GetUndoHistory().GetUndoDescription()), "Flip Labels");

    const std::unique_ptr<COIPImage> stored = Stored(0);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleUndo));
    EXPECT_EQ(labels->Labels().front()->GetBounds(), drawn) << "the first Undo restores the labels";
    EXPECT_FALSE(qm::test::SamePixels(page.GetWorkingImage(), stored.get())) << "the image is still flipped";
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleUndo));
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), stored.get()));
    // Both halves have to be redone, the image first and the labels second, before the label is
    // back at its flipped place.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleRedo));
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleRedo));
    EXPECT_EQ(labels->Labels().front()->GetBounds(), flipped);

    // Original drops the label edits: the file holds no labels.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(page.GetCommands(), qm::pages::kSingleOriginal));
    EXPECT_EQ(labels->GetCount(), 0);
}

TEST_F(SingleImagePage, ScrollBarSkipsHiddenImagesWhileKeysAndThumbnailsDoNot)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(1);
    COIPThumbnailCtrl* strip = page.GetThumbnailStrip();
    ASSERT_NE(strip, nullptr);
    // Of the six images, those at index 2 and 4 are hidden, which leaves four. Entries keep the
    // index of their wrapper, so the search for 2 fails and doesn't return the neighbour.
    EXPECT_EQ(strip->GetEntryCount(), 4) << "ghosted and retaken images are left out";
    EXPECT_EQ(strip->FindEntry(2, 0), -1);

    // Line right from the second image steps over the ghosted third.
    page.SendMessage(WM_HSCROLL, MAKELONG(SB_LINERIGHT, 0), reinterpret_cast<LPARAM>(page.GetScrollBar().GetSafeHwnd()));
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[3]);
    EXPECT_EQ(std::string(page.GetCaptionText()), "Image 4 of 6\n2 image(s) hidden");
    // The position is the index among all images, hidden ones included, so after the skip it reads
    // 3 and not 2.
    EXPECT_EQ(page.GetScrollBar().GetScrollPos(), 3);
    // Dragged far to the right: one image per tracking event, the retaken one skipped.
    page.SendMessage(WM_HSCROLL, MAKELONG(SB_THUMBTRACK, 5), reinterpret_cast<LPARAM>(page.GetScrollBar().GetSafeHwnd()));
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[5]);

    // The arrow keys reach the page through the viewer and do not skip.
    qm::test::PressKey(page.GetViewer(), VK_LEFT);
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[4]);
    EXPECT_EQ(std::string(page.GetCaptionText()), "Image 5 of 6\n2 image(s) hidden");
    qm::test::PressKey(page.GetViewer(), VK_HOME);
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[0]);
    // Up moves forward here, from the first image to the second.
    qm::test::PressKey(page.GetViewer(), VK_UP);
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[1]);

    // A thumbnail click loads its image.
    const int entry = strip->FindEntry(3, 0);
    ASSERT_GE(entry, 0);
    strip->EnsureVisible(entry);
    strip->AssignEntriesToCells();
    int cell = -1;
    ASSERT_TRUE(strip->FindCell(entry, &cell));
    // The click goes to the cell's window. The index found earlier stays usable afterwards, as
    // loading the image selects the entry and doesn't rebuild the strip's order.
    ClickWindow(*strip->GetCell(cell));
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[3]);
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), Stored(3).get()));
    EXPECT_TRUE(strip->IsSelected(entry));
}

TEST_F(SingleImagePage, LayoutModesShowOneLayoutViewPerSeriesAndATileClickLoadsItsImage)
{
    qm::test::InstallTestLayouts();
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    MakeDialogInStyle(FALSE);
    // Set after the dialog is made, like the style. With this field on, the page shows layout
    // views for the series; with it off, the same view modes show a thumbnail strip.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_allowSubImageSelection = 1; });
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    ASSERT_TRUE(page.IsSeriesLayoutView());
    EXPECT_EQ(page.GetThumbnailStrip(), nullptr) << "tab 7 holds the series strip";
    ASSERT_NE(page.GetSeriesStrip(), nullptr);
    // The ramps share a series; the MR image and the colour image have their own.
    const std::vector<COLPLayoutView*> views = page.GetLayoutViews();
    // Three series give three views: the two ramps together, the MR image and the colour image.
    // The hidden images add no view of their own.
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(page.GetOrganizer()->GetEntryCount(), 3);
    for (UINT id : {CPageViewImage::IDC_NAV_LEFT, CPageViewImage::IDC_NAV_PAGE_DOWN})
        EXPECT_TRUE(page.GetNavigationButton(id)->IsWindowVisible()) << id;
    EXPECT_FALSE(page.GetScrollBar().IsWindowVisible());
    const int first = page.CurrentLayoutViewIndex();
    ASSERT_GE(first, 0);
    EXPECT_EQ(page.GetOrganizer()->GetSelectedCount(), 1) << "the current image's tile is selected";

    // A click on the MR image's tile loads it.
    const COLPLayoutTile* tile = page.GetOrganizer()->FindTileByImageName(GetDicomString(*Images()[3], 0x00080018));
    ASSERT_NE(tile, nullptr);
    COLPLayoutOrganizerEntry* entry = page.GetOrganizer()->FindEntryByTile(tile);
    COLPLayoutView* view = nullptr;
    // A view is matched to its series by the address of the layout, because the view shows the
    // organizer entry's own layout and not a copy.
    for (COLPLayoutView* candidate : views)
        if (candidate->GetLayout() == &entry->Layout)
            view = candidate;
    ASSERT_NE(view, nullptr);
    // The view is scrolled into sight and laid out anew before the tile's rectangle is read; a
    // rectangle from an earlier layout could send the click to the wrong place.
    page.GetSeriesStrip()->EnsureVisibleWindow(view, TRUE);
    view->RecalcLayout();
    COLPLayoutDrawerTileEntry* drawn = view->GetDrawer().FindEntry(tile);
    ASSERT_NE(drawn, nullptr);
    Click(*view, drawn->TileRect.CenterPoint());
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[3]);
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), Stored(3).get()));

    // The navigation buttons step from layout view to layout view.
    const int mr = page.CurrentLayoutViewIndex();
    // The direction depends on where the MR series ended up. At index 1 of the three views the
    // test pages down to 2; at index 2 there is nothing below, so it pages up to 1. Either way the
    // step leaves the MR image.
    ClickWindow(*page.GetNavigationButton(mr + 1 < 3 ? CPageViewImage::IDC_NAV_PAGE_DOWN : CPageViewImage::IDC_NAV_PAGE_UP));
    EXPECT_EQ(page.CurrentLayoutViewIndex(), mr + 1 < 3 ? mr + 1 : mr - 1);
    EXPECT_NE(page.GetCurrentWrapper(), Images()[3]);
}

// In the anatomical view of the retrieved-images page a tile's double click
// opens that tile's image on the single-image page, as a thumbnail's does in
// the flat views.
TEST_F(SingleImagePage, ATilesDoubleClickOnTheRetrievedImagesPageOpensItsImage)
{
    qm::test::InstallTestLayouts();
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    CPageViewImages& images = Show(TRUE);
    COLPLayoutView* view = images.GetLayoutView();
    ASSERT_NE(view, nullptr);
    // The colour image has a series of its own, not the first layout.
    const CString uid = GetDicomString(*Images()[5], 0x00080018);
    COLPLayoutOrganizerEntry* entry = nullptr;
    // Each entry's own tracker is asked for the image, and the loop ends at the first entry that
    // has it.
    for (int i = 0; i < images.GetOrganizer()->GetEntryCount() && !entry; ++i)
        if (images.GetOrganizer()->GetEntryAt(i)->Tracker.FindTileByImageName(
                &images.GetOrganizer()->GetEntryAt(i)->Layout, uid))
            entry = images.GetOrganizer()->GetEntryAt(i);
    ASSERT_NE(entry, nullptr);
    // Layout and tracker must come from the same entry, since the tracker says which image sits on
    // which tile of that layout. The tile rectangles are computed afterwards, once both are in
    // place.
    view->SetLayout(&entry->Layout, FALSE);
    view->SetImageTracker(&entry->Tracker, FALSE);
    view->RecalcLayout();
    const COLPLayoutTile* tile = entry->Tracker.FindTileByImageName(&entry->Layout, uid);
    COLPLayoutDrawerTileEntry* drawn = view->GetDrawer().FindEntry(tile);
    ASSERT_NE(drawn, nullptr);
    qm::test::DoubleClick(*view, drawn->TileRect.CenterPoint());
    Settle();

    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImage::IDD);
    EXPECT_EQ(Single().GetCurrentWrapper(), Images()[5]);
    EXPECT_TRUE(qm::test::SamePixels(Single().GetWorkingImage(), Stored(5).get()));
}

// A loop of more than 25 frames goes to its layout as its middle frame alone;
// a shorter loop as all its frames.
TEST_F(SingleImagePage, LongLoopsShowTheirMiddleFrameInTheLayoutShortOnesEveryFrame)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::test::InstallTestLayouts();
    // The view mode is chosen before the dialog and the page exist, so the organizer is built for
    // series from the start.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    MakeDialogInStyle(FALSE);
    ASSERT_TRUE(qm::test::MakePageFiles("cine", files.path().string()));
    for (const char* name : {"frames30.dcm", "frames25.dcm"})
        ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
    CPageViewImage& page = ShowSingle(0);
    ASSERT_TRUE(page.IsSeriesLayoutView());
    COLPLayoutOrganizer* organizer = page.GetOrganizer();
    ASSERT_NE(organizer, nullptr);
    ASSERT_EQ(organizer->GetEntryCount(), 2);
    // Newest series first, each with its description, date and modality.
    EXPECT_EQ(organizer->GetEntryAt(0)->Key, GetDicomString(*Images()[1], 0x0020000E));
    EXPECT_EQ(std::string(organizer->GetEntryAt(0)->Description),
              "Series Description: LOOP 25\nDate: 2024/03/05  08:30:00\nModality: XA");
    EXPECT_EQ(std::string(organizer->GetEntryAt(1)->Description),
              "Series Description: LOOP 30\nDate: 2024/01/02  12:00:00\nModality: XA");
    // Columns are the wrapper, the number of images placed and the frame expected first. The loop
    // of 30 is over the limit and gives one image, frame 30 / 2 = 15; the loop of 25 is just
    // within it and gives 25 images starting at frame 0.
    const struct {
        INT_PTR index;
        int placed;
        INT_PTR frame;
    } cases[] = {{0, 1, 15}, {1, 25, 0}};
    for (const auto& c : cases) {
        CKoDicomImageWrapper* wrapper = Images()[c.index];
        const CString uid = GetDicomString(*wrapper, 0x00080018);
        const COLPLayoutTile* tile = organizer->FindTileByImageName(uid);
        ASSERT_NE(tile, nullptr) << c.index;
        COLPLayoutOrganizerEntry* entry = organizer->FindEntryByTile(tile);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Tracker.GetTotalImageCount(), c.placed) << c.index;
        COLPImageArray placed;
        entry->Tracker.CollectAllImages(placed);
        ASSERT_FALSE(placed.IsEmpty());
        // The first image placed is the expected frame: each frame has its own grey.
        wrapper->LoadImages(nullptr);
        RGBQUAD shown{}, expected{}, neighbour{};
        // One pixel in the middle is enough, because the frames differ in their grey.
        placed[0]->GetPixelColor(placed[0]->GetWidth() / 2, placed[0]->GetHeight() / 2, &shown);
        COIPImage* frame = wrapper->GetFrame(c.frame)->GetThumbnail(256);
        ASSERT_NE(frame, nullptr);
        frame->GetPixelColor(frame->GetWidth() / 2, frame->GetHeight() / 2, &expected);
        // The following frame is a control: if it had the same grey, the match above would prove
        // nothing. It exists in both cases, as 16 is below 30 and 1 is below 25.
        COIPImage* next = wrapper->GetFrame(c.frame + 1)->GetThumbnail(256);
        ASSERT_NE(next, nullptr);
        next->GetPixelColor(next->GetWidth() / 2, next->GetHeight() / 2, &neighbour);
        EXPECT_EQ(shown.rgbRed, expected.rgbRed) << c.index;
        EXPECT_NE(shown.rgbRed, neighbour.rgbRed) << c.index;
    }
}

// CT images stay out of the series layouts but have thumbnails in the
// thumbnail modes, one per frame of every image.
TEST_F(SingleImagePage, CtImagesAppearOnlyInTheThumbnailModes)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::test::InstallTestLayouts();
    ASSERT_TRUE(qm::test::MakePageFiles("cine", files.path().string()));
    // The flag tells which kind of display the mode must give: one strip of thumbnails, or layouts
    // by series.
    const struct {
        qm::pages::ViewMode mode;
        bool series;
    } cases[] = {{qm::pages::ViewCollection, false},
                 {qm::pages::ViewThumbnails, false},
                 {qm::pages::ViewAnatomical, true},
                 {qm::pages::ViewMixedModality, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = c.mode; });
        // The dialog is built anew for every mode and taken down at the end of the round, so the
        // images have to be added again each time.
        MakeDialogInStyle(FALSE);
        for (const char* name : {"frames25.dcm", "ct.dcm"})
            ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
        CPageViewImage& page = ShowSingle(0);
        const CString ct = GetDicomString(*Images()[1], 0x00080018);
        if (c.series) {
            ASSERT_TRUE(page.IsSeriesLayoutView());
            ASSERT_NE(page.GetOrganizer(), nullptr);
            // Two images were added but there is one entry: the loop's series. The CT image has no
            // tile, while the lookup of the loop shows that the search itself works.
            EXPECT_EQ(page.GetOrganizer()->GetEntryCount(), 1);
            EXPECT_EQ(page.GetOrganizer()->FindTileByImageName(ct), nullptr);
            EXPECT_NE(page.GetOrganizer()->FindTileByImageName(GetDicomString(*Images()[0], 0x00080018)), nullptr);
        } else {
            COIPThumbnailCtrl* strip = page.GetThumbnailStrip();
            ASSERT_NE(strip, nullptr);
            // The loop has 25 frames and the CT image one, which makes 26. Frames count from zero,
            // so the loop's last one is 24.
            EXPECT_EQ(strip->GetEntryCount(), 26);
            EXPECT_GE(strip->FindEntry(1, 0), 0) << "the CT image's frame";
            EXPECT_GE(strip->FindEntry(0, 24), 0) << "the loop's last frame";
        }
        dialog->DestroyWindow();
        dialog.reset();
    }
}

// The thumbnails' information pop-ups follow their option: the image's
// details in the list modes, the series description in the layout modes.
TEST_F(SingleImagePage, ThumbnailPopUpsShowTheImageDetailsOrTheSeriesTextWhenAllowed)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::test::InstallTestLayouts();
    ASSERT_TRUE(qm::test::MakePageFiles("cine", files.path().string()));
    const struct {
        qm::pages::ViewMode mode;
        int popUps;
        // The item hovered: the wrapper (list modes) or the organizer entry.
        int32_t key;
        const char* text;  // null: the image details of the wrapper
    } cases[] = {
        {qm::pages::ViewThumbnails, 1, 1, nullptr},
        {qm::pages::ViewCollection, 1, 0, nullptr},
        {qm::pages::ViewThumbnails, 0, 1, ""},
        {qm::pages::ViewAnatomical, 1, 0, "Series Description: LOOP 25\nDate: 2024/03/05  08:30:00\nModality: XA"},
        {qm::pages::ViewMixedModality, 1, 1, "Series Description: LOOP 30\nDate: 2024/01/02  12:00:00\nModality: XA"},
        {qm::pages::ViewAnatomical, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", pop-ups " << c.popUps);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = c.mode; });
        MakeDialogInStyle(FALSE);
        theConfiguration.Change([&c](CProgramConfigurationFields& fields) {
            // Sub-image selection is switched off so that the layout modes also show a thumbnail
            // strip, which lets one piece of code test all the modes.
            fields.m_allowSubImageSelection = 0;
            fields.m_thumbnailInfoPopups = c.popUps;
        });
        for (const char* name : {"frames30.dcm", "frames25.dcm"})
            ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
        CPageViewImage& page = ShowSingle(0);
        ASSERT_FALSE(page.IsSeriesLayoutView());
        COIPThumbnailCtrl* strip = page.GetThumbnailStrip();
        ASSERT_NE(strip, nullptr);
        const int entry = strip->FindEntry(c.key, 0);
        ASSERT_GE(entry, 0);
        strip->EnsureVisible(entry);
        strip->AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip->FindCell(entry, &cell));
        CRect rect;
        strip->GetCell(cell)->GetWindowRect(&rect);
        CString text;
        // The strip is asked directly for the text at a point on the screen, so there is no need
        // to wait for a pop-up to appear.
        const BOOL shown = strip->GetToolTipTextAt(rect.CenterPoint(), &text);
        const std::string expected = c.text ? c.text : std::string(FormatImageDetailsText(*Images()[c.key]));
        EXPECT_EQ(shown != FALSE, !expected.empty());
        if (shown) {
            EXPECT_EQ(std::string(text), expected);
        }
        // Guards the expectation itself: if the details were empty, the comparison above would be
        // satisfied by no pop-up at all.
        if (!c.text) {
            EXPECT_NE(expected.find("XA"), std::string::npos) << expected;
        }
        dialog->DestroyWindow();
        dialog.reset();
    }
    // TearDown doesn't restore this field, and the last case leaves it at 0, so it is put back
    // here.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_thumbnailInfoPopups = 1; });
}

// In the series layouts the tiles tell their image's details, and the arrow,
// Home and End keys given to the viewer move through the current layout.
TEST_F(SingleImagePage, SeriesLayoutTilesShowTheirDetailsAndTheKeysMoveThroughTheLayout)
{
    qm::test::InstallTestLayouts();
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = qm::pages::ViewAnatomical; });
    MakeDialogInStyle(FALSE);
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_allowSubImageSelection = 1; });
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    ASSERT_TRUE(page.IsSeriesLayoutView());
    const int ramps = page.CurrentLayoutViewIndex();
    ASSERT_GE(ramps, 0);
    COLPLayoutView* view = page.GetLayoutViews()[static_cast<size_t>(ramps)];
    page.GetSeriesStrip()->EnsureVisibleWindow(view, TRUE);
    view->RecalcLayout();

    // The pop-up of the second image's tile.
    const COLPLayoutTile* tile = page.GetOrganizer()->FindTileByImageName(GetDicomString(*Images()[1], 0x00080018));
    ASSERT_NE(tile, nullptr);
    COLPLayoutDrawerTileEntry* drawn = view->GetDrawer().FindEntry(tile);
    ASSERT_NE(drawn, nullptr);
    // The pointer is moved twice within the same tile, the second time by one pixel, so that the
    // view gets another mouse move after the events of the first have run.
    qm::test::Hover(*view, drawn->TileRect.CenterPoint());
    Settle();
    qm::test::Hover(*view, drawn->TileRect.CenterPoint() + CPoint(1, 1));
    const std::string details(FormatImageDetailsText(*Images()[1]));
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(std::string(view->GetToolTipText()), details);

    // End and Home choose the layout's ends, the arrows step between its
    // tiles; each choice loads its image, and the focus stays with the viewer.
    dialog->GetWidget()->activateWindow();
    // The keyboard focus can be given just inside an active window, and activation arrives as an
    // event, so the test waits for it for a limited time.
    qm::test::RunUntil([&] { return dialog->GetWidget()->isActiveWindow(); }, 3000);
    // The focus is set again before each key, so one key that lost it doesn't spoil the next; the
    // wrapper returned is the image loaded as a result.
    const auto press = [&](UINT key) {
        page.GetViewer().SetFocus();
        qm::test::PressKey(page.GetViewer(), key);
        Settle();
        return page.GetCurrentWrapper();
    };
    // Which ramp stands at the end of the layout isn't fixed here, so the test takes the image
    // that End gives and derives the other one. Here first means the image reached first, not the
    // first tile.
    CKoDicomImageWrapper* first = press(VK_END);
    ASSERT_TRUE(first == Images()[0] || first == Images()[1]);
    CKoDicomImageWrapper* second = first == Images()[0] ? Images()[1] : Images()[0];
    // With two tiles, a step right from the end must arrive at the other image, and a step left
    // goes back to the one End had chosen. Home then has to give the opposite image from End.
    EXPECT_EQ(press(VK_RIGHT), second);
    EXPECT_TRUE(qm::test::SamePixels(page.GetWorkingImage(), Stored(second == Images()[0] ? 0 : 1).get()));
    EXPECT_EQ(press(VK_LEFT), first);
    EXPECT_EQ(press(VK_HOME), second);
    EXPECT_EQ(page.CurrentLayoutViewIndex(), ramps) << "the keys stay in the layout";
    EXPECT_EQ(CWnd::GetFocus(), &page.GetViewer());
}

TEST_F(SingleImagePage, ARightClickOnAThumbnailShowsItsImageFullScreenAndKeepsTheCurrentOne)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    COIPThumbnailCtrl* strip = page.GetThumbnailStrip();
    ASSERT_NE(strip, nullptr);
    const int entry = strip->FindEntry(3, 0);
    ASSERT_GE(entry, 0);
    strip->EnsureVisible(entry);
    strip->AssignEntriesToCells();
    int cell = -1;
    ASSERT_TRUE(strip->FindCell(entry, &cell));
    CRect rect;
    strip->GetCell(cell)->GetClientRect(&rect);
    Click(*strip->GetCell(cell), rect.CenterPoint(), Qt::NoModifier, Qt::RightButton);
    Settle();
    COIPImageViewerControlFullScreenWnd* frame = nullptr;
    // The full-screen window isn't a child of the dialog, so it is searched for among the
    // application's top-level widgets. Widgets of other kinds fail the cast and are passed over.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
        if (auto* candidate = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(handle));
            candidate && widget->isVisible())
            frame = candidate;
    }
    ASSERT_NE(frame, nullptr) << "a full-screen window shows";
    EXPECT_TRUE(qm::test::SamePixels(frame->GetViewer()->GetDisplayImage(), Stored(3).get()));
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[0]) << "the current image stays";
    // Being a window of its own, it isn't closed together with the page and has to be destroyed
    // here.
    frame->DestroyWindow();
    Settle();
}

TEST_F(SingleImagePage, WithoutTheSummaryTheToolbarRowMovesToTheTop)
{
    MakeDialogInStyle(TRUE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    // Converts a window's top edge from screen to page coordinates, so that the distances below
    // don't depend on where the dialog stands.
    const auto topOf = [&page](CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect.top;
    };
    CRect summary;
    page.GetSummary().GetWindowRect(&summary);
    // The summary starts at 1 and a gap of 5 follows it, so with a summary 60 high the row would
    // start at 66.
    EXPECT_EQ(topOf(*page.GetToolbarButton(CPageViewImage::IDC_OPTIONS)), 1 + summary.Height() + 5);
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_displayViewImageInformation = 0; });
    // The page takes over the setting when it is activated. The row then moves up to where the
    // summary began.
    page.OnSetActive();
    Settle();
    EXPECT_FALSE(page.GetSummary().IsWindowVisible());
    for (UINT id : {CPageViewImage::IDC_OPTIONS, CPageViewImage::IDC_UNDO_REDO, CPageViewImage::IDC_FILTER})
        EXPECT_EQ(topOf(*page.GetToolbarButton(id)), 1) << id;
    CRect viewer, options;
    page.GetViewer().GetWindowRect(&viewer);
    page.GetToolbarButton(CPageViewImage::IDC_OPTIONS)->GetWindowRect(&options);
    // Both values are screen coordinates, so they can be compared directly. This shows that the
    // viewer moved up with the row and left no empty space where the summary was.
    EXPECT_EQ(viewer.top, options.bottom + 5) << "the viewer starts 5 below the toolbar row";
}

TEST_F(SingleImagePage, MovingOnOrLeavingDiscardsTheChangesAndTheHistory)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    const std::unique_ptr<COIPImage> stored = Stored(0);
    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleEnhancements}, qm::pages::kSingleInvert));
    ASSERT_TRUE(page.IsImageModified());
    // The inverted image is dropped on moving on: the next image starts unmodified with an empty
    // history, and the first image's own frame still has its stored pixels.
    qm::test::PressKey(page.GetViewer(), VK_RIGHT);
    Settle();
    EXPECT_EQ(page.GetCurrentWrapper(), Images()[1]);
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 0);
    EXPECT_FALSE(page.IsImageModified());
    EXPECT_TRUE(qm::test::SamePixels(Images()[0]->GetFrameImage(0), stored.get()));

    ASSERT_NO_FATAL_FAILURE(ClickPath(page.GetCommands(), {qm::pages::kSingleFlip}, qm::pages::kSingleFlipVertical));
    ClickWindow(page.GetGoBack());
    ASSERT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    // The page object outlives its being shown, so it can still be asked: on leaving, it has
    // released its working image and history, and the wrapper's frame was not flipped.
    EXPECT_EQ(page.GetWorkingImage(), nullptr);
    EXPECT_EQ(page.GetUndoHistory().GetUndoCount(), 0);
    EXPECT_TRUE(qm::test::SamePixels(Images()[1]->GetFrameImage(0), Stored(1).get()));
}

TEST_F(SingleImagePage, TheHomeToggleRecaptionsGoBack)
{
    MakeDialogInStyle(FALSE);
    ASSERT_NO_FATAL_FAILURE(OpenFiles());
    CPageViewImage& page = ShowSingle(0);
    // The picture and the caption change together, and the second click on the toggle brings the
    // first caption back.
    EXPECT_EQ(page.GetGoBackBitmap(), 137u);
    CString text;
    page.GetGoBack().GetWindowText(text);
    EXPECT_EQ(std::string(text), "Go Back");
    ClickWindow(page.GetHomeToggle());
    page.GetGoBack().GetWindowText(text);
    EXPECT_EQ(std::string(text), "Go Home");
    EXPECT_EQ(page.GetGoBackBitmap(), 323u);
    ClickWindow(page.GetHomeToggle());
    page.GetGoBack().GetWindowText(text);
    EXPECT_EQ(std::string(text), "Go Back");
}

}  // namespace
