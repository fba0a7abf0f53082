// The retrieved-images page's answers to its views' notifications, driven by
// the mouse and keys: series dropped on the drop targets, an intraoral image
// moved into a tile of other teeth, double clicks, paging through layouts,
// and notifications that arrive while a handler waits for a full image.
#include <gtest/gtest.h>

#include <functional>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_client/full_images.h"
#include "imaging/image.h"
#include "imaging_ui/image_viewer_control.h"
#include <QApplication>
#include "imaging_ui/thumbnail_button.h"
#include "controls/image_collection.h"
#include "pages/image_desktop_dlg.h"
#include "pages/image_desktop_launcher.h"
#include "pages/mixed_modality_map.h"
#include "study_layout_file.h"
#include "pages/retrieved_images_commands.h"
#include "import_export_interface/image_retrieval.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "layouts/layout_drawer.h"
#include "shell/main_pages.h"
#include "test_datasets.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// An intraoral image of its own picture, in memory.
CKoDicomImageWrapper* MakeToothImage(const char* modality, const char* series, uint64_t teeth,
                                     const char* study = "3.1")
{
    // Counts over the whole run, not per test, so no two images share a SOP Instance UID. The
    // first call gives a UID ending in ".9.1", the next one ".9.2"; TileOf and the retrieval look
    // images up by that UID.
    static int number = 0;
    ++number;
    auto* picture = new COIPImage;
    picture->Create(60, 40, 24);
    // A row is 60 pixels of 3 bytes, hence 180 byte columns. The number shifts the gradient by 40
    // grey steps per image, taken modulo 256, so the pixels repeat after 32 images (32 * 40 = 5 *
    // 256) while the UIDs stay distinct.
    for (DWORD y = 0; y < 40; ++y)
        for (DWORD x = 0; x < 60 * 3; ++x)
            picture->GetBufferRow(y)[x] = static_cast<BYTE>((x * 3 + y * 5 + number * 40) % 256);
    const std::string sop = "1.2.826.0.1.3680043.2.1143.9." + std::to_string(number);
    CKoDicomImageWrapper* wrapper = MakeWrapper({{0x00080016, "1.2.840.10008.5.1.4.1.1.77.1.1.1"},
                                                 {0x00080018, sop.c_str()},
                                                 {0x0020000D, study},
                                                 {0x0020000E, series},
                                                 {0x00080060, modality},
                                                 {0x00080008, "ORIGINAL\\PRIMARY"},
                                                 {0x00080021, "20240102"},
                                                 {0x00080020, "20240102"},
                                                 {0x00100010, "NOTIFY^TEST"},
                                                 {0x00100020, "N1"}});
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function that
    // returns the wrapper cannot do. The failure is still recorded against the running test.
    EXPECT_TRUE(wrapper->SetImage(picture, 0)) << static_cast<const char*>(OSPLastError);
    // Zero leaves the dataset without a teeth entry from here, as for the XC photo, instead of
    // writing an empty selection.
    if (teeth)
        SetTeeth(*wrapper, teeth);
    return wrapper;
}

// Full images from the local database, slowly: the first fetch runs the
// test's action while it "downloads", as a real download pumps messages.
class SlowRetrieval : public IImageRetrieval {
public:
    // This route and the others that return FALSE deliver nothing, so a full image can come only
    // through RetrieveFromLocalDatabase, where the calls are counted.
    BOOL RetrieveFromDICOMServer(const char*, const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                 const CKoDicomServerEntry&, BOOL, BOOL, BOOL, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char* sop, CKoDicomImageWrapperList& images,
                                   BOOL) override
    {
        // Number of fetches in progress. A fetch started from inside the action would raise it to
        // 2, and maxDepth keeps that peak after both have returned, so a test can check for
        // nesting once everything is over.
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // Noted before the action runs, so fetched[0] is the image whose fetch began first, even
        // if the action starts another. UIDs that have no file are noted too.
        fetched.push_back(sop);
        if (whileDownloading) {
            // Taken out of the member and the member cleared before the call, because the action
            // may lead to another fetch: with the member still set, that fetch would run the
            // action again, and so on without end.
            auto action = std::move(whileDownloading);
            whileDownloading = nullptr;
            action();
        }
        --depth;
        // An unknown UID is a failed retrieval. For a known one the real file is read into the
        // caller's list, and success means that a wrapper came out of it.
        const auto file = files.find(sop);
        if (file == files.end())
            return FALSE;
        return images.AddFromFile(file->second.c_str()) != nullptr;
    }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override
    {
        return FALSE;
    }

    // SOP Instance UID to the path of the full file; AddStamps fills it.
    std::map<std::string, std::string> files;
    // Runs once, inside the next local fetch. What it captures by reference must live until then.
    std::function<void()> whileDownloading;
    std::vector<std::string> fetched;
    int depth = 0;
    int maxDepth = 0;
};

// A page dialog whose message boxes are recorded and answered by the test and whose full images
// come from SlowRetrieval. The helpers turn images, entries and tiles into windows and points, so
// that the tests can act through the mouse and keys and then read the page's state.
class ViewNotifications : public PageFixture {
protected:
    void SetUp() override
    {
        InstallTestLayouts();
        PageFixture::SetUp();
        // Copies the fields alone, through the base class, as they stand after the base fixture's
        // set-up. TearDown writes them back, so a test may change the shared configuration freely.
        m_saved = static_cast<const CProgramConfigurationFields&>(theConfiguration);
        // Each box is stored as "caption: text", the form that SawText and SawPrefix compare.
        // Queued answers are used up from the front, one per box; with none left the box gets its
        // default button, so an unexpected question cannot block the test.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            texts.push_back(request.caption + ": " + request.text);
            if (answers.empty())
                return qm::platform::ui::DefaultMessageBoxButton(request.type);
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // The page is handed a pointer to a fixture member, so it is installed before the dialog
        // exists and withdrawn first thing in TearDown, before the member is destroyed.
        InstallImageRetrieval(&retrieval);
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        InstallImageRetrieval(nullptr);
        PageFixture::TearDown();
        // Last, so that the base fixture still takes its parts down under the settings the test
        // ran with.
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = m_saved; });
    }
    // The mode is stored before the page is shown. Tests call this repeatedly, to switch modes or
    // to show the page again after the images changed, and use the page reference it returns from
    // then on.
    CPageViewImages& ShowMode(int mode)
    {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = mode; });
        return Show(TRUE);
    }
    // Compares the whole "caption: text"; for a text with a variable part use SawPrefix.
    bool SawText(const std::string& text) const
    {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool SawPrefix(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start, so a box that merely contains the
        // prefix further on does not count.
        for (const std::string& box : texts)
            if (box.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // An entry has a window only while a cell shows it, so it is scrolled into view and the cells
    // are assigned before the lookup. Look the cell up again after the strip has moved or been
    // rebuilt. Null when no cell holds the entry.
    CWnd* ThumbnailCell(COIPThumbnailCtrl& strip, int index)
    {
        strip.EnsureVisible(index);
        strip.AssignEntriesToCells();
        int cell = -1;
        return strip.FindCell(index, &cell) ? strip.GetCell(cell) : nullptr;
    }
    int EntryOf(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        for (int i = 0; i < strip.GetEntryCount(); ++i) {
            // An entry's first key is the image's index in Images(). It starts at -1 and is range
            // checked before use, so an entry without an image key is passed over.
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 >= 0 && key1 < Images().GetCount() && Images()[key1] == wrapper)
                return i;
        }
        return -1;
    }
    // A strip's cell dragged by the mouse onto the window's centre.
    void DragCellOnto(CWnd& cell, CWnd& target)
    {
        CRect from;
        cell.GetClientRect(&from);
        CRect onto;
        target.GetWindowRect(&onto);
        // The target's centre is taken on the screen and then converted to the cell's client
        // coordinates, which Drag expects for both points. The end point therefore lies outside
        // the cell, possibly at negative coordinates.
        CPoint to = onto.CenterPoint();
        cell.ScreenToClient(&to);
        Drag(cell, from.CenterPoint(), to);
        Settle();
    }
    // The rectangle is empty when the drawer has no entry for the tile, that is, when its layout
    // is not the one being drawn. The add-commands test uses this to find out whether the right
    // layout is showing.
    CRect TileRect(CPageViewImages& page, const COLPLayoutTile* tile)
    {
        COLPLayoutDrawerTileEntry* drawn = page.GetLayoutView()->GetDrawer().FindEntry(tile);
        return drawn ? drawn->TileRect : CRect();
    }
    const COLPLayoutTile* TileOf(CPageViewImages& page, const CKoDicomImageWrapper* wrapper)
    {
        return page.GetOrganizer()->FindTileByImageName(GetDicomString(*wrapper, 0x00080018));
    }
    // Stamps of the real files, fetched through the slow retrieval.
    void AddStamps(const fs::path& folder, std::vector<CKoDicomImageWrapper*>& stamps)
    {
        // The ASSERTs leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE. The
        // stamps come out in the order of the names below: normal, localizer, retaken.
        ASSERT_TRUE(MakePageFiles("standings", folder.string()));
        for (const char* name : {"normal.dcm", "localizer.dcm", "retaken.dcm"}) {
            CKoDicomImageWrapper* stamp = Images().AddFromFile((folder / name).c_str());
            ASSERT_NE(stamp, nullptr);
            // Read from the full file and then made to pass for a stamp: the path is dropped, the
            // stamp mark set, and the source named as the local database. The UID is mapped to the
            // file, so the slow retrieval can supply the full image later.
            stamp->fileName.Empty();
            SetImageType(*stamp, "ORIGINAL", "PRIMARY", nullptr, nullptr);
            ASSERT_TRUE(SetStampOrThumbnail(*stamp, 1));
            stamp->sourceName = "<Local Database>";
            retrieval.files[GetDicomString(*stamp, 0x00080018).GetString()] = (folder / name).string();
            stamps.push_back(stamp);
        }
    }

    std::vector<std::string> texts;
    // Buttons for the coming message boxes, first one first.
    std::deque<int> answers;
    SlowRetrieval retrieval;
    TempFolder files{"qm-notify-files"};

private:
    CProgramConfigurationFields m_saved;
};

// The image desktop's three add commands, clicked in the command list in
// every view mode after an image was selected by a click in that mode's
// view: the selected image, every image, and the selected layout's series;
// where the layouts are studies (the mixed-modality mode) each series of the
// selected images.
TEST_F(ViewNotifications, TheDesktopsAddCommandsAddTheirImagesInEveryViewMode)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_displayImageDesktop = 1; });
    // Study 3.9 holds the modalities of the map's study layout, so the
    // mixed-modality view lays it out as one study keyed by its UID.
    CDisplayStudyMixedModalities& map = GetDisplayStudyMixedModalities();
    // The map is a shared object, so it is emptied before the defaults go in and emptied again at
    // the end of the test.
    map.RemoveAll();
    map.AddDefaults();
    ASSERT_NO_FATAL_FAILURE(WriteStudyLayout((root.path() / "Bin" / "Study IO and XC.PIL").string()));
    // Two studies and three series: 3.9 holds series 3.9.1 (first, second) and 3.9.2 (photo), 3.8
    // holds 3.8.1 (other). The expected counts follow from this: 4 for all images, 2 for the
    // series of second.
    CKoDicomImageWrapper* first = MakeToothImage("IO", "3.9.1", 0x1, "3.9");
    CKoDicomImageWrapper* second = MakeToothImage("IO", "3.9.1", 0x2, "3.9");
    CKoDicomImageWrapper* photo = MakeToothImage("XC", "3.9.2", 0, "3.9");
    CKoDicomImageWrapper* other = MakeToothImage("IO", "3.8.1", 0x4, "3.8");
    for (CKoDicomImageWrapper* wrapper : {first, second, photo, other})
        Images().Add(wrapper);
    // No desktop window counts as 0, so a command that was refused and one that opened an empty
    // desktop read alike.
    auto desktopCount = [] {
        CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
        return desktop ? desktop->GetEntryCount() : 0;
    };
    const struct {
        int mode;
        const char* name;
    } modes[] = {{qm::pages::ViewCollection, "collection"},
                 {qm::pages::ViewThumbnails, "thumbnails"},
                 {qm::pages::ViewAnatomical, "anatomical"},
                 {qm::pages::ViewMixedModality, "mixed modality"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        CPageViewImages& page = ShowMode(m.mode);
        // Closes the desktop and clears the recorded boxes first, so counts and texts belong to
        // this one command. The first click opens the group's sub-list, the second hits the entry
        // in it. A failed ASSERT leaves only the lambda, which is why each call is wrapped.
        auto click = [&](UINT id) {
            CImageDesktopLauncher::Close();
            texts.clear();
            COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
            ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageDesktop));
            COCTRLPGraphicButtonListCtrl* adds = root.GetSubList(qm::pages::kCommandImageDesktop);
            ASSERT_NE(adds, nullptr);
            ASSERT_TRUE(adds->IsWindowVisible());
            ASSERT_NO_FATAL_FAILURE(ClickCommand(*adds, id));
            Settle();
        };
        // Nothing selected yet.
        ASSERT_NO_FATAL_FAILURE(click(qm::pages::kCommandAddSelectedToDesktop));
        // The previous pass left an image selected, so from the second mode on this also checks
        // that showing the page again starts without a selection.
        EXPECT_EQ(desktopCount(), 0);
        EXPECT_TRUE(SawPrefix("Add Selected Images To Image Desktop: No images have been selected."))
            << ::testing::PrintToString(texts);
        ASSERT_NO_FATAL_FAILURE(click(qm::pages::kCommandAddAllToDesktop));
        EXPECT_EQ(desktopCount(), 4);
        if (m.mode == qm::pages::ViewMixedModality) {
            // A study's layout without a selected image names no series.
            ASSERT_NO_FATAL_FAILURE(click(qm::pages::kCommandAddSeriesToDesktop));
            // Zero and not the 4 of the command before, because click closed that desktop.
            EXPECT_EQ(desktopCount(), 0);
            EXPECT_TRUE(SawPrefix("Add Selected Series To Image Desktop: No series has been selected."))
                << ::testing::PrintToString(texts);
        }

        // The second image of the first series, selected by a click in the view.
        if (m.mode == qm::pages::ViewCollection) {
            COCTRLPImageCollection& collection = page.GetCollection();
            const COCTRLPImageCollectionEntry* entry = nullptr;
            // The collection's entries are found by their key, the index in Images(): second was
            // added as number 1, after first.
            for (int i = 0; i < collection.GetCount(); ++i)
                if (collection.GetEntry(i)->key1 == 1)
                    entry = collection.GetEntry(i);
            ASSERT_NE(entry, nullptr);
            Click(collection, entry->cellRect.CenterPoint());
        } else if (m.mode == qm::pages::ViewThumbnails) {
            CWnd* cell = ThumbnailCell(page.GetThumbnails(), EntryOf(page, second));
            ASSERT_NE(cell, nullptr);
            CRect rect;
            cell->GetClientRect(&rect);
            Click(*cell, rect.CenterPoint());
        } else {
            // The layout that holds the image is shown first, by a click on
            // its entry in the layout strip.
            const COLPLayoutTile* tile = TileOf(page, second);
            ASSERT_NE(tile, nullptr);
            // Clicks through the strip until the image's tile is drawn; if its layout already
            // shows, the condition fails at once and nothing is clicked. The tile is fetched anew
            // after each click, so that no pointer from before the layout change is used.
            for (int i = 0; i < page.GetLayoutStrip().GetEntryCount() && TileRect(page, tile).IsRectEmpty(); ++i) {
                CWnd* entry = ThumbnailCell(page.GetLayoutStrip(), i);
                ASSERT_NE(entry, nullptr);
                CRect place;
                entry->GetClientRect(&place);
                Click(*entry, place.CenterPoint());
                Settle();
                tile = TileOf(page, second);
                ASSERT_NE(tile, nullptr);
            }
            const CRect rect = TileRect(page, tile);
            ASSERT_FALSE(rect.IsRectEmpty()) << "the image's layout is the one shown";
            Click(*page.GetLayoutView(), rect.CenterPoint());
        }
        Settle();
        // The counts below rest on this: one selected image adds 1, and its series 3.9.1 adds 2.
        ASSERT_EQ(page.GetSelectedCount(), 1);
        ASSERT_NO_FATAL_FAILURE(click(qm::pages::kCommandAddSelectedToDesktop));
        EXPECT_EQ(desktopCount(), 1);
        ASSERT_NO_FATAL_FAILURE(click(qm::pages::kCommandAddSeriesToDesktop));
        EXPECT_EQ(desktopCount(), 2) << "the two images of the selected image's series";
        // click clears the texts each time, so this speaks for the series command alone.
        EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
        if (m.mode == qm::pages::ViewMixedModality) {
            // The layout's key is the study UID, yet the command added 2 images and not the
            // study's 3: the series came from the selected image and not from the layout.
            EXPECT_EQ(std::string(page.GetSelectedLayoutKey()), "3.9") << "a study layout is shown";
        }
    }
    // The desktop is reached through static functions and does not belong to the fixture, so the
    // test closes it itself.
    CImageDesktopLauncher::Close();
    map.RemoveAll();
}

// "Add all images" asks first from eleven open images on: No adds nothing,
// Yes adds every one; ten are added without a question.
TEST_F(ViewNotifications, AddAllImagesAsksFromElevenImagesOn)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_displayImageDesktop = 1; });
    const std::string question = "Add All Images To Image Desktop: Are you sure that you want to add all of the "
                                 "current images to the image Desktop?  It could take some time to add all of the "
                                 "images.";
    // The image counts must not fall from row to row, because the loop only ever adds: 10 at
    // first, then one more, none for the second row of 11, and one more for 12.
    const struct {
        int images;
        int answer;  // 0: none asked for
        bool asked;
        int added;
    } cases[] = {{10, 0, false, 10}, {11, IDNO, true, 0}, {11, IDYES, true, 11}, {12, IDYES, true, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.images << " images");
        while (Images().GetCount() < c.images)
            Images().Add(MakeToothImage("IO", "3.7.1", 0x1, "3.7"));
        CPageViewImages& page = ShowMode(qm::pages::ViewThumbnails);
        CImageDesktopLauncher::Close();
        texts.clear();
        answers.clear();
        // Without a queued answer an unexpected question would get its default button, and the
        // size check on texts below would still report it.
        if (c.answer)
            answers.push_back(c.answer);
        COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageDesktop));
        COCTRLPGraphicButtonListCtrl* adds = root.GetSubList(qm::pages::kCommandImageDesktop);
        ASSERT_NE(adds, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*adds, qm::pages::kCommandAddAllToDesktop));
        Settle();
        EXPECT_EQ(SawText(question), c.asked) << ::testing::PrintToString(texts);
        // Exactly one box when asked, so a second question or a closing message would fail too.
        EXPECT_EQ(texts.size(), c.asked ? 1u : 0u) << ::testing::PrintToString(texts);
        CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
        EXPECT_EQ(desktop ? desktop->GetEntryCount() : 0, c.added);
    }
    CImageDesktopLauncher::Close();
}

TEST_F(ViewNotifications, ASeriesDroppedOnADropTargetIsRefusedAndNothingChanges)
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDeletionPolicy = 2; });
    // Two series make two layouts; with a single one the layout strip stays hidden and there would
    // be no cell to drag.
    Images().Add(MakeToothImage("IO", "3.1.1", 0x1));
    Images().Add(MakeToothImage("IO", "3.1.2", 0x2));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_TRUE(page.GetLayoutStrip().IsWindowVisible());
    const struct {
        CWnd* target;
        const char* text;
    } cases[] = {
        {&page.GetGhostTarget(), "You cannot ghost an entire series directly.  If you want to ghost all of the images "
                                 "in this series, you need to ghost each image individually"},
        {&page.GetRetakeTarget(), "You cannot mark all images in a series as retakes directly.  If you want to mark "
                                  "all of the images in this series as retakes, you need to do so for each image "
                                  "individually"},
        {&page.GetDeleteTarget(), "You cannot delete an entire series directly.  If you want to delete all of the "
                                  "images in this series, you need to delete each image individually"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        texts.clear();
        // Looked up in each pass, since a drop may have changed which window shows entry 0.
        CWnd* cell = ThumbnailCell(page.GetLayoutStrip(), 0);
        ASSERT_NE(cell, nullptr);
        ASSERT_NO_FATAL_FAILURE(DragCellOnto(*cell, *row.target));
        EXPECT_TRUE(SawText(std::string(AfxGetAppName()) + ": " + row.text)) << (texts.empty() ? "" : texts[0]);
        // The refusal is the only box: no confirmation comes before or after it.
        EXPECT_EQ(texts.size(), 1u);
        // The order of the checks matters: the images must both still be there before their ghost
        // and retake marks are read.
        ASSERT_EQ(Images().GetCount(), 2);
        for (INT_PTR i = 0; i < Images().GetCount(); ++i)
            EXPECT_FALSE(IsImageGhosted(*Images()[i]) || IsImageRetaken(*Images()[i]));
    }
}

TEST_F(ViewNotifications, AnImageMovedIntoATileOfOtherTeethTakesThemOnlyWhenIntraoralAndConfirmed)
{
    const struct {
        const char* modality;
        uint64_t movedTeeth;
        int answer;
        bool asked;
        // 0 stands for "unchanged": the value is then compared with the one read before the drag.
        uint64_t teethAfter;
    } cases[] = {
        {"IO", 0x1, IDYES, true, 0x2},
        {"IO", 0x1, IDNO, true, 0x1},
        // Not intraoral: its teeth stay whatever the dataset holds.
        {"PX", 0x1, IDYES, false, 0},
        // Already the tile's teeth: nothing to ask.
        {"IO", 0x2, IDYES, false, 0x2},
    };
    // Gives each row a series UID of its own, 3.2.1 to 3.2.4, so no layout key returns from the
    // row before.
    int series = 0;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.modality) + " " + std::to_string(row.movedTeeth) + " " +
                     std::to_string(row.answer));
        Images().DeleteAll();
        const std::string key = "3.2." + std::to_string(++series);
        CKoDicomImageWrapper* moved = MakeToothImage(row.modality, key.c_str(), row.movedTeeth);
        // The resting image's teeth, 0x2, are those of the tile that the other image is dragged
        // into. In the first row 0x1 meets 0x2 and Yes turns it into 0x2; in the last row both are
        // 0x2 already.
        CKoDicomImageWrapper* resting = MakeToothImage(row.modality, key.c_str(), 0x2);
        Images().Add(moved);
        Images().Add(resting);
        CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
        COLPLayoutView& view = *page.GetLayoutView();
        // The drag's points come from the drawn tiles' rectangles, so the layout is computed
        // first.
        view.RecalcLayout();
        Settle();
        const COLPLayoutTile* from = TileOf(page, moved);
        const COLPLayoutTile* to = TileOf(page, resting);
        ASSERT_TRUE(from && to && from != to);
        // Read back from the dataset and not taken from the row, because a PX image need not hold
        // the teeth that were passed in.
        const uint64_t before = GetTeethSelectionFromDataset(*moved).adultTeeth;
        texts.clear();
        // Replaces the whole queue, so an answer left over from a row without a question does not
        // reach the next one.
        answers = {row.answer};
        Drag(view, TileRect(page, from).CenterPoint(), TileRect(page, to).CenterPoint());
        Settle();
        // Holds in every row, also after No: the answer decides about the teeth, not about the
        // move.
        ASSERT_EQ(page.GetImageOfTile(to), moved) << "the image lies in the other tile";
        // A prefix, because the text goes on with the image's teeth.
        EXPECT_EQ(SawPrefix("Change The Teeth Associated With The Image?: Did you want to change the teeth currently "
                            "associated with the image ("),
                  row.asked);
        EXPECT_EQ(GetTeethSelectionFromDataset(*moved).adultTeeth, row.teethAfter ? row.teethAfter : before);
    }
}

TEST_F(ViewNotifications, ADoubleClickOpensOnlyThatImageAndARightClickShowsItFullScreen)
{
    for (uint64_t teeth : {0x1, 0x2, 0x4})
        Images().Add(MakeToothImage("IO", "3.3.1", teeth));
    CPageViewImages& page = ShowMode(qm::pages::ViewThumbnails);
    // Selected beforehand so that the double click has something to clear; without this the last
    // checks would pass even if it left other images selected.
    Images()[0]->SetSelected(true, TRUE);
    Images()[1]->SetSelected(true, TRUE);
    CWnd* third = ThumbnailCell(page.GetThumbnails(), EntryOf(page, Images()[2]));
    ASSERT_NE(third, nullptr);
    CRect rect;
    third->GetClientRect(&rect);
    // Right button: full screen, the page stays.
    Click(*third, rect.CenterPoint(), Qt::NoModifier, Qt::RightButton);
    Settle();
    COIPImageViewerControlFullScreenWnd* fullScreen = nullptr;
    // The full-screen window is not a child of the page, so it is sought among the application's
    // top-level widgets. Each widget's window handle leads to its CWnd, and the cast drops windows
    // of other classes.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const auto handle = reinterpret_cast<HWND>(widget->property("qmWindowHandle").value<quintptr>());
        if (auto* frame = dynamic_cast<COIPImageViewerControlFullScreenWnd*>(CWnd::FromHandle(handle));
            frame && widget->isVisible())
            fullScreen = frame;
    }
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_NE(fullScreen->GetViewer()->GetSourceImage(), nullptr);
    // 60 is the width MakeToothImage gives its pictures, so the viewer shows the image itself.
    EXPECT_EQ(fullScreen->GetViewer()->GetSourceImage()->GetWidth(), 60u);
    EXPECT_EQ(dialog->GetCurrentPageId(), CPageViewImages::IDD);
    // Closed before the double click, so that the thumbnail is no longer covered.
    fullScreen->DestroyWindow();
    Settle();
    DoubleClick(*third, rect.CenterPoint());
    Settle();
    EXPECT_EQ(dialog->GetCurrentPageId(), static_cast<UINT>(kPageViewImage));
    EXPECT_FALSE(Images()[0]->selected);
    EXPECT_FALSE(Images()[1]->selected);
    EXPECT_TRUE(Images()[2]->selected);
}

TEST_F(ViewNotifications, PageDownMovesToTheNextLayoutOnlyWhileTheStripShows)
{
    Images().Add(MakeToothImage("IO", "3.4.1", 0x1));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_FALSE(page.GetLayoutStrip().IsWindowVisible());
    // Copied, to be compared after the key press.
    const std::string only(page.GetSelectedLayoutKey());
    PressKey(*page.GetLayoutView(), VK_NEXT);
    Settle();
    EXPECT_EQ(std::string(page.GetSelectedLayoutKey()), only);

    // The second series gives a second layout, and showing the page again builds the strip with
    // both.
    Images().Add(MakeToothImage("IO", "3.4.2", 0x2));
    CPageViewImages& again = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_TRUE(again.GetLayoutStrip().IsWindowVisible());
    const std::string first(again.GetSelectedLayoutKey());
    PressKey(*again.GetLayoutView(), VK_NEXT);
    Settle();
    const std::string second(again.GetSelectedLayoutKey());
    EXPECT_NE(second, first);
    // Compares addresses: the view must draw the organizer's own layout for the selected key, so
    // that the key and the picture cannot drift apart.
    EXPECT_EQ(again.GetLayoutView()->GetLayout(), &again.GetOrganizer()->FindEntry(second.c_str())->Layout);
    PressKey(*again.GetLayoutView(), VK_PRIOR);
    Settle();
    EXPECT_EQ(std::string(again.GetSelectedLayoutKey()), first);
}

TEST_F(ViewNotifications, ASecondLayoutSelectionWhileTheFirstDownloadsRunsAfterIt)
{
    QM_REQUIRE_PEER(HavePageFilePeers(), "dcmtk and python3-pydicom");
    std::vector<CKoDicomImageWrapper*> stamps;
    ASSERT_NO_FATAL_FAILURE(AddStamps(files.path(), stamps));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    COLPLayoutView& view = *page.GetLayoutView();
    view.RecalcLayout();
    Settle();
    const COLPLayoutTile* first = TileOf(page, stamps[0]);
    const COLPLayoutTile* second = TileOf(page, stamps[1]);
    ASSERT_TRUE(first && second && first != second);
    // Runs inside the first image's fetch and clicks the second tile there, as an operator would
    // during a download. The captured locals are still alive, because the test waits for both
    // fetches before it ends.
    retrieval.whileDownloading = [&] {
        Click(view, TileRect(page, second).CenterPoint());
        Settle();
    };
    Click(view, TileRect(page, first).CenterPoint());
    // The second selection may be handled only after the first click has returned, so both fetches
    // are awaited, for at most ten seconds.
    ASSERT_TRUE(RunUntil([&] { return retrieval.fetched.size() >= 2; }, 10000));
    Settle();
    // Two fetches with a peak depth of 1 mean one after the other; a nested one would have left 2.
    EXPECT_EQ(retrieval.maxDepth, 1) << "the second selection ran inside the first";
    EXPECT_TRUE(stamps[0]->selected);
    EXPECT_TRUE(stamps[1]->selected);
    // The same wrappers are no longer stamps: the full images were put into them, so the pointers
    // from AddStamps still serve here.
    EXPECT_FALSE(IsImageStamp(*stamps[0]));
    EXPECT_FALSE(IsImageStamp(*stamps[1]));
}

TEST_F(ViewNotifications, ADropWhileAFullImageDownloadsIsIgnored)
{
    QM_REQUIRE_PEER(HavePageFilePeers(), "dcmtk and python3-pydicom");
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDeletionPolicy = 2; });
    std::vector<CKoDicomImageWrapper*> stamps;
    ASSERT_NO_FATAL_FAILURE(AddStamps(files.path(), stamps));
    CPageViewImages& page = ShowMode(qm::pages::ViewThumbnails);
    // The UID is copied before the drag, so the check afterwards need not touch stamps[1], which
    // would be gone if the drop had deleted it.
    const std::string kept = GetDicomString(*stamps[1], 0x00080018).GetString();
    retrieval.whileDownloading = [&] {
        // The operator drags another image onto the delete target meanwhile.
        CWnd* other = ThumbnailCell(page.GetThumbnails(), EntryOf(page, stamps[1]));
        // A failure here leaves only the action; the fetch around it goes on and the test is still
        // marked as failed.
        ASSERT_NE(other, nullptr);
        DragCellOnto(*other, page.GetDeleteTarget());
    };
    CWnd* cell = ThumbnailCell(page.GetThumbnails(), EntryOf(page, stamps[0]));
    ASSERT_NE(cell, nullptr);
    // Ghosting a stamp needs its full image, so this drop starts the fetch in which the action
    // drags the other image onto the delete target.
    DragCellOnto(*cell, page.GetGhostTarget());
    EXPECT_EQ(retrieval.maxDepth, 1);
    // Unlike a layout selection, the second drop is not made up for later: the image is still
    // there and no delete question was asked.
    EXPECT_NE(Images().FindBySopInstanceUid(kept.c_str()), nullptr);
    EXPECT_FALSE(SawPrefix("Delete Image"));
    // The first fetched UID is that of the image dropped on the ghost target. It is looked up in
    // the list and not through stamps[0], so the check holds whichever wrapper now carries the
    // image; the empty() test keeps a run without a fetch from indexing an empty vector.
    const CKoDicomImageWrapper* ghosted =
        Images().FindBySopInstanceUid(retrieval.fetched.empty() ? "" : retrieval.fetched[0].c_str());
    ASSERT_NE(ghosted, nullptr);
    EXPECT_TRUE(IsImageGhosted(*ghosted));
}

}  // namespace
}  // namespace qm::test
