// The retrieved-images page's commands of the viewing windows, driven by
// clicks: "Compare Selected Images" enabled only with two to four images
// selected and, clicked, the compare of them from the last to the first;
// "Display Image Bar" over the page's images, closed when the page is left
// and when the query page becomes active.
#include <gtest/gtest.h>

#include <vector>

#include "imaging_ui/thumbnail_button.h"
#include "pages/compare_dlg.h"
#include "pages/image_bar_dlg.h"
#include "pages/image_bar_manager.h"
#include "pages/page_view_query.h"
#include "pages/retrieved_images_commands.h"
#include "page_fixture.h"
#include "test_datasets.h"
#include "viewing_test_support.h"

namespace {

using qm::test::Settle;

class ViewingCommands : public qm::test::PageFixture {
protected:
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
        qm::test::Click(*button, rect.CenterPoint(), modifiers);
        Settle();
    }
    static BOOL CompareEnabled(CPageViewImages& page)
    {
        COCTRLPGraphicButtonListCtrl* compare = page.GetCommands().GetSubList(qm::pages::kCommandCompareImages);
        if (!compare)
            return FALSE;
        for (int i = 0; i < compare->GetCount(); ++i)
            if (compare->GetIdAt(i) == qm::pages::kCommandCompareSelected)
                return compare->entries[static_cast<size_t>(i)]->enabled;
        return FALSE;
    }
};

TEST_F(ViewingCommands, TwoToFourSelectedImagesOpenTheCompareLastFirst)
{
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    for (int i = 0; i < 5; ++i)
        Images().Add(qm::test::MakeImageWrapper(i + 1, 64, 48, {{0x00100010, "Page^Patient"}, {0x00080060, "IO"}}));
    CPageViewImages& page = Show(TRUE);
    ASSERT_EQ(page.GetThumbnails().GetEntryCount(), 5);

    struct Step {
        int last;  // entries 0 to last selected
        BOOL enabled;
    } const steps[] = {{0, FALSE}, {1, TRUE}, {3, TRUE}, {4, FALSE}, {2, TRUE}};
    // A click toggles its entry; the steps never click one entry twice in
    // a row (that would be a double click).
    bool selected[5] = {};
    for (const Step& step : steps) {
        for (int i = 0; i < 5; ++i)
            if (selected[i] != (i <= step.last)) {
                ClickEntry(page, i);
                selected[i] = !selected[i];
            }
        EXPECT_EQ(page.GetSelectedCount(), step.last + 1);
        EXPECT_EQ(CompareEnabled(page), step.enabled) << step.last + 1 << " selected";
    }

    // Three selected: the group opens its list, the entry the compare.
    std::vector<CKoDicomImageWrapper*> shown;
    int entries = 0;
    qm::test::WhenModalDialog<CCompareDlg>([&](CCompareDlg& compare) {
        entries = compare.GetEntryCount();
        for (int i = 0; i < CCompareDlg::kViewers; ++i)
            if (compare.GetViewer(i).IsWindowVisible())
                for (INT_PTR w = 0; w < Images().GetCount(); ++w)
                    if (Images()[w]->GetFrameImage(0) == compare.GetViewer(i).GetSourceImage())
                        shown.push_back(Images()[w]);
        qm::test::ClickWindowCentre(compare.GetDoneButton());
    });
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandCompareImages));
    COCTRLPGraphicButtonListCtrl* compare = root.GetSubList(qm::pages::kCommandCompareImages);
    ASSERT_NE(compare, nullptr);
    ASSERT_TRUE(compare->IsWindowVisible());
    EXPECT_EQ(entries, 0) << "the group only opens its list";
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*compare, qm::pages::kCommandCompareSelected));
    EXPECT_EQ(entries, 3);
    std::vector<CKoDicomImageWrapper*> expected;
    for (INT_PTR i = Images().GetCount() - 1; i >= 0; --i)
        if (Images()[i]->selected)
            expected.push_back(Images()[i]);
    EXPECT_EQ(expected.size(), 3u);
    EXPECT_EQ(shown, expected);
}

}  // namespace

namespace {

TEST_F(ViewingCommands, DisplayImageBarOpensTheBarOverThePagesImagesAndLeavingClosesIt)
{
    qm::test::InstallTestLayouts();
    ASSERT_NO_FATAL_FAILURE(MakeDialog());
    for (int i = 0; i < 2; ++i)
        Images().Add(qm::test::MakeImageWrapper(i + 1, 64, 48, {{0x00100010, "Page^Patient"}, {0x00080060, "IO"}}));
    CPageViewImages& page = Show(TRUE);
    COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
    ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandImageDesktop));
    COCTRLPGraphicButtonListCtrl* desktop = root.GetSubList(qm::pages::kCommandImageDesktop);
    ASSERT_NE(desktop, nullptr);
    ASSERT_NO_FATAL_FAILURE(ClickCommand(*desktop, qm::pages::kCommandDisplayImageBar));
    CImageBarDlg* bar = GetImageBarManager().GetBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetViews().size(), 1u) << "one series";
    qm::test::ClickWindowCentre(page.GetLeaveButton());
    EXPECT_EQ(GetImageBarManager().GetBar(), nullptr);

    // The query page, as it becomes active, closes a bar left open. Going
    // back from retrieved images has shown the query page already: it is
    // left first, so that it becomes active again.
    ASSERT_TRUE(dialog->ShowPage(129));
    Settle();
    GetImageBarManager().Show(&Images(), nullptr);
    ASSERT_NE(GetImageBarManager().GetBar(), nullptr);
    ASSERT_TRUE(dialog->ShowPage(CPageViewQuery::IDD));
    Settle();
    EXPECT_EQ(GetImageBarManager().GetBar(), nullptr);
}

}  // namespace
