// The retrieved-images page over real files, driven by clicks: the views,
// the selection with its counters, information box and commands, the leave
// button, and the command lists.
#include <gtest/gtest.h>

#include "testsupport/caption_fit.h"

#include <algorithm>
#include <fstream>
#include <memory>

#include "imaging/reduced_copy.h"
#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "imaging_ui/thumbnail_entry.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/retrieved_images_commands.h"
#include "platform/ui/list_ctrl.h"
#include "testsupport/peer.h"
#include "test_datasets.h"
#include "pages/image_standing.h"
#include "dicom_adapters/dicom_values.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/teeth_coding.h"
#include "pages/floating_progression_dlg.h"
#include "pages/grid_size_selection_dlg.h"
#include "pages/retrieved_images_settings.h"
#include "shell/program_globals.h"
#include "dicom_client/fall_bin.h"
#include "import_export_interface/edit_image_notes.h"
#include "import_export/edit_image_notes_dlg.h"
#include "import_export/install.h"
#include "Ko/Path.h"
#include "testsupport/modal_dialog_driving.h"
#include "viewing_test_support.h"
#include <iterator>

namespace page_view_images_test {
namespace {

using qm::test::Click;
using qm::test::Settle;

// Drives the page with synthetic clicks and checks the strip, counters, commands, dialogs and
// settings that result. Images come from generated files or from wrappers made in memory; they go
// into the shared Images() list first, and Show then builds the page over it. Strip entries are
// traced back to wrappers through the index in their keys, which is how clicks and checks reach a
// given image. The page tests need MakeDialog before Show, while the command tests build their
// tree from a context alone, without a window. Settings live in the global theConfiguration, so
// several tests put them back at their end.
class RetrievedImagesPage : public qm::test::PageFixture {
protected:
    // Writes the "page" set into the temporary folder and adds the files named in files.txt, in
    // listing order. An ASSERT or a missing peer ends this function alone, so the caller has to
    // check for failure and skipping before it goes on.
    void OpenPageFiles()
    {
        QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
        ASSERT_TRUE(qm::test::MakePageFiles("page", files.path().string()));
        std::ifstream listing(files.path() / "files.txt");
        for (std::string name; std::getline(listing, name);)
            if (!name.empty()) {
                ASSERT_NE(Images().AddFromFile((files.path() / name).c_str()), nullptr) << name;
                names.push_back(name);
            }
        // Also catches a listing that could not be opened: getline then fails at once, names stays
        // empty and the test stops here instead of running over no images.
        ASSERT_GE(names.size(), 20u);
    }
    // Matches the last part of the stored path. The slash in front makes the whole file name
    // count, so "ghosted.dcm" does not find "unghosted.dcm". The first match wins, and an unknown
    // name gives nullptr.
    CKoDicomImageWrapper* WrapperNamed(const std::string& name)
    {
        for (INT_PTR i = 0; i < Images().GetCount(); ++i)
            if (std::string(Images()[i]->fileName).ends_with("/" + name))
                return Images()[i];
        return nullptr;
    }
    // The thumbnail entry of a wrapper, -1 when it is not shown.
    int EntryOf(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        for (int i = 0; i < strip.GetEntryCount(); ++i) {
            // key1 starts at -1 and is checked against the size of Images() before it is used as
            // an index, so an entry whose key names no image is passed over.
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 >= 0 && key1 < Images().GetCount() && Images()[key1] == wrapper)
                return i;
        }
        return -1;
    }
    // Clicks the centre of the cell that holds an entry. Cells stand for the entries in view, so
    // the entry is first brought into view and the cells are assigned again; only then can
    // FindCell tell which button to click. The index must be that of a real entry, not the -1 that
    // EntryOf gives for an image that is not shown.
    void ClickEntry(CPageViewImages& page, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        strip.EnsureVisible(index);
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(index, &cell)) << "entry " << index << " is not shown";
        CWnd* button = strip.GetCell(cell);
        CRect rect;
        button->GetClientRect(&rect);
        Click(*button, rect.CenterPoint(), modifiers);
        Settle();
    }
    std::string CounterText(COCTRLPColorStatic& counter)
    {
        CString text;
        counter.GetText(text);
        return std::string(text);
    }

    // A member rather than a local of OpenPageFiles, so that the folder object lasts for the whole
    // test, while the images added from it by path are in use.
    qm::test::TempFolder files{"qm-page-files"};
    std::vector<std::string> names;
};

// Follows the selection from no image to one and then to several. The expected numbers are mostly
// worked out from the loaded images, so files can join the set as long as it keeps at least one
// ghosted image, exactly one retake and exactly one dataset without pixel data.
TEST_F(RetrievedImagesPage, RealFilesShowAndClicksSelect)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenPageFiles());
    // ASSERT_NO_FATAL_FAILURE notices fatal failures but not a skip, so without this return a
    // skipped OpenPageFiles would be followed by checks on images that were not loaded.
    if (HasFailure() || IsSkipped())
        return;
    CPageViewImages& page = Show(TRUE);
    const INT_PTR total = Images().GetCount();
    int ghosted = 0, hidden = 0;
    for (INT_PTR i = 0; i < total; ++i) {
        ghosted += IsGhostedImage(*Images()[i]) ? 1 : 0;
        // Counts what is not normal, which is what the strip is expected to leave out until the
        // box is ticked. The separate ghosted count is for the ghost target's counter.
        hidden += IsNormalImage(*Images()[i]) ? 0 : 1;
    }
    EXPECT_GE(ghosted, 1);
    // The dataset without pixel data cannot be shown.
    EXPECT_TRUE(Saw("Unable To Process DICOM Images"));
    EXPECT_FALSE(Saw("No Images Were Detected"));
    // The final 1 is the dataset without pixel data. With 25 images of which 2 are not normal, 25
    // - 2 - 1 = 22 entries are expected; that dataset must therefore not be one of the hidden
    // images, or it would be subtracted twice.
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), total - hidden - 1);
    EXPECT_EQ(CounterText(page.GetGhostTarget()), std::to_string(ghosted));
    EXPECT_EQ(CounterText(page.GetRetakeTarget()), "1");
    EXPECT_EQ(EntryOf(page, WrapperNamed("ghosted.dcm")), -1);
    EXPECT_FALSE(page.GetInformation().IsWindowVisible());

    // Ticking "Display ghosted and retakes" lets them in.
    CRect box;
    page.GetShowGhostedBox().GetClientRect(&box);
    // The point lies 8 pixels from the left edge at half height, so it stays near the tick of the
    // box however wide the control is.
    Click(page.GetShowGhostedBox(), CPoint(8, box.Height() / 2));
    Settle();
    ASSERT_TRUE(theConfiguration.m_showGhostedAndRetakes != 0);
    // The hidden images have come in, and the dataset without pixel data is the one image that
    // still has no entry.
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), total - 1);
    const int ghostEntry = EntryOf(page, WrapperNamed("ghosted.dcm"));
    ASSERT_GE(ghostEntry, 0);
    EXPECT_NE(std::string(page.GetThumbnails().GetEntryCaption(ghostEntry)).find("Ghosted"), std::string::npos);

    // A click selects one image: it is current and the information box shows it.
    CKoDicomImageWrapper* pano = WrapperNamed("MR_small.dcm");
    // Looked up only after the box was ticked, because the entries that came in can shift the
    // indexes of the others.
    const int first = EntryOf(page, pano);
    ASSERT_GE(first, 0);
    ClickEntry(page, first);
    EXPECT_TRUE(pano->selected);
    EXPECT_EQ(page.GetSelectedCount(), 1);
    EXPECT_EQ(page.GetCurrentImage(), pano);
    EXPECT_TRUE(page.GetInformation().IsWindowVisible());
    // The cast gives nullptr if entry window 1 is another kind of control, and the check below
    // then stops the test before the list is used.
    auto* imageList = dynamic_cast<CListCtrl*>(page.GetInformation().GetEntryWindow(1));
    ASSERT_NE(imageList, nullptr);
    ASSERT_GT(imageList->GetItemCount(), 0);
    // The expected text is read from the clicked image itself, so this shows that the box
    // describes this image and not merely that it has rows.
    EXPECT_EQ(imageList->GetItemText(0, 1), GetDicomString(*pano, 0x00080018));

    // Shift extends: several selected images give no current image.
    const int last = std::min(first + 3, page.GetThumbnails().GetEntryCount() - 1);
    // At most four entries are selected, fewer near the end of the strip. With 24 entries, first =
    // 5 gives last = 8 and 4 images, while first = 22 gives min(25, 23) = 23 and 2 images. The
    // image must not be in the last entry: last would equal first, and a single image would remain
    // selected.
    ClickEntry(page, last, Qt::ShiftModifier);
    EXPECT_EQ(page.GetSelectedCount(), last - first + 1);
    EXPECT_EQ(page.GetCurrentImage(), nullptr);
    EXPECT_FALSE(page.GetInformation().IsWindowVisible());
    CArray<CKoDicomImageWrapper*> selected;
    EXPECT_EQ(page.CollectSelectedImages(selected, FALSE), last - first + 1);

    // The documents show their picture and the document's file name.
    for (const auto& [name, fileName] : {std::pair<const char*, const char*>{"pdf2dcm.dcm", "PDFDocument.PDF"},
                                         {"stl2dcm.dcm", "Model.STL"}}) {
        // A name that is not in the set gives a null wrapper, which matches no entry, so EntryOf
        // returns -1 and the next check stops the test before the wrapper is dereferenced.
        const int entry = EntryOf(page, WrapperNamed(name));
        ASSERT_GE(entry, 0) << name;
        const std::string caption(page.GetThumbnails().GetEntryCaption(entry));
        // The file name has to be the last line of the caption, whatever lines stand before it;
        // the newline in the comparison keeps a longer name that merely ends the same from
        // passing.
        EXPECT_TRUE(caption.ends_with(std::string("\n") + fileName)) << caption;
        EXPECT_EQ(WrapperNamed(name)->GetFrameCount(), 0) << "a document is not decoded";
    }
    // The multi-frame object is one entry over all its frames.
    CKoDicomImageWrapper* cine = WrapperNamed("frames30.dcm");
    EXPECT_EQ(cine->GetFrameCount(), 30);
    EXPECT_GE(EntryOf(page, cine), 0);

    // The page is rendered to a picture only when this variable names a folder. An ordinary run
    // leaves it unset and writes nothing.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/retrieved-images-page.png"));
    }
}

// Whether the two images are the same picture: size, depth and every byte
// of their pixels.
bool SamePicture(const COIPImage* a, const COIPImage* b)
{
    // The order of the conditions matters: null pointers are ruled out first, and the byte counts
    // are compared before std::equal, which takes its length from the first image alone and would
    // read past the end of a smaller second one.
    return a && b && a->GetWidth() == b->GetWidth() && a->GetHeight() == b->GetHeight() &&
           a->GetBitsPerPixel() == b->GetBitsPerPixel() && a->GetImageBytes() == b->GetImageBytes() &&
           std::equal(a->GetPixels(), a->GetPixels() + a->GetImageBytes(), b->GetPixels());
}

// Each shown image's entry in the strip is its frame's picture reduced for
// the strip through the 256-pixel thumbnail, whatever its size; an image
// that fits that side holds no thumbnail copy of its own beside its image
// and the strip's (a page of hundreds of small images held them all), one
// larger keeps its reduced one.
TEST_F(RetrievedImagesPage, TheStripShowsEachFramesThumbnailAndSmallImagesKeepNoCopyOfTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    // The sizes lie on both sides of the 256 limit: 256 x 200 just fits, 257 x 100 is over by one
    // pixel of width although its height fits, and 700 x 500 is over on both sides.
    const std::vector<std::pair<DWORD, DWORD>> sizes = {{64, 48}, {128, 128}, {256, 200}, {257, 100}, {700, 500}};
    for (size_t i = 0; i < sizes.size(); ++i)
        Images().Add(qm::test::MakeImageWrapper(static_cast<int>(i + 1), sizes[i].first, sizes[i].second));
    CPageViewImages& page = Show(TRUE);
    COIPThumbnailCtrl& strip = page.GetThumbnails();
    ASSERT_EQ(strip.GetEntryCount(), static_cast<int>(sizes.size()));
    // A negative size would become a huge value in the unsigned type, so it is raised to 0 before
    // the cast.
    const auto side = static_cast<uint32_t>(std::max(0, strip.GetThumbnailSize()));
    for (size_t i = 0; i < sizes.size(); ++i) {
        CKoDicomImageWrapper* wrapper = Images()[static_cast<INT_PTR>(i)];
        const int entry = EntryOf(page, wrapper);
        ASSERT_GE(entry, 0) << i;
        CKoDicomImageWrapperIObject* frame = wrapper->GetFrame(0);
        ASSERT_NE(frame, nullptr);
        const bool fits = sizes[i].first <= 256 && sizes[i].second <= 256;
        EXPECT_EQ(frame->thumbnail == nullptr, fits) << i;
        // The expected picture takes the same two steps, first to 256 and then to the strip's
        // side. Reducing 700 x 500 straight to the side could give slightly different pixels, and
        // the comparison is byte for byte.
        std::unique_ptr<COIPImage> through(OIPCreateReducedCopy(frame->image, 256));
        std::unique_ptr<COIPImage> expected(OIPCreateReducedCopy(through.get(), side));
        EXPECT_TRUE(SamePicture(strip.GetEntry(entry)->GetImage(), expected.get())) << i;
        // One that fits the strip's side too is shown as it is, no copy held.
        const bool asItIs = fits && sizes[i].first <= side && sizes[i].second <= side;
        // Compares addresses, not pixels: a small image has to be the frame's own object, and a
        // reduced one has to be another object. SamePicture above could not tell a shared image
        // from an equal copy.
        EXPECT_EQ(strip.GetEntry(entry)->GetImage() == frame->image, asItIs) << i;
    }
    // An edit decodes the frames again in place, freeing the old images,
    // before the views are rebuilt, and the single-image page makes each
    // frame's thumbnail for its series strip: meanwhile the strip shows the
    // new images.
    for (size_t i = 0; i < sizes.size(); ++i) {
        CKoDicomImageWrapper* wrapper = Images()[static_cast<INT_PTR>(i)];
        // Kept for its address only. The reload frees this image, so the pointer may be compared
        // afterwards but not read through.
        const COIPImage* before = wrapper->GetFrame(0)->image;
        ASSERT_EQ(wrapper->ReloadImages(nullptr, TRUE), 1u) << i;
        ASSERT_NE(wrapper->GetFrame(0)->image, before) << i;
        ASSERT_NE(wrapper->GetFrame(0)->GetThumbnail(256), nullptr) << i;
        // The same condition as asItIs above: only these entries share the frame's own image, so
        // only they can be checked by address after the reload.
        if (sizes[i].first <= side && sizes[i].second <= side && sizes[i].first <= 256 && sizes[i].second <= 256) {
            EXPECT_EQ(strip.GetEntry(EntryOf(page, wrapper))->GetImage(), wrapper->GetFrame(0)->image) << i;
        }
    }
    // Forces the strip to paint now that the old images are freed, so an entry that still pointed
    // to one would be drawn within this test.
    strip.Invalidate(FALSE);
    strip.UpdateWindow();
}

// No image is added before Show, so the page meets an empty list. The counters have to read "0"
// rather than stay blank, and nothing may be current.
TEST_F(RetrievedImagesPage, AnEmptyRetrievalSaysSoAndLeavesTheViewsEmpty)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    CPageViewImages& page = Show(TRUE);
    EXPECT_TRUE(Saw("No Images Were Detected"));
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), 0);
    EXPECT_EQ(CounterText(page.GetGhostTarget()), "0");
    EXPECT_EQ(CounterText(page.GetRetakeTarget()), "0");
    EXPECT_EQ(page.GetCurrentImage(), nullptr);
    EXPECT_FALSE(page.GetInformation().IsWindowVisible());
}

// One image serves all the cases, since the button depends on the source of the session, on
// whether an image was modified and on the home option. The cases set the last two before the page
// is shown again with the source as its argument.
TEST_F(RetrievedImagesPage, LeaveButtonFollowsSourceModificationAndHomeOrBack)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(qm::test::MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    // Saving and destination vary independently. A modified image or a captured session puts "Save
    // &" in front and gives bitmap 171 for both destinations; only a retrieved session with
    // nothing modified has a bitmap for each destination, 137 for back and 323 for home.
    struct Case {
        BOOL retrieved;
        bool modified;
        BOOL home;
        const char* caption;
        const char* toolTip;
        UINT bitmap;
    } cases[] = {
        {TRUE, false, FALSE, "Go Back", "Go back to the query screen", 137},
        {TRUE, false, TRUE, "Go Home", "Go back to the main screen", 323},
        {TRUE, true, FALSE, "Save & Go Back", "Saves the images and goes back to the query screen", 171},
        {TRUE, true, TRUE, "Save & Go Home", "Saves the images and goes back to the main screen", 171},
        // A captured session saves first even when nothing was modified.
        {FALSE, false, FALSE, "Save & Go Back", "Saves the images and goes back to the query screen", 171},
        {FALSE, false, TRUE, "Save & Go Home", "Saves the images and goes back to the main screen", 171},
    };
    for (const Case& c : cases) {
        Images()[0]->modified = c.modified;
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageOption = (c.home) ? 1 : 0; });
        CPageViewImages& page = Show(c.retrieved);
        page.UpdateLeaveButton();
        CString caption;
        page.GetLeaveButton().GetWindowText(caption);
        EXPECT_EQ(std::string(caption), c.caption);
        EXPECT_EQ(std::string(page.GetLeaveButton().GetHelpText()), c.toolTip);
        EXPECT_EQ(page.GetLeaveBitmap(), c.bitmap);
        // The caption whole beside its picture ("Save & Gc" was cut).
        for (const std::string& cut : qm::test::CutCaptions(page.GetLeaveButton().GetWidget()->parentWidget()))
            ADD_FAILURE() << c.caption << ": " << cut;
    }
    // The home/back toggle flips the choice and the caption.
    Images()[0]->modified = false;
    // The last case left the option at home, so it is set to back again; the click on the toggle
    // then has a change to make, and "Go Home" below can only come from it.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageOption = (FALSE) ? 1 : 0; });
    CPageViewImages& page = Show(TRUE);
    page.UpdateLeaveButton();
    CWnd* toggle = page.GetDlgItem(CPageViewImages::IDC_HOME_BACK);
    ASSERT_NE(toggle, nullptr);
    Click(*toggle, CPoint(5, 5));
    Settle();
    EXPECT_TRUE(theConfiguration.m_retrievedImagesPageOption);
    CString caption;
    page.GetLeaveButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Go Home");
    // Leaving a retrieved session goes home and clears the views.
    CRect leave;
    page.GetLeaveButton().GetClientRect(&leave);
    // The toggle has left the option at home, so this click has to end on the start page and not
    // on the query screen.
    Click(page.GetLeaveButton(), leave.CenterPoint());
    Settle();
    EXPECT_TRUE(dialog->IsStartPageCurrent());
}

// "Display/Hide Progression Floating View" and "Thumbnails" by clicks: the
// progression of the open images' teeth, a pick selecting by teeth, the
// grid chosen in the dialog and kept.
TEST_F(RetrievedImagesPage, TheProgressionWindowAndTheThumbnailGridFollowTheirCommands)
{
    // Static, so the definition is loaded once however often the test is repeated in one process.
    // A failed load is remembered too and fails the repeats.
    static const bool loaded =
        theTeethDefinition().Load((std::string(QM_SOURCE_DIR) + "/controls/data/OSP_TeethDefinition.TDF").c_str());
    ASSERT_TRUE(loaded);
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    // Each tooth is one bit. Two images share bit 3, one has bit 10 and the last has none, so four
    // images make two distinct selections, and the progression below is expected to hold two
    // entries.
    const uint64_t teeth[] = {uint64_t{1} << 3, uint64_t{1} << 3, uint64_t{1} << 10, 0};
    for (uint64_t adult : teeth) {
        CKoDicomImageWrapper* wrapper = qm::test::MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}});
        if (adult)
            qm::test::SetTeeth(*wrapper, adult, 0);
        Images().Add(wrapper);
    }
    CPageViewImages& page = Show(TRUE);
    EXPECT_EQ(page.GetProgressionWindow(), nullptr) << "off at start";
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    // Opens "Image Operations" and then its view sub-list by clicks, and returns the inner list or
    // nullptr if it did not open. It starts from the root at each use, so a command is not sent to
    // a list left from an earlier opening.
    const auto openViewAs = [&]() -> COCTRLPGraphicButtonListCtrl* {
        ClickCommand(root, qm::pages::kCommandImageOperations);
        COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
        if (!operations)
            return nullptr;
        ClickCommand(*operations, qm::pages::kCommandViewCollection);
        return operations->GetSubList(qm::pages::kCommandViewCollection);
    };
    COCTRLPGraphicButtonListCtrl* viewAs = openViewAs();
    ASSERT_NE(viewAs, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*viewAs, qm::pages::kCommandProgressionWindow));
    CFloatingProgressionDlg* window = page.GetProgressionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(theConfiguration.m_floatingViews);
    EXPECT_TRUE(window->IsWindowVisible());
    ASSERT_EQ(window->GetProgression().entries.size(), 2u) << "one entry per distinct teeth";
    // A pick on the second entry selects the image of tooth 10 alone.
    window->OnChartPick(1);
    Settle();
    // The matches are counted because the check inside the loop would also pass if nothing were
    // selected at all.
    int chosen = 0;
    for (INT_PTR i = 0; i < Images().GetCount(); ++i)
        if (Images()[i]->selected) {
            ++chosen;
            EXPECT_EQ(GetTeethSelectionFromDataset(*Images()[i]).adultTeeth, uint64_t{1} << 10);
        }
    EXPECT_EQ(chosen, 1);
    // Leaving hides it; coming back shows it again; the command takes it away.
    window->ShowWindow(SW_HIDE);
    page.OnSetActive();
    Settle();
    // The page has to show the same window again rather than make a second one. The kept pointer
    // is good only until the command below takes the window away.
    ASSERT_EQ(page.GetProgressionWindow(), window);
    EXPECT_TRUE(window->IsWindowVisible());
    viewAs = openViewAs();
    ASSERT_NE(viewAs, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*viewAs, qm::pages::kCommandProgressionWindow));
    EXPECT_EQ(page.GetProgressionWindow(), nullptr);
    EXPECT_FALSE(theConfiguration.m_floatingViews);

    // The grid: Cancel keeps it, a pick of 3 columns by 2 rows is kept and shown.
    const int32_t columns = theConfiguration.m_thumbnailGridColumns;
    const int32_t rows = theConfiguration.m_thumbnailGridRows;
    // Cancel comes first, while the grid is still the one read above. After the pick the
    // configuration holds 3 x 2, and the old values could no longer be expected.
    struct Case {
        bool pick;
        int32_t columns, rows;
    } const cases[] = {{false, columns, rows}, {true, 3, 2}};
    for (const Case& c : cases) {
        viewAs = openViewAs();
        ASSERT_NE(viewAs, nullptr);
        // Set up before the command is clicked, because the modal dialog runs inside that click:
        // code after ClickCommand gets its turn only once the dialog has closed.
        qm::test::WhenModalDialog<CGridSizeSelectionDlg>([&c](CGridSizeSelectionDlg& grid) {
            if (!c.pick) {
                qm::test::ClickWindowCentre(grid.GetCancelButton());
                return;
            }
            COCTRLPGridSizeSelection& picker = grid.GetPicker();
            // The search below needs gridRect, so the layout is computed here instead of being
            // left to a first paint.
            picker.ComputeLayout();
            CPoint cell(-1, -1);
            // HitTest counts cells from 0, so (2, 1) is the third column of the second row, which
            // stands for 3 columns by 2 rows.
            if (!qm::test::FindPoint(picker.gridRect, [&](CPoint p) { return picker.HitTest(p) == CPoint(2, 1); },
                                     cell)) {
                ADD_FAILURE() << "no cell 3 x 2";
                // Without this the dialog would stay open when no cell is found, and the click
                // that opened it would not return.
                grid.EndDialog(IDCANCEL);
                return;
            }
            // Moves the pointer to the cell without a button before clicking, as a real mouse
            // would, so the picker sees the cell hovered first.
            qm::test::SendMouse(picker, QEvent::MouseMove, cell, Qt::NoButton);
            qm::test::Click(picker, cell);
        });
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*viewAs, qm::pages::kCommandThumbnailGrid));
        EXPECT_EQ(theConfiguration.m_thumbnailGridColumns, c.columns);
        EXPECT_EQ(theConfiguration.m_thumbnailGridRows, c.rows);
        // The configuration may hold 0, which it keeps, but the strip is expected to show at least
        // one column and one row: a configured 0 x 0 is shown as 1 x 1.
        EXPECT_EQ(page.GetThumbnails().GetColumns(), std::max(1, c.columns));
        EXPECT_EQ(page.GetThumbnails().GetRows(), std::max(1, c.rows));
    }
    // Puts back the grid found at the start, because theConfiguration is global and outlives this
    // test.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_thumbnailGridColumns = columns;
        fields.m_thumbnailGridRows = rows;
    });
}

// The drop targets tell what a drop does, while tool-tips are allowed.
TEST_F(RetrievedImagesPage, TheDropTargetsExplainThemselvesWhileTipsAreAllowed)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    // Changed before Show, so that the page is built under the deletion policy this test needs;
    // the delete target has to be visible below.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_imageDeletionPolicy = 2; });
    Images().Add(qm::test::MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    CPageViewImages& page = Show(TRUE);
    const std::string ghost =
        "Dropping images on this control will label an image as 'ghosted'.  Dropping an already ghosted image will "
        "return it back to normal.  The number in the lower corner indicates how many of each image type there are "
        "in the currently selected image group.";
    const std::string retake =
        "Dropping images on this control will label an image as 'retaken'.  Dropping an already retaken image will "
        "return it back to normal.  The number in the lower corner indicates how many of each image type there are "
        "in the currently selected image group.";
    const std::string remove = "Dropping images on this control will delete them from the database.";
    struct Case {
        UINT id;
        int allowed;
        std::string text;  // empty: no tip
    } const cases[] = {
        {CPageViewImages::IDC_GHOST_TARGET, 1, ghost},   {CPageViewImages::IDC_RETAKE_TARGET, 1, retake},
        {CPageViewImages::IDC_DELETE_TARGET, 1, remove}, {CPageViewImages::IDC_GHOST_TARGET, 0, ""},
        {CPageViewImages::IDC_DELETE_TARGET, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.id << ", allowed " << c.allowed);
        // Changed while the page is already shown, so the page has to follow the setting as it is
        // when the pointer arrives, not as it was when the page was built.
        theConfiguration.Change([&c](CProgramConfigurationFields& fields) { fields.m_allowToolTips = c.allowed; });
        CWnd* target = page.GetDlgItem(static_cast<int>(c.id));
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->IsWindowVisible());
        // Takes down the tip of the case before, so that its text cannot be mistaken for the
        // result of this one.
        page.GetToolTip().Pop();
        qm::test::Hover(*target, CPoint(10, 10));
        // The second point differs from the first, so the pointer really moves within the target.
        qm::test::Hover(*target, CPoint(12, 12));
        // Delivers the show timer's message directly instead of waiting for the delay, which keeps
        // the test independent of the clock.
        page.GetToolTip().SendMessage(WM_TIMER, CToolTipCtrl::kShowTimer);
        EXPECT_EQ(std::string(page.GetToolTip().GetShownText()), c.text);
        if (!c.text.empty()) {
            EXPECT_EQ(page.GetToolTip().GetMaxTipWidth(), 600);
        }
    }
    theConfiguration.Change([](CProgramConfigurationFields& fields) {
        fields.m_allowToolTips = 1;
        fields.m_imageDeletionPolicy = 0;
    });
}

// With the DICOM log open, each rebuild writes what every image holds.
TEST_F(RetrievedImagesPage, TheOpenDicomLogReceivesEveryImageOfARebuild)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    for (const char* modality : {"IO", "PX"})
        Images().Add(qm::test::MakeWrapper({{0x00080060, modality}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    qm::test::TempFolder logs{"qm-page-logs"};
    CKoDicomLogging& log = theDicomCommunicationLog();
    log.OpenFile(logs.path().string().c_str(), "TEST_DICOM.LOG");
    ASSERT_TRUE(log.IsOpen());
    Show(TRUE);
    // Closed before the file is read, so that the text written during the rebuild is complete on
    // disk.
    log.Close();
    std::ifstream file(logs.path() / "TEST_DICOM.LOG");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* title : {"Image Information for DS #1", "Image Information for DS #2"})
        EXPECT_NE(text.find(title), std::string::npos) << title << " in\n" << text;
    // The two images are numbered 1 and 2, so a third title would mean that an image was written
    // more than once.
    EXPECT_EQ(text.find("Image Information for DS #3"), std::string::npos);
    EXPECT_NE(text.find("Frames: "), std::string::npos);
    // A closed log receives nothing.
    Show(TRUE);
    std::ifstream again(logs.path() / "TEST_DICOM.LOG");
    // The whole file is compared with the text read before, so even one byte added by the second
    // rebuild would fail.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), text);
}

// "Edit Comments" on a capture: the notes typed into the real dialog become
// the current image's Image Comments and, with the fall bin on, its fall-bin
// copy; Cancel changes nothing.
TEST_F(RetrievedImagesPage, EditCommentsWritesTheTypedNotesIntoTheCurrentImage)
{
    qm::test::TempFolder fallbin{"qm-page-notes-fallbin"};
    theConfiguration.Change([&](CProgramConfigurationFields& f) {
        f.m_autoSaveToFallBin = 1;
        f.m_fallBinFolder = fallbin.path().string().c_str();
    });
    // Done before the page is shown, because "Edit Comments" is offered only when a notes dialog
    // is installed.
    qm::import_export::InstallImportExport();
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    CKoDicomImageWrapper* image = qm::test::MakeImageWrapper(
        1, 64, 48, {{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}, {0x00204000, "before"}});
    Images().Add(image);
    // The first argument makes this a captured session; a retrieved one has no "Edit Comments" to
    // click.
    CPageViewImages& page = Show(FALSE, false);
    ASSERT_NO_FATAL_FAILURE(ClickEntry(page, EntryOf(page, image)));
    ASSERT_EQ(page.GetCurrentImage(), image);
    // The path is worked out with the program's own functions. No file may be there yet, which the
    // Cancel case confirms before OK writes one.
    const std::filesystem::path copy = GetFallbinFilePath(GetFallbinFolder(), *image).GetString();
    // Cancel has to run first: it expects the original text and no copy in the fall bin, and OK
    // changes both.
    struct Case {
        const char* what;
        bool ok;
        const char* expected;
    } const cases[] = {{"Cancel", false, "before"}, {"OK", true, "after one;after two"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog shows itself while it initialises, so it is found as the running dialog.
        bool acted = false;
        qm::test::WhenModalDialog<CEditImageNotesDlg>([&](CEditImageNotesDlg& notes) {
            acted = true;
            qm::test::ClearAndType(notes.GetNotesEdit(), "after one;after two");
            qm::test::ClickButton(c.ok ? notes.GetOkButton() : notes.GetCancelButton());
        });
        ClickCommand(page.GetCommands(), qm::pages::kCommandEditComments);
        // Shows that the dialog really ran. Without this check the Cancel case would pass even if
        // the command had opened nothing.
        ASSERT_TRUE(acted);
        EXPECT_EQ(std::string(GetDicomString(*image, 0x00204000, TRUE, ";").GetString()), c.expected);
        EXPECT_EQ(std::filesystem::exists(copy), c.ok);
    }
    // Reads the copy back from disk, since the check in the loop looks only at the image in memory
    // and at whether the file exists.
    Ko::Dicom::Dataset saved{Ko::Path(copy.c_str())};
    ASSERT_TRUE(!!saved);
    const std::string kept = GetDicomString(saved, 0x00204000, TRUE, ";").GetString();
    // The two notes are looked for one by one, so the check does not depend on what separates them
    // in the saved text.
    EXPECT_NE(kept.find("after one"), std::string::npos) << kept;
    EXPECT_NE(kept.find("after two"), std::string::npos) << kept;
    // Takes the notes dialog out again, so that tests run later in the same process do not find it
    // installed.
    qm::import_export::InstallEditImageNotes(nullptr);
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_autoSaveToFallBin = 0; });
}

// A captured session's "Save and Export" repeats the leave button, with its caption.
TEST_F(RetrievedImagesPage, TheSaveListRepeatsTheLeaveButtonOfACapturedSession)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(qm::test::MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
    CPageViewImages& page = Show(FALSE);
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageOperations));
    COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(qm::pages::kCommandImageOperations);
    ASSERT_NE(operations, nullptr);
    COCTRLPGraphicButtonListCtrl* saving = operations->GetSubList(qm::pages::kCommandSaveAndExport);
    ASSERT_NE(saving, nullptr);
    // Searches the entries anew at each call, so the second use sees the caption as it is after
    // the toggle. An id that is not in the list gives "(missing)", which fails the comparison with
    // a readable message instead of stopping on a null entry.
    const auto captionOf = [saving](UINT id) {
        for (const auto& entry : saving->entries)
            if (entry->id == id && !entry->IsSeparator())
                return std::string(entry->caption);
        return std::string("(missing)");
    };
    EXPECT_EQ(captionOf(qm::pages::kCommandLeave), "Save & Go Back");
    CWnd* toggle = page.GetDlgItem(CPageViewImages::IDC_HOME_BACK);
    ASSERT_NE(toggle, nullptr);
    Click(*toggle, CPoint(5, 5));
    Settle();
    // The list is not opened again after the toggle, so the caption has to change in the existing
    // list. "Save & Stay" names no destination.
    EXPECT_EQ(captionOf(qm::pages::kCommandLeave), "Save & Go Home");
    EXPECT_EQ(captionOf(qm::pages::kCommandSaveAndStay), "Save & Stay");
}

// "Edit Comments" follows the compare group, for a capture only and only
// with the image notes dialog in the program.
TEST(RetrievedImagesCommands, EditCommentsIsOfferedForACaptureWithTheNotesDialog)
{
    struct Case {
        BOOL retrieved;
        BOOL notes;
        bool offered;
    } const cases[] = {{FALSE, TRUE, true}, {FALSE, FALSE, false}, {TRUE, TRUE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "retrieved " << c.retrieved << ", notes dialog " << c.notes);
        qm::pages::RetrievedImagesCommandContext context;
        context.retrieved = c.retrieved;
        context.imageNotesEditing = c.notes;
        const auto root = qm::pages::BuildRetrievedImagesCommands(context);
        // The size stands for "not found". In a list of 5 entries compare + 1 would then be 6, and
        // the check below fails before anything is indexed. The same check makes sure that an
        // entry follows the compare group.
        size_t compare = root.size();
        for (size_t i = 0; i < root.size(); ++i)
            if (root[i].id == qm::pages::kCommandCompareImages)
                compare = i;
        ASSERT_LT(compare + 1, root.size());
        // Checks the place as well as the presence: when the command is offered, it has to come
        // directly after the compare group.
        EXPECT_EQ(root[compare + 1].id == qm::pages::kCommandEditComments, c.offered);
        if (c.offered) {
            EXPECT_EQ(std::string(root[compare + 1].caption), "Edit Comments");
            EXPECT_EQ(root[compare + 1].bitmap, 184u);
        }
    }
}

// Compares the lists by their ids in order, so an entry that is added, lost or moved fails. A
// change to the commands therefore needs the same change in the expected lists.
TEST(RetrievedImagesCommands, TreeFollowsTheSourceTheSettingsAndTheOrganizer)
{
    // Ids of the "Image Operations" sub-list and of its sub-lists, 0 a separator:
    // printing, "Save and Export", "View Images As ..." and "View DICOM Tags".
    const std::vector<UINT> kOperations = {32796, 0, 32776, 0, 32963, 0, 32795, 0, 0};
    const std::vector<UINT> kExports = {32776, 32851, 0, 32817};
    // Returns a copy of kExports with more ids behind it: Exports({0, 32987}) is 32776, 32851, 0,
    // 32817, 0, 32987.
    const auto Exports = [&](std::vector<UINT> more) {
        std::vector<UINT> all = kExports;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    // The view list depends on two settings. Layouts add 32965 and 32992, but only while the view
    // may be changed: in the third case layouts are available, yet the list shrinks to 32966, 0,
    // 32797. The operations list is the same in all cases.
    struct Case {
        BOOL retrieved;
        BOOL captureAllowed;
        BOOL allowViewChange;
        BOOL layouts;
        std::vector<UINT> operations;
        std::vector<UINT> saving;
        std::vector<UINT> viewAs;
    } cases[] = {
        {TRUE, FALSE, TRUE, TRUE, kOperations, kExports, {32963, 32964, 32965, 32992, 0, 32966, 0, 32797}},
        {TRUE, FALSE, TRUE, FALSE, kOperations, kExports, {32963, 32964, 0, 32966, 0, 32797}},
        {TRUE, FALSE, FALSE, TRUE, kOperations, kExports, {32966, 0, 32797}},
        // A retrieved session on a capturing workstation stores new and
        // modified images without leaving; a captured one also repeats the
        // leave button.
        {TRUE, TRUE, TRUE, FALSE, kOperations, Exports({0, 32987}), {32963, 32964, 0, 32966, 0, 32797}},
        {FALSE, TRUE, FALSE, FALSE, kOperations, Exports({0, 1027, 0, 32987}), {32966, 0, 32797}},
        {FALSE, FALSE, FALSE, FALSE, kOperations, Exports({0, 1027, 0, 32987}), {32966, 0, 32797}},
    };
    // Writes 0 for a separator whatever id it carries, so the expected lists need not know that
    // id.
    const auto ids = [](const std::vector<qm::pages::RetrievedImagesCommand>& list) {
        std::vector<UINT> found;
        for (const auto& entry : list)
            found.push_back(entry.IsSeparator() ? 0 : entry.id);
        return found;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "retrieved " << c.retrieved << ", capture " << c.captureAllowed
                                        << ", view change " << c.allowViewChange << ", layouts " << c.layouts);
        qm::pages::RetrievedImagesCommandContext context;
        context.retrieved = c.retrieved;
        context.captureAllowed = c.captureAllowed;
        context.allowViewChange = c.allowViewChange;
        context.layoutsAvailable = c.layouts;
        // These two texts are expected back unchanged on entry 1027 in the cases that have it.
        context.leaveCaption = "Save & Go Back";
        context.leaveToolTip = "Saves the images and goes back to the query screen";
        // Not const, because the checks take entries off the front as they go. A capture list has
        // 2 + 3 + 2 = 7 entries and a plain retrieved one 3 + 2 = 5; once the optional two are
        // gone, the same positions hold for both.
        auto root = qm::pages::BuildRetrievedImagesCommands(context);
        // The capture group leads a capture or a capturing workstation's list.
        if (!c.retrieved || c.captureAllowed) {
            ASSERT_GE(root.size(), 2u);
            EXPECT_EQ(root[0].id, 32798u);
            EXPECT_TRUE(root[1].IsSeparator());
            root.erase(root.begin(), root.begin() + 2);
        }
        // Image Enhancements, the compare and image desktop groups come next, always.
        ASSERT_GE(root.size(), 3u);
        EXPECT_EQ(root[0].id, 32802u);
        EXPECT_EQ(root[1].id, 32814u);
        EXPECT_EQ(root[2].id, 1127u);
        root.erase(root.begin(), root.begin() + 3);
        // Only a separator and "Image Operations" may be left, so an unexpected group at the end
        // of the list fails here.
        ASSERT_EQ(root.size(), 2u);
        EXPECT_TRUE(root[0].IsSeparator());
        EXPECT_EQ(root[1].id, 32776u);
        EXPECT_EQ(std::string(root[1].caption), "Image Operations");
        // Entries are taken by position from here on because ids repeat: 32776 belongs to "Image
        // Operations", to "Save and Export" inside it and to the first entry of that sub-list.
        const auto& operations = root[1].subList;
        EXPECT_EQ(ids(operations), c.operations);
        // Separators count as positions: in 32796, 0, 32776, 0, 32963 index 4 is the view list,
        // and index 2, used further down, is "Save and Export".
        const auto& viewAs = operations[4];
        EXPECT_EQ(std::string(viewAs.caption), "View Images As ...");
        EXPECT_EQ(ids(viewAs.subList), c.viewAs);
        // Counted from the end, because only the front of the list varies. The expected lists all
        // end in 32966, 0, 32797, so the third from last is 32966: index 5 of 8 entries, or index
        // 0 of 3.
        const auto& progression = viewAs.subList[viewAs.subList.size() - 3];
        EXPECT_EQ(std::string(progression.caption), "Display/Hide Progression Floating View");
        EXPECT_EQ(progression.bitmap, 308u);
        EXPECT_EQ(std::string(viewAs.subList.back().caption), "Thumbnails");
        EXPECT_EQ(std::string(viewAs.subList.back().toolTip),
                  "Sets the number of rows and columns of thumbnails that should be displayed simultaneously.");
        // When the view may not be changed, index 1 is a separator and has no caption to compare.
        if (c.allowViewChange) {
            EXPECT_EQ(std::string(viewAs.subList[1].caption), "View Images As A List Of Thumbnails");
            EXPECT_EQ(std::string(viewAs.subList[1].toolTip),
                      "Organizes the display of the images into a list of thumbnail images.");
        }
        EXPECT_EQ(std::string(operations[2].caption), "Save and Export");
        EXPECT_EQ(ids(operations[2].subList), c.saving);
        // Checks nothing in the cases without entry 1027; that it is absent there is already
        // covered by the comparison of the ids.
        for (const auto& entry : operations[2].subList)
            if (entry.id == 1027) {
                EXPECT_EQ(std::string(entry.caption), "Save & Go Back");
                EXPECT_EQ(std::string(entry.toolTip), "Saves the images and goes back to the query screen");
                EXPECT_EQ(entry.bitmap, 137u);
            }
    }
}

// Looks at the compare list and at the entry after it. With the image desktop shown, that entry is
// 1127 with a sub-list that ends in 334; without it, 334 itself takes the place and has no
// sub-list.
TEST(RetrievedImagesCommands, TheViewingWindowsHaveTheirEntries)
{
    struct Case {
        BOOL showImageDesktop;
        UINT second;
        std::vector<UINT> desktop;  // the second entry's sub-list, 0 a separator
    } const cases[] = {
        {TRUE, 1127, {1127, 338, 337, 336, 0, 334}},
        {FALSE, 334, {}},
    };
    for (const Case& c : cases) {
        qm::pages::RetrievedImagesCommandContext context;
        context.showImageDesktop = c.showImageDesktop;
        // An arbitrary width that the indents below have to repeat: entries 336 to 338 are
        // expected at 25 and the others at 0.
        context.quarterInch = 25;
        const auto root = qm::pages::BuildRetrievedImagesCommands(context);
        // With the other fields left at their defaults no capture group leads the list, so
        // "Compare Images" is at index 1 and the desktop entry at index 2.
        ASSERT_GE(root.size(), 3u);
        EXPECT_EQ(std::string(root[1].caption), "Compare Images");
        std::vector<UINT> compares;
        for (const auto& entry : root[1].subList)
            compares.push_back(entry.id);
        EXPECT_EQ(compares, (std::vector<UINT>{32814, 0, 32982, 0, 32983, 0, 32985}));
        EXPECT_EQ(std::string(root[1].subList[0].caption), "Compare Selected Images");
        EXPECT_EQ(std::string(root[1].subList[6].caption), "Compare Bitewing Series and Panorals");
        EXPECT_EQ(root[2].id, c.second);
        std::vector<UINT> ids;
        for (const auto& entry : root[2].subList) {
            ids.push_back(entry.id);
            const bool added = entry.id >= 336 && entry.id <= 338;
            EXPECT_EQ(entry.indent, added ? 25 : 0) << entry.id;
        }
        // Without the desktop the loop above does not run, and the empty list has to equal the
        // empty expectation.
        EXPECT_EQ(ids, c.desktop);
    }
}

}  // namespace
}  // namespace page_view_images_test
