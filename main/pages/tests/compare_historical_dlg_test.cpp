// The historical compare, opened by clicks on the retrieved-images page's
// "Compare Images" list over the selected image's teeth: the images that
// show one of the chosen teeth and every PX and DX image, in list order;
// clicks on the tooth chart remove what no longer qualifies and append what
// newly does; a closed image returns after the next change; the candidate
// test as a table.
#include "pages/compare_historical_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/thumbnail_button.h"
#include "pages/bitewing_series.h"
#include "pages/retrieved_images_commands.h"
#include "pages/viewer_group.h"
#include "platform/ui/menu.h"
#include "page_fixture.h"
#include "shell/program_globals.h"
#include "test_datasets.h"
#include "viewing_test_support.h"

namespace {

using qm::test::Settle;

// Teeth are numbered from 1 and kept as bits from 0: tooth 3 is bit 2 (value 4), tooth 30 is bit
// 29. The number must be at least 1.
uint64_t Tooth(int number) { return 1ull << (number - 1); }

// Each row is tested against the same choice, adult teeth 3 and 30 and deciduous bit 0. A shared
// tooth or the modality PX or DX lets an image in; GHOSTED or RETAKEN keeps it out, even a
// panoramic one, unless showAll is set.
TEST(HistoricalCompareCandidates, ATeethInCommonOrTheWholeMouthQualifies)
{
    struct Case {
        const char* what;
        uint64_t adult, deciduous;
        const char* modality;
        // A backslash separates the values of this DICOM element. In the source "\\" is one
        // backslash, so "PRIMARY\\\\GHOSTED" has an empty third value and GHOSTED as the fourth.
        const char* imageType;
        BOOL showAll;
        BOOL candidate;
    } const cases[] = {
        {"tooth 3 of the chosen 3 and 30", Tooth(3), 0, "IO", "ORIGINAL\\PRIMARY", FALSE, TRUE},
        {"tooth 30", Tooth(30), 0, "IO", "ORIGINAL\\PRIMARY", FALSE, TRUE},
        {"tooth 14 only", Tooth(14), 0, "IO", "ORIGINAL\\PRIMARY", FALSE, FALSE},
        {"a panoramic image without teeth", 0, 0, "PX", "ORIGINAL\\PRIMARY", FALSE, TRUE},
        {"a DX image, its modality in small letters", 0, 0, "dx", "ORIGINAL\\PRIMARY", FALSE, TRUE},
        {"a photograph without teeth", 0, 0, "XC", "ORIGINAL\\PRIMARY", FALSE, FALSE},
        // Deciduous tooth A is bit 0, as adult tooth 1 is: dentitions are compared apart.
        {"deciduous A against the chosen deciduous A", 0, 1, "IO", "ORIGINAL\\PRIMARY", FALSE, TRUE},
        {"a ghosted image of tooth 3", Tooth(3), 0, "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED", FALSE, FALSE},
        {"a ghosted panoramic image", 0, 0, "PX", "ORIGINAL\\PRIMARY\\\\GHOSTED", FALSE, FALSE},
        {"a ghosted image while those are shown", Tooth(3), 0, "IO", "ORIGINAL\\PRIMARY\\\\GHOSTED", TRUE, TRUE},
        {"a retaken image of tooth 30", Tooth(30), 0, "IO", "ORIGINAL\\PRIMARY\\\\RETAKEN", FALSE, FALSE},
    };
    for (const Case& c : cases) {
        Ko::Dicom::Dataset dataset = qm::test::MakeDataset({{0x00080060, c.modality}, {0x00080008, c.imageType}});
        qm::test::SetTeeth(dataset, c.adult, c.deciduous);
        EXPECT_EQ(qm::pages::IsHistoricalCompareCandidate(dataset, Tooth(3) | Tooth(30), 1, c.showAll), c.candidate)
            << c.what;
    }
}

// Adds numbered images to the page's list and drives the dialog with clicks, so that a test can
// state its expectation as a list of numbers.
class CompareHistory : public qm::test::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // ClickTooth takes its target from the outlines in this definition, so it is loaded before
        // any chart is laid out.
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        ASSERT_NO_FATAL_FAILURE(MakeDialog());
    }
    CKoDicomImageWrapper* Add(int number, const char* modality, uint64_t adult,
                              const char* imageType = "ORIGINAL\\PRIMARY")
    {
        CKoDicomImageWrapper* wrapper = qm::test::MakeImageWrapper(
            number, 40, 30, {{0x00080060, modality}, {0x00080008, imageType}, {0x00100010, "History^Patient"}});
        qm::test::SetTeeth(*wrapper, adult);
        Images().Add(wrapper);
        // The number is remembered by the wrapper's address, which is how Shown turns the dialog's
        // entries back into numbers.
        names[wrapper] = number;
        return wrapper;
    }
    // The numbers of the images shown, in grid order.
    std::vector<int> Shown(CCompareHistoricalDlg& compare)
    {
        std::vector<int> shown;
        // An image that Add did not make would be looked up as 0, a number no test uses, and so
        // would fail the comparison.
        for (int i = 0; i < compare.GetEntryCount(); ++i)
            shown.push_back(names[compare.GetEntry(i).wrapper]);
        return shown;
    }
    // A real click on the tooth's outline on the dialog's chart.
    static void ClickTooth(CCompareHistoricalDlg& compare, int number)
    {
        COCTRLPToothControl_Human& chart = compare.GetChart();
        // The layout is computed first so that the tooth rectangles match the chart's present
        // size. The array starts at 0, so tooth 30 is element 29.
        chart.ComputeLayout();
        qm::test::Click(chart, chart.GetSection()->teeth[number - 1].toothRect.CenterPoint());
        qm::test::SettleEvents();
    }
    void ClickThumbnail(CPageViewImages& page, int index)
    {
        COIPThumbnailCtrl& strip = page.GetThumbnails();
        // The strip has fewer cells than it may have entries, so the entry is scrolled into view
        // and the cells are assigned before asking which cell holds it.
        strip.EnsureVisible(index);
        strip.AssignEntriesToCells();
        int cell = -1;
        ASSERT_TRUE(strip.FindCell(index, &cell));
        CRect rect;
        strip.GetCell(cell)->GetClientRect(&rect);
        qm::test::Click(*strip.GetCell(cell), rect.CenterPoint());
        Settle();
    }
    void RunCompare(CPageViewImages& page, std::function<void(CCompareHistoricalDlg&)> action)
    {
        bool ran = false;
        // The dialog is modal, so the click that opens it does not return until it closes. The
        // work is therefore registered beforehand and runs while the dialog is open.
        qm::test::WhenModalDialog<CCompareHistoricalDlg>([&](CCompareHistoricalDlg& compare) {
            ran = true;
            action(compare);
            // Done is clicked even when an assertion has ended the action early, since that
            // returns only from the action; without the click the modal dialog would stay open.
            qm::test::ClickWindowCentre(compare.GetDoneButton());
        });
        COCTRLPGraphicButtonListCtrl& root = page.GetCommands();
        // Two clicks are needed: the first opens the sublist of compare commands, the second picks
        // the historical compare from it.
        ASSERT_NO_FATAL_FAILURE(ClickCommand(root, qm::pages::kCommandCompareImages));
        COCTRLPGraphicButtonListCtrl* list = root.GetSubList(qm::pages::kCommandCompareImages);
        ASSERT_NE(list, nullptr);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(*list, qm::pages::kCommandCompareHistory));
        // If the dialog never opened, none of the action's checks would have run and the test
        // would pass without testing anything.
        EXPECT_TRUE(ran);
    }

    std::map<const CKoDicomImageWrapper*, int> names;
};

TEST_F(CompareHistory, TheChosenTeethDecideAndChartClicksRemoveAndAppend)
{
    // Image 9 shows teeth 14 and 30, so it can qualify in two ways: it enters through 30, leaves
    // when 30 is switched off and returns through 14.
    Add(1, "IO", Tooth(3) | Tooth(30));  // the bitewing selected
    Add(2, "IO", Tooth(30));
    Add(3, "IO", Tooth(14));
    Add(4, "PX", 0);
    Add(5, "IO", Tooth(3));
    Add(6, "DX", 0);
    Add(7, "IO", Tooth(8));
    Add(8, "IO", Tooth(3), "ORIGINAL\\PRIMARY\\\\GHOSTED");
    Add(9, "IO", Tooth(14) | Tooth(30));
    CPageViewImages& page = Show(TRUE);
    ASSERT_NO_FATAL_FAILURE(ClickThumbnail(page, 0));
    ASSERT_EQ(page.GetSelectedCount(), 1);
    RunCompare(page, [&](CCompareHistoricalDlg& compare) {
        // The dialog starts with the teeth of the selected image, here those of image 1.
        EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, Tooth(3) | Tooth(30));
        // Images 3 and 7 share no tooth with the choice, and 8 is ghosted; 4 and 6 are in by
        // modality.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 2, 4, 5, 6, 9}));
        EXPECT_FALSE(compare.GetNoImagesText().IsWindowVisible());
        EXPECT_EQ(compare.GetEntry(0).viewer->GetDlgCtrlID(), static_cast<int>(CCompareHistoricalDlg::kFirstViewer));
        // The grid lies between the chart and Done, one cell per image.
        const std::vector<CRect> cells = qm::pages::ViewerGroupCells(compare.GetGridArea(), 6);
        CRect chart, first;
        compare.GetChart().GetWindowRect(&chart);
        compare.ScreenToClient(&chart);
        compare.GetEntry(0).viewer->GetWindowRect(&first);
        compare.ScreenToClient(&first);
        EXPECT_EQ(first, cells[0]);
        EXPECT_EQ(compare.GetGridArea().top, chart.bottom + 3);
        if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&compare, std::string(docs) + "/historical-compare.png"));
        }

        // Tooth 30 off: the images of tooth 30 alone go, the others keep their places.
        ClickTooth(compare, 30);
        EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, Tooth(3));
        // Images 2 and 9 had only tooth 30 in common with the choice. Image 1 also shows 30 but
        // stays because of tooth 3.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 4, 5, 6}));
        // Tooth 14 on: its images come after them, in list order.
        ClickTooth(compare, 14);
        // Image 3 stands before 4 in the list but is appended here: images already shown are not
        // moved to restore the list order.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 4, 5, 6, 3, 9}));

        // A closed image comes back with the next change while it qualifies.
        CImageDesktopControl& viewer = *compare.GetEntry(1).viewer;
        COCTRLPButtonSliderContainer* buttons = viewer.GetToolbarButtons(OIPIV_TOOLBAR_RIGHT);
        ASSERT_NE(buttons, nullptr);
        // The toolbar is expanded before the close button is looked up and clicked.
        viewer.ExpandToolbars(TRUE, OIPIV_TOOLBAR_RIGHT);
        COCTRLPButton* close = buttons->FindButton(CImageDesktopControl::kCloseCommand);
        ASSERT_NE(close, nullptr);
        CRect rect;
        close->GetClientRect(&rect);
        qm::test::Click(*close, rect.CenterPoint());
        qm::test::SettleEvents();
        // Entry 1 was image 4, the panoramic one, so that is the number now missing.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 5, 6, 3, 9}));
        ClickTooth(compare, 8);
        // Tooth 8 brings in image 7; image 4 returns by its modality, with no tooth involved. Both
        // are new to the grid, so they follow the others in list order, 4 before 7.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 5, 6, 3, 9, 4, 7}));

        // No teeth at all: nothing, not even the whole-mouth images.
        for (int tooth : {3, 8, 14})
            ClickTooth(compare, tooth);
        // Teeth 3, 8 and 14 were all on at this point, so one click on each switches it off and
        // leaves the mask empty.
        EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, 0u);
        EXPECT_TRUE(Shown(compare).empty());
        EXPECT_TRUE(compare.GetNoImagesText().IsWindowVisible());
    });
}

TEST_F(CompareHistory, WithoutASelectionTheChartStartsEmpty)
{
    Add(1, "PX", 0);
    Add(2, "IO", Tooth(3));
    CPageViewImages& page = Show(TRUE);
    ASSERT_EQ(page.GetSelectedCount(), 0);
    RunCompare(page, [&](CCompareHistoricalDlg& compare) {
        EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, 0u);
        EXPECT_TRUE(Shown(compare).empty());
        EXPECT_TRUE(compare.GetNoImagesText().IsWindowVisible());
        CString text;
        compare.GetNoImagesText().GetWindowText(text);
        EXPECT_EQ(std::string(text), "No images to display");
        ClickTooth(compare, 3);
        // One chosen tooth is enough to let in the panoramic image, which shows no teeth itself;
        // image 2 comes in through tooth 3.
        EXPECT_EQ(Shown(compare), (std::vector<int>{1, 2}));
        EXPECT_FALSE(compare.GetNoImagesText().IsWindowVisible());

        // The chart's menu from its button: its choices reach the dialog as a chart click does.
        std::vector<UINT> offered;
        UINT choice = 0;
        // The hook notes the commands offered and returns choice, which it reads by reference, so
        // one hook serves both rounds of the loop below.
        qm::platform::ui::SetMenuChoiceHook([&](CMenu& menu) {
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                offered.push_back(menu.GetMenuItemID(i));
            return choice;
        });
        // Clearing comes first, while tooth 3 is still chosen, so that it has something to undo;
        // selecting all then starts from an empty chart.
        for (const UINT command : {101u, 102u}) {
            choice = command;
            qm::test::ClickWindowCentre(compare.GetChartMenuButton());
            qm::test::SettleEvents();
            if (command == 101) {
                EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, 0u) << "Clear Selections";
                EXPECT_TRUE(Shown(compare).empty());
            } else {
                // Thirty-two bits set, one for each adult tooth.
                EXPECT_EQ(compare.GetChosenTeeth().adultTeeth, 0xFFFFFFFFu) << "Select All";
                EXPECT_EQ(Shown(compare), (std::vector<int>{1, 2}));
            }
        }
        // The hook refers to local variables of this action, so it is removed before they go out
        // of scope.
        qm::platform::ui::SetMenuChoiceHook(nullptr);
        // The hook's answer does not prove that the menu had such an entry, so the recorded
        // commands are searched for it.
        EXPECT_NE(std::find(offered.begin(), offered.end(), 101u), offered.end());
    });
}

}  // namespace
