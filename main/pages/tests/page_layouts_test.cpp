// The page's series and study layouts with an organizer and a layout view
// made from the study layout library: the cells of a series, the study
// layouts of the mixed-modality map, the cases that fall back to series
// layouts, the strip, and choosing the view mode through the command list.
#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <iterator>
#include <map>

#include "dicom_adapters/dicom_values.h"
#include "imaging/image.h"
#include "imaging_ui/thumbnail_button.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/mixed_modality_map.h"
#include "study_layout_file.h"
#include "print_layout/print_image_layout.h"
#include "layouts/layout_drawer.h"
#include "test_datasets.h"
#include "pages/image_standing.h"
#include "testsupport/peer.h"
#include "utility/last_error.h"

namespace page_layouts_test {
namespace {

using qm::test::Click;
using qm::test::Settle;

// Counts the pictures made in the whole test run, across tests. It shifts the pixel pattern in
// MakeImage by 40 per picture, so neighbouring pictures never look alike; as 32 * 40 is a multiple
// of 256, the pattern repeats after 32 pictures.
int gImageCounter = 0;

// The counts of the builder's image cells (the mirror placeholders left out).
std::vector<uint32_t> ImageCellCounts(const COLPLayoutBuilder& builder)
{
    // The counts come out grouped by list kind, then by position within the kind. Callers compare
    // whole vectors, so this order is part of the result.
    std::vector<uint32_t> counts;
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < builder.GetList(kind).GetCount(); ++i)
            if (builder.GetList(kind).GetAt(i)->ID != OLP_PLACEHOLDER_CELL_ID)
                counts.push_back(builder.GetList(kind).GetAt(i)->Count);
    return counts;
}

// An image wrapper around a new 8-bit picture.
CKoDicomImageWrapper* MakeImage(const char* modality, const char* study, const char* series, uint64_t teeth,
                                const char* seriesDate = "20240102", const char* imageType = "ORIGINAL\\PRIMARY")
{
    // At 24 bits a pixel takes three bytes, which is why the fill loop below runs over 60 * 3
    // bytes in each of the 40 rows.
    auto* picture = new COIPImage;
    picture->Create(60, 40, 24);
    ++gImageCounter;
    // For the first picture of the run the byte at x = 0, y = 0 is 40 and the one at x = 10, y = 2
    // is 30 + 10 + 40 = 80. Sums above 255 wrap around.
    for (DWORD y = 0; y < 40; ++y)
        for (DWORD x = 0; x < 60 * 3; ++x)
            picture->GetBufferRow(y)[x] = static_cast<BYTE>((x * 3 + y * 5 + gImageCounter * 40) % 256);
    // Kept apart from the picture counter and never reset, so no two wrappers of a run share a SOP
    // instance UID, even when they have the same study, series and teeth.
    static int uid = 0;
    const std::string sop = "1.2.826.0.1.3680043.2.1143.7." + std::to_string(++uid);
    CKoDicomImageWrapper* wrapper = qm::test::MakeWrapper({{0x00080016, "1.2.840.10008.5.1.4.1.1.77.1.1.1"},
                                                          {0x00080018, sop.c_str()},
                                                          {0x0020000D, study},
                                                          {0x0020000E, series},
                                                          {0x00080060, modality},
                                                          {0x00080008, imageType},
                                                          {0x00080021, seriesDate},
                                                          {0x00080020, seriesDate},
                                                          {0x00100010, "LAYOUT^TEST"},
                                                          {0x00100020, "L1"}});
    // A failure here is recorded with the library's last error text, but the wrapper is still
    // returned and the calling test goes on.
    EXPECT_TRUE(wrapper->SetImage(picture, 0)) << static_cast<const char*>(OSPLastError);
    // A mask of 0 means the image gets no teeth entry at all, rather than an empty one. The XC, PX
    // and CT images of these tests are made that way.
    if (teeth)
        qm::test::SetTeeth(*wrapper, teeth);
    return wrapper;
}

// Adds to the page fixture a study layout file, a freshly filled modality map and an open dialog,
// so that a test only has to add images and call ShowMode. The images may be replaced and the page
// shown again within one test.
class PageLayouts : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        // The factory goes in before the base class installs the pages and before the dialog
        // exists, so nothing is created without an organizer and a view to draw on. The base
        // TearDown replaces it with an empty one.
        qm::test::InstallTestLayouts();
        PageFixture::SetUp();
        // The map is reached through a global accessor and not owned by the fixture. Emptying it
        // first keeps entries of an earlier test from mixing with the defaults.
        map.RemoveAll();
        map.AddDefaults();
        // Has to follow the base SetUp, which creates the Bin folder and points the data root at
        // this test's own directory.
        qm::test::WriteStudyLayout((root.path() / "Bin" / "Study IO and XC.PIL").string());
        // An ASSERT inside MakeDialog only leaves MakeDialog. The wrapper passes the failure on,
        // and googletest then skips the test body, which would otherwise use a missing dialog.
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    void TearDown() override
    {
        map.RemoveAll();
        PageFixture::TearDown();
    }
    // Writes the view mode to the configuration first and then shows the page, because the page is
    // activated again on each call, even when it is already the current one. The automatic capture
    // is left running. The reference returned is the sheet's active page.
    CPageViewImages& ShowMode(int mode)
    {
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = mode; });
        return Show(TRUE);
    }
    // Lists the organizer's keys in display order. A study layout is keyed by its study UID and a
    // series layout by its series UID, so the key alone tells which kind an image ended up in.
    std::vector<std::string> Keys(CPageViewImages& page)
    {
        std::vector<std::string> keys;
        for (int i = 0; i < page.GetOrganizer()->GetEntryCount(); ++i)
            keys.emplace_back(page.GetOrganizer()->GetEntryAt(i)->Key);
        return keys;
    }

    CDisplayStudyMixedModalities& map = GetDisplayStudyMixedModalities();
};

// Grouping depends on the teeth mask: five images with the same two bits (0x300000 is bits 20 and
// 21) give one cell with a count of 5, while five different masks give five cells with a count of
// 1.
TEST_F(PageLayouts, FiveBitewingsOfTheSameTeethShareOneCell)
{
    for (int i = 0; i < 5; ++i)
        Images().Add(MakeImage("IO", "1.1", "1.1.1", 0x0000000000300000ull));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_EQ(page.GetOrganizer()->GetEntryCount(), 1);
    const COLPLayoutOrganizerEntry* entry = page.GetOrganizer()->GetEntryAt(0);
    // The braces make a vector with the single element 5. The parentheses in the second half of
    // the test make five elements of 1, so the two forms must not be swapped.
    EXPECT_EQ(ImageCellCounts(entry->Builder), std::vector<uint32_t>{5});
    EXPECT_EQ(entry->Builder.GetMaxImageCount(), 5u);
    EXPECT_EQ(entry->Tracker.GetTotalImageCount(), 5);
    // One layout: no strip, the view takes the whole area.
    EXPECT_FALSE(page.GetLayoutStrip().IsWindowVisible());
    EXPECT_TRUE(page.GetLayoutView()->IsWindowVisible());
    // Compares addresses: the view shows the organizer entry's own layout object, not a copy of
    // it.
    EXPECT_EQ(page.GetLayoutView()->GetLayout(), &entry->Layout);

    // The images are exchanged while the page is current, so Show takes its reactivation path. The
    // page has to rebuild the organizer from the new list, and the old entry pointer is not used
    // after this.
    Images().DeleteAll();
    // The masks are 0x1, 0x4, 0x10, 0x40 and 0x100: one tooth bit each, none shared.
    for (int i = 0; i < 5; ++i)
        Images().Add(MakeImage("IO", "1.1", "1.1.2", 1ull << (i * 2)));
    CPageViewImages& again = Show(TRUE);
    ASSERT_EQ(again.GetOrganizer()->GetEntryCount(), 1);
    EXPECT_EQ(ImageCellCounts(again.GetOrganizer()->GetEntryAt(0)->Builder), std::vector<uint32_t>(5, 1));
}

// IO and XC together match the layout file written in SetUp, so study 2.1 becomes one entry. The
// PX image is alone in study 2.2 and falls back to an entry for its series.
TEST_F(PageLayouts, AStudyOfTheMapsModalitiesGetsItsStudyLayout)
{
    Images().Add(MakeImage("IO", "2.1", "2.1.1", 0x3));
    Images().Add(MakeImage("XC", "2.1", "2.1.2", 0));
    Images().Add(MakeImage("PX", "2.2", "2.2.1", 0, "20230101"));
    CPageViewImages& page = ShowMode(qm::pages::ViewMixedModality);
    EXPECT_EQ(Keys(page), (std::vector<std::string>{"2.1", "2.2.1"}));
    const COLPLayoutOrganizerEntry* study = page.GetOrganizer()->GetEntryAt(0);
    EXPECT_TRUE(study->IsFixed);
    EXPECT_EQ(std::string(study->Description), "Study '2.1'");
    EXPECT_EQ(study->Layout.GetTileCount(), 2);
    EXPECT_EQ(study->Tracker.GetTotalImageCount(), 2);
    // Bit 0 of marks is expected on images of study 2.1 only. The study UID is read from each
    // dataset because the list may have been reordered when the page was shown.
    for (INT_PTR i = 0; i < 2; ++i)
        EXPECT_EQ(Images()[i]->marks & 1, GetDicomString(*Images()[i], 0x0020000D) == "2.1" ? 1u : 0u);
    // Two layouts: the strip shows both and picks the study.
    EXPECT_TRUE(page.GetLayoutStrip().IsWindowVisible());
    EXPECT_EQ(page.GetLayoutStrip().GetEntryCount(), 2);
    EXPECT_EQ(std::string(page.GetSelectedLayoutKey()), "2.1");

    // A click on a tile selects its image.
    COLPLayoutView& view = *page.GetLayoutView();
    // The click below is aimed with the drawer's tile rectangle, so the layout is calculated
    // before that rectangle is looked up.
    view.RecalcLayout();
    const COLPLayoutTile* tile = study->Layout.GetTileAt(0);
    COLPLayoutDrawerTileEntry* drawn = view.GetDrawer().FindEntry(tile);
    ASSERT_NE(drawn, nullptr);
    Click(view, drawn->TileRect.CenterPoint());
    Settle();
    ASSERT_EQ(page.GetSelectedCount(), 1);
    CKoDicomImageWrapper* current = page.GetCurrentImage();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(std::string(GetDicomString(*current, 0x00080060)), "IO");
    EXPECT_TRUE(current->selected);
    EXPECT_TRUE(page.GetInformation().IsWindowVisible());
    // The information box covers neither the check box nor the counters.
    CRect information, check, counters, overlap;
    // All three rectangles are in screen coordinates, which makes them comparable although the
    // windows are different. IntersectRect returns false when the two share no area.
    page.GetInformation().GetWindowRect(&information);
    page.GetShowGhostedBox().GetWindowRect(&check);
    page.GetGhostTarget().GetWindowRect(&counters);
    EXPECT_FALSE(overlap.IntersectRect(&information, &check));
    EXPECT_FALSE(overlap.IntersectRect(&information, &counters));

    // A picture of the dialog is written only when the environment variable names a folder.
    // Without it the step is skipped, but with it a failed rendering fails the test.
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(
            qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/retrieved-images-layouts.png"));
    }

    // Choosing the other layout in the strip shows it.
    COIPThumbnailCtrl& strip = page.GetLayoutStrip();
    // Cells are found by entry index, so the entries have to be assigned to cells first. Index 1
    // is the second layout, 2.2.1; if it had no cell, the index would stay -1 and the ASSERT stops
    // before GetCell is given it.
    strip.AssignEntriesToCells();
    int cell = -1;
    ASSERT_TRUE(strip.FindCell(1, &cell));
    CRect rect;
    strip.GetCell(cell)->GetClientRect(&rect);
    Click(*strip.GetCell(cell), rect.CenterPoint());
    Settle();
    EXPECT_EQ(std::string(page.GetSelectedLayoutKey()), "2.2.1");
    EXPECT_EQ(view.GetLayout(), &page.GetOrganizer()->GetEntryAt(1)->Layout);
}

// Each image gets a series of its own, so the number of series layouts equals the number of
// modalities in the case: three for IO, XC and CT, two for the others.
TEST_F(PageLayouts, StudiesWithoutAUsableDefinitionGetSeriesLayouts)
{
    struct Case {
        const char* name;
        std::vector<const char*> modalities;
        bool removeFile;
        size_t series;
    } cases[] = {
        {"a CT image in the study", {"IO", "XC", "CT"}, false, 3},
        {"no definition for the set", {"IO", "PX"}, false, 2},
        {"the layout file is missing", {"IO", "XC"}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        Images().DeleteAll();
        int n = 0;
        for (const char* modality : c.modalities) {
            const std::string series = "3.1." + std::to_string(++n);
            Images().Add(MakeImage(modality, "3.1", series.c_str(), 0));
        }
        // The file is not written again, so this case has to stay last. The map is refilled after
        // the removal so that it starts from its defaults with the file already gone.
        if (c.removeFile) {
            std::filesystem::remove(root.path() / "Bin" / "Study IO and XC.PIL");
            map.RemoveAll();
            map.AddDefaults();
        }
        CPageViewImages& page = ShowMode(qm::pages::ViewMixedModality);
        EXPECT_EQ(Keys(page).size(), c.series);
        for (const std::string& key : Keys(page))
            EXPECT_NE(key, "3.1");
        // Falling back is silent: no message box may appear. The list is cleared at the top of
        // each round so that a box is blamed on the right case.
        EXPECT_TRUE(boxes.empty());
    }
}

TEST_F(PageLayouts, GhostedImagesStayOutUnlessAskedFor)
{
    Images().Add(MakeImage("IO", "4.1", "4.1.1", 0x3));
    // After C++ escaping the image type reads ORIGINAL\PRIMARY\\GHOSTED. Backslash separates DICOM
    // values, so GHOSTED is the fourth value and the third is empty.
    Images().Add(MakeImage("IO", "4.1", "4.1.1", 0xC, "20240102", "ORIGINAL\\PRIMARY\\\\GHOSTED"));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_EQ(page.GetOrganizer()->GetEntryCount(), 1);
    EXPECT_EQ(page.GetOrganizer()->GetEntryAt(0)->Tracker.GetTotalImageCount(), 1);
    CRect box;
    page.GetShowGhostedBox().GetClientRect(&box);
    // Clicks near the left edge at half height, where the check mark is, instead of in the middle
    // of a control that may be wider than its text.
    Click(page.GetShowGhostedBox(), CPoint(8, box.Height() / 2));
    Settle();
    ASSERT_EQ(page.GetOrganizer()->GetEntryCount(), 1);
    EXPECT_EQ(page.GetOrganizer()->GetEntryAt(0)->Tracker.GetTotalImageCount(), 2);

    // The choice is the configuration's: written, read again as at the next
    // start, and the next visit of the page shows them at once.
    ASSERT_TRUE(theConfiguration.Save());
    // Sets the value in memory back to 0 after saving. Only a Load that really reads the file can
    // bring the 1 back, so the check box further down proves the round trip.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_showGhostedAndRetakes = 0; });
    ASSERT_TRUE(theConfiguration.Load());
    // Leaving for the main page makes the next ShowMode go through ShowPage, a real new visit,
    // instead of merely reactivating the current page.
    ASSERT_TRUE(dialog->ShowPage(kPageMain));
    CPageViewImages& again = ShowMode(qm::pages::ViewAnatomical);
    EXPECT_EQ(again.GetShowGhostedBox().GetCheck(), BST_CHECKED);
    ASSERT_EQ(again.GetOrganizer()->GetEntryCount(), 1);
    EXPECT_EQ(again.GetOrganizer()->GetEntryAt(0)->Tracker.GetTotalImageCount(), 2);
}

// "Draw layout tile borders" as the configuration file holds it: the layout
// view is drawn with or without its tiles' frames, and has the focus.
TEST_F(PageLayouts, TileBordersFollowTheConfigurationFile)
{
    Images().Add(MakeImage("IO", "6.1", "6.1.1", 0x3));
    Images().Add(MakeImage("IO", "6.1", "6.1.1", 0xC));
    // Keeps the PNG bytes by border setting. The third round repeats the first and must match it
    // byte for byte, which shows that drawing is repeatable and that the difference between 0 and
    // 1 comes from the setting.
    std::map<int, std::string> drawn;
    for (int borders : {1, 0, 1}) {
        SCOPED_TRACE(borders);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_drawTileBorders = borders; });
        ASSERT_TRUE(theConfiguration.Save());
        // The opposite value is put in memory before loading, so a Load that did nothing would
        // draw the wrong variant.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_drawTileBorders = !borders; });
        ASSERT_TRUE(theConfiguration.Load());
        ASSERT_TRUE(dialog->ShowPage(kPageMain));
        CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
        ASSERT_TRUE(page.GetLayoutView()->IsWindowVisible());
        QWidget* view = page.GetLayoutView()->GetWidget();
        // Asks the window for its focus widget instead of asking the view whether it has focus,
        // since an offscreen window need not be the active one.
        EXPECT_EQ(view->window()->focusWidget(), view);
        page.GetLayoutView()->UpdateWindow();
        Settle();
        const std::string png = (root.path() / ("tiles-" + std::to_string(borders) + ".png")).string();
        ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(page.GetLayoutView(), png));
        std::ifstream in(png, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (drawn.count(borders)) {
            EXPECT_EQ(drawn[borders], bytes);
        }
        drawn[borders] = bytes;
    }
    EXPECT_NE(drawn[0], drawn[1]);
}

// Walks the nested command lists as a user would: each click opens the pop-up that holds the next
// command. The final command must change both the stored configuration value and the page itself.
TEST_F(PageLayouts, TheCommandListSwitchesTheViewMode)
{
    Images().Add(MakeImage("IO", "5.1", "5.1.1", 0x3));
    Images().Add(MakeImage("PX", "5.1", "5.1.2", 0));
    CPageViewImages& page = ShowMode(qm::pages::ViewThumbnails);
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), 2);
    // This local name hides the fixture's temporary folder of the same name for the rest of the
    // test.
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    // ClickCommand asserts that the command exists. Without the wrapper the test would carry on
    // after a missing command and look into a pop-up that never opened.
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, 32776));
    COCTRLPGraphicButtonListCtrl* operations = root.GetSubList(32776);
    ASSERT_NE(operations, nullptr);
    ASSERT_TRUE(operations->IsWindowVisible()) << "the pop-up opens";
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*operations, 32963));
    COCTRLPGraphicButtonListCtrl* viewAs = operations->GetSubList(32963);
    ASSERT_NE(viewAs, nullptr);
    ASSERT_TRUE(viewAs->IsWindowVisible());
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*viewAs, 32965));
    EXPECT_EQ(theConfiguration.m_retrievedImagesPageValue, qm::pages::ViewAnatomical);
    EXPECT_EQ(page.GetViewMode(), qm::pages::ViewAnatomical);
    EXPECT_FALSE(page.GetThumbnails().IsWindowVisible());
    EXPECT_TRUE(page.GetLayoutView()->IsWindowVisible());
    EXPECT_EQ(page.GetOrganizer()->GetEntryCount(), 2);
}

TEST_F(PageLayouts, ACineLoopOfThirtyFramesGivesOnlyItsMiddleFrame)
{
    QM_REQUIRE_PEER(qm::test::HavePageFilePeers(), "dcmtk and python3-pydicom");
    qm::test::TempFolder files{"qm-page-cine"};
    ASSERT_TRUE(qm::test::MakePageFiles("page", files.path().string()));
    CKoDicomImageWrapper* cine = Images().AddFromFile((files.path() / "frames30.dcm").c_str());
    ASSERT_NE(cine, nullptr);
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    ASSERT_EQ(page.GetOrganizer()->GetEntryCount(), 1);
    const COLPLayoutOrganizerEntry* entry = page.GetOrganizer()->GetEntryAt(0);
    ASSERT_EQ(entry->Tracker.GetTotalImageCount(), 1);
    COLPImageArray placed;
    entry->Tracker.CollectAllImages(placed);
    ASSERT_EQ(placed.GetSize(), 1);
    // The expected picture is made from the same wrapper at 384 by 384, one image per frame. With
    // 30 frames the middle one is index 30 / 2 = 15; the comparison with index 14 shows that
    // neighbouring frames differ, so the match is not a coincidence.
    CArray<COIPImage*> resized;
    cine->CollectResizedImages(&resized, 384, 384);
    ASSERT_EQ(resized.GetSize(), 30);
    EXPECT_TRUE(qm::test::SamePixels(placed[0], resized[15]));
    EXPECT_FALSE(qm::test::SamePixels(placed[0], resized[14]));
    // The resized images belong to the caller and are deleted here. The placed ones are only
    // borrowed from the tracker and are left alone.
    for (COIPImage* image : resized)
        delete image;
}

TEST_F(PageLayouts, AFloatingProgressionShotSelectsTheImagesOfItsTeeth)
{
    Images().Add(MakeImage("IO", "6.1", "6.1.1", 0x3));
    Images().Add(MakeImage("IO", "6.1", "6.1.1", 0xC));
    Images().Add(MakeImage("IO", "6.1", "6.1.1", 0x3));
    Images().Add(MakeImage("PX", "6.1", "6.1.2", 0));
    CPageViewImages& page = ShowMode(qm::pages::ViewThumbnails);
    struct Case {
        WPARAM adult;
        LPARAM deciduous;
        std::vector<bool> selected;
    } cases[] = {
        {0x3, 0, {true, false, true, false}},
        {0xC, 0, {false, true, false, false}},
        {0x30, 0, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        // SendMessage returns only after the page has handled the message, so the selection can be
        // checked at once without running events.
        page.SendMessage(CPageViewImages::kSelectByTeethMessage, c.adult, c.deciduous);
        // The list is sorted on showing; compare by teeth instead of position.
        int expected = 0;
        // Each true adds 1, so {true, false, true, false} expects two selected images. Only the
        // sum is used, as positions may change.
        for (bool s : c.selected)
            expected += s;
        EXPECT_EQ(page.GetThumbnails().GetSelectedCount(), expected) << c.adult;
        for (INT_PTR i = 0; i < Images().GetCount(); ++i) {
            tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*Images()[i]);
            // The whole mask has to be equal. An image without teeth is never expected to be
            // selected, which keeps the PX image out of every case.
            EXPECT_EQ(Images()[i]->selected, teeth.adultTeeth != 0 && teeth.adultTeeth == c.adult) << i;
        }
    }
    // Both masks 0 change nothing: the selection made before stays.
    page.SendMessage(CPageViewImages::kSelectByTeethMessage, 0x3, 0);
    page.SendMessage(CPageViewImages::kSelectByTeethMessage, 0, 0);
    EXPECT_EQ(page.GetThumbnails().GetSelectedCount(), 2);
}

TEST_F(PageLayouts, SeriesLayoutsComeNewestFirstAndEqualDatesKeepTheirOrder)
{
    Images().Add(MakeImage("IO", "7.1", "7.1.1", 0x3, "20240101"));
    Images().Add(MakeImage("IO", "7.1", "7.1.2", 0xC, "20240101"));
    Images().Add(MakeImage("IO", "7.1", "7.1.3", 0x30, "20240105"));
    CPageViewImages& page = ShowMode(qm::pages::ViewAnatomical);
    // The order is read after the page was shown, because showing may sort the open list. The two
    // series of equal date are then expected in whatever order that list has now, not in the order
    // they were added.
    std::vector<std::string> order;
    for (INT_PTR i = 0; i < Images().GetCount(); ++i) {
        const std::string series(GetDicomString(*Images()[i], 0x0020000E));
        if (series != "7.1.3")
            order.push_back(series);
    }
    // The newer series first, then the other two in the open list's order.
    std::vector<std::string> expected{"7.1.3"};
    expected.insert(expected.end(), order.begin(), order.end());
    EXPECT_EQ(Keys(page), expected);
    // Each caption names the series date and the modality.
    EXPECT_EQ(std::string(page.GetOrganizer()->GetEntryAt(0)->Description),
              "Date: 2024/01/05  00:00:00\nModality: IO");
}

}  // namespace
}  // namespace page_layouts_test
