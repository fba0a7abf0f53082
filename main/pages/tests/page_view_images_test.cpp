// The retrieved-images page over real files, driven by clicks: the views,
// the selection with its counters, information box and commands, the leave
// button, and the command lists.
#include <gtest/gtest.h>

#include <fstream>

#include "imaging/thumbnail_button.h"
#include "page_fixture.h"
#include "page_test_files.h"
#include "pages/retrieved_images_commands.h"
#include "platform/ui/list_ctrl.h"
#include "testsupport/peer.h"
#include "test_datasets.h"
#include "pages/image_standing.h"
#include "dicom_adapters/dicom_values.h"

namespace {

using qm::test::Click;
using qm::test::Settle;

class RetrievedImagesPage : public qm::test::PageFixture {
protected:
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
        ASSERT_GE(names.size(), 20u);
    }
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
            int32_t key1 = -1, key2 = 0;
            strip.GetEntryKeys(i, -1, 0, &key1, &key2);
            if (key1 >= 0 && key1 < Images().GetCount() && Images()[key1] == wrapper)
                return i;
        }
        return -1;
    }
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

    qm::test::TempFolder files{"qm-page-files"};
    std::vector<std::string> names;
};

TEST_F(RetrievedImagesPage, RealFilesShowAndClicksSelect)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    ASSERT_NO_FATAL_FAILURE(OpenPageFiles());
    if (HasFailure() || IsSkipped())
        return;
    CPageViewImages& page = Show(TRUE);
    const INT_PTR total = Images().GetCount();
    int ghosted = 0, hidden = 0;
    for (INT_PTR i = 0; i < total; ++i) {
        ghosted += IsGhostedImage(*Images()[i]) ? 1 : 0;
        hidden += IsNormalImage(*Images()[i]) ? 0 : 1;
    }
    EXPECT_GE(ghosted, 1);
    // The dataset without pixel data cannot be shown.
    EXPECT_TRUE(Saw("Unable To Process DICOM Images"));
    EXPECT_FALSE(Saw("No Images Were Detected"));
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), total - hidden - 1);
    EXPECT_EQ(CounterText(page.GetGhostTarget()), std::to_string(ghosted));
    EXPECT_EQ(CounterText(page.GetRetakeTarget()), "1");
    EXPECT_EQ(EntryOf(page, WrapperNamed("ghosted.dcm")), -1);
    EXPECT_FALSE(page.GetInformation().IsWindowVisible());

    // Ticking "Display ghosted and retakes" lets them in.
    CRect box;
    page.GetShowGhostedBox().GetClientRect(&box);
    Click(page.GetShowGhostedBox(), CPoint(8, box.Height() / 2));
    Settle();
    ASSERT_TRUE(qm::pages::GetRetrievedImagesSettings().showGhostedAndRetakes);
    EXPECT_EQ(page.GetThumbnails().GetEntryCount(), total - 1);
    const int ghostEntry = EntryOf(page, WrapperNamed("ghosted.dcm"));
    ASSERT_GE(ghostEntry, 0);
    EXPECT_NE(std::string(page.GetThumbnails().GetEntryCaption(ghostEntry)).find("Ghosted"), std::string::npos);

    // A click selects one image: it is current and the information box shows it.
    CKoDicomImageWrapper* pano = WrapperNamed("MR_small.dcm");
    const int first = EntryOf(page, pano);
    ASSERT_GE(first, 0);
    ClickEntry(page, first);
    EXPECT_TRUE(pano->selected);
    EXPECT_EQ(page.GetSelectedCount(), 1);
    EXPECT_EQ(page.GetCurrentImage(), pano);
    EXPECT_TRUE(page.GetInformation().IsWindowVisible());
    auto* imageList = dynamic_cast<CListCtrl*>(page.GetInformation().GetEntryWindow(1));
    ASSERT_NE(imageList, nullptr);
    ASSERT_GT(imageList->GetItemCount(), 0);
    EXPECT_EQ(imageList->GetItemText(0, 1), GetDicomString(*pano, 0x00080018));

    // Shift extends: several selected images give no current image.
    const int last = std::min(first + 3, page.GetThumbnails().GetEntryCount() - 1);
    ClickEntry(page, last, Qt::ShiftModifier);
    EXPECT_EQ(page.GetSelectedCount(), last - first + 1);
    EXPECT_EQ(page.GetCurrentImage(), nullptr);
    EXPECT_FALSE(page.GetInformation().IsWindowVisible());
    CArray<CKoDicomImageWrapper*> selected;
    EXPECT_EQ(page.CollectSelectedImages(selected, FALSE), last - first + 1);

    // The documents show their picture and the document's file name.
    for (const auto& [name, fileName] : {std::pair<const char*, const char*>{"pdf2dcm.dcm", "PDFDocument.PDF"},
                                         {"stl2dcm.dcm", "Model.STL"}}) {
        const int entry = EntryOf(page, WrapperNamed(name));
        ASSERT_GE(entry, 0) << name;
        const std::string caption(page.GetThumbnails().GetEntryCaption(entry));
        EXPECT_TRUE(caption.ends_with(std::string("\n") + fileName)) << caption;
        EXPECT_EQ(WrapperNamed(name)->GetFrameCount(), 0) << "a document is not decoded";
    }
    // The multi-frame object is one entry over all its frames.
    CKoDicomImageWrapper* cine = WrapperNamed("frames30.dcm");
    EXPECT_EQ(cine->GetFrameCount(), 30);
    EXPECT_GE(EntryOf(page, cine), 0);

    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(dialog.get(), std::string(docs) + "/retrieved-images-page.png"));
    }
}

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

TEST_F(RetrievedImagesPage, LeaveButtonFollowsSourceModificationAndHomeOrBack)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    Images().Add(qm::test::MakeWrapper({{0x00080060, "IO"}, {0x00080008, "ORIGINAL\\PRIMARY"}}));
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
        qm::pages::GetRetrievedImagesSettings().homeOrBack = c.home;
        CPageViewImages& page = Show(c.retrieved);
        page.UpdateLeaveButton();
        CString caption;
        page.GetLeaveButton().GetWindowText(caption);
        EXPECT_EQ(std::string(caption), c.caption);
        EXPECT_EQ(std::string(page.GetLeaveButton().GetHelpText()), c.toolTip);
        EXPECT_EQ(page.GetLeaveBitmap(), c.bitmap);
    }
    // The home/back toggle flips the choice and the caption.
    Images()[0]->modified = false;
    qm::pages::GetRetrievedImagesSettings().homeOrBack = FALSE;
    CPageViewImages& page = Show(TRUE);
    page.UpdateLeaveButton();
    CWnd* toggle = page.GetDlgItem(CPageViewImages::IDC_HOME_BACK);
    ASSERT_NE(toggle, nullptr);
    Click(*toggle, CPoint(5, 5));
    Settle();
    EXPECT_TRUE(qm::pages::GetRetrievedImagesSettings().homeOrBack);
    CString caption;
    page.GetLeaveButton().GetWindowText(caption);
    EXPECT_EQ(std::string(caption), "Go Home");
    // Leaving a retrieved session goes home and clears the views.
    CRect leave;
    page.GetLeaveButton().GetClientRect(&leave);
    Click(page.GetLeaveButton(), leave.CenterPoint());
    Settle();
    EXPECT_TRUE(dialog->IsStartPageCurrent());
}

TEST(RetrievedImagesCommands, TreeFollowsTheSettingsAndTheOrganizer)
{
    struct Case {
        BOOL allowViewChange;
        BOOL layouts;
        std::vector<UINT> viewAs;
    } cases[] = {
        {TRUE, TRUE, {32963, 32964, 32965, 32992}},
        {TRUE, FALSE, {32963, 32964}},
        {FALSE, TRUE, {}},
    };
    for (const Case& c : cases) {
        qm::pages::RetrievedImagesCommandContext context;
        context.allowViewChange = c.allowViewChange;
        context.layoutsAvailable = c.layouts;
        auto root = qm::pages::BuildRetrievedImagesCommands(context);
        // The compare and image desktop groups come first, always.
        ASSERT_GE(root.size(), 2u);
        EXPECT_EQ(root[0].id, 32814u);
        EXPECT_EQ(root[1].id, 1127u);
        root.erase(root.begin(), root.begin() + 2);
        if (c.viewAs.empty()) {
            EXPECT_TRUE(root.empty()) << "no entry without an action";
            continue;
        }
        ASSERT_EQ(root.size(), 2u);
        EXPECT_TRUE(root[0].IsSeparator());
        EXPECT_EQ(root[1].id, 32776u);
        EXPECT_EQ(std::string(root[1].caption), "Image Operations");
        ASSERT_EQ(root[1].subList.size(), 1u);
        const auto& viewAs = root[1].subList[0];
        EXPECT_EQ(std::string(viewAs.caption), "View Images As ...");
        std::vector<UINT> ids;
        for (const auto& entry : viewAs.subList)
            ids.push_back(entry.id);
        EXPECT_EQ(ids, c.viewAs);
        EXPECT_EQ(std::string(viewAs.subList[1].caption), "View Images As A List Of Thumbnails");
        EXPECT_EQ(std::string(viewAs.subList[1].toolTip),
                  "Organizes the display of the images into a list of thumbnail images.");
    }
}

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
        context.quarterInch = 25;
        const auto root = qm::pages::BuildRetrievedImagesCommands(context);
        ASSERT_GE(root.size(), 2u);
        EXPECT_EQ(std::string(root[0].caption), "Compare Images");
        ASSERT_EQ(root[0].subList.size(), 1u);
        EXPECT_EQ(root[0].subList[0].id, 32814u);
        EXPECT_EQ(std::string(root[0].subList[0].caption), "Compare Selected Images");
        EXPECT_EQ(root[1].id, c.second);
        std::vector<UINT> ids;
        for (const auto& entry : root[1].subList) {
            ids.push_back(entry.id);
            const bool added = entry.id >= 336 && entry.id <= 338;
            EXPECT_EQ(entry.indent, added ? 25 : 0) << entry.id;
        }
        EXPECT_EQ(ids, c.desktop);
    }
}

}  // namespace
