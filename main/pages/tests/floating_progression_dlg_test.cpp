// The floating progression over wrappers made here: one entry per distinct
// teeth, hidden without entries, the chart's dentition by species group, a
// real click on an entry's circle posting the masks to the owner, Cancel and
// the remembered placement.
#include "configuration/program_configuration.h"
#include "pages/floating_progression_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include "dicom_adapters/image_wrapper_list.h"
#include "pages/retrieved_images_settings.h"
#include "platform/ui/ui_application.h"
#include "shell/program_globals.h"
#include "test_datasets.h"
#include "testsupport/mouse_events.h"

namespace floating_progression_dlg_test {
namespace {

// The one is widened to 64 bits before the shift because positions here go up to 40, too far for a
// plain int. Bit(3) gives 8.
uint64_t Bit(int p) { return uint64_t{1} << p; }

class PickOwner : public CWnd {
public:
    struct Pick {
        WPARAM adult;
        LPARAM deciduous;
    };
    // The notice is recorded and then still handed to the base class, so the owner handles its
    // messages as a plain CWnd would.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == CFloatingProgressionDlg::kPickNotice)
            picks.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Pick> picks;
};

// Posted messages arrive only when the Qt events are processed, so tests call this before they
// look at the picks or the stored placement. Several passes leave room for handlers that post
// further events.
void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Open creates the window with the recording owner, AddImage fills the list for
// FillFloatingProgression, and picks come back through owner.picks. Settings and configuration
// outlive a test, so they are reset both before and after each one; a remembered rectangle would
// otherwise move the next window.
class FloatingProgression : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // A static local loads the definition once per process and keeps the result, so after a
        // failed load each later test stops here too.
        static const bool loaded =
            theTeethDefinition().Load((std::string(QM_SOURCE_DIR) + "/controls/data/OSP_TeethDefinition.TDF").c_str());
        ASSERT_TRUE(loaded);
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    void TearDown() override
    {
        // A test may have destroyed the window itself, so the handle is checked first. The window
        // goes before the owner it posts to.
        if (window.GetSafeHwnd())
            window.DestroyWindow();
        owner.DestroyWindow();
        images.DeleteAll();
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
    }
    void AddImage(uint64_t adult, uint64_t deciduous)
    {
        CKoDicomImageWrapper* wrapper = qm::test::MakeWrapper({{0x00080060, "IO"}});
        // With both masks 0 no teeth are written to the wrapper, which stands for an image without
        // teeth information.
        if (adult || deciduous)
            qm::test::SetTeeth(*wrapper, adult, deciduous);
        images.Add(wrapper);
    }
    void Open()
    {
        // The owner is set before the window is created, and the fixed size keeps the chart's
        // layout independent of the default one.
        window.SetOwnerWindow(&owner);
        ASSERT_TRUE(window.CreateFloating(nullptr));
        window.SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    }

    PickOwner owner;
    CFloatingProgressionDlg window;
    CKoDicomImageWrapperList images;
};

TEST_F(FloatingProgression, OneEntryPerDistinctTeethAndNoneForImagesWithout)
{
    AddImage(Bit(2) | Bit(3), 0);
    AddImage(0, 0);
    AddImage(Bit(2) | Bit(3), 0);  // the same teeth again
    AddImage(Bit(2), Bit(1));      // same adult, other deciduous teeth
    AddImage(Bit(14), 0);
    Open();
    FillFloatingProgression(window, images);
    const auto& entries = window.GetProgression().entries;
    // Five images give three entries in order of first appearance, with adult masks 12, 4 and
    // 16384. The image without teeth and the repeated pair add nothing.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].teethSelection.adultTeeth, Bit(2) | Bit(3));
    EXPECT_EQ(entries[1].teethSelection.adultTeeth, Bit(2));
    EXPECT_EQ(entries[1].teethSelection.deciduousTeeth, Bit(1));
    EXPECT_EQ(entries[2].teethSelection.adultTeeth, Bit(14));
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.reserved0, 104u);
        EXPECT_EQ(entry.teethSelection.size, 40u);
        EXPECT_EQ(entry.action, 0u);
    }
    EXPECT_TRUE(window.IsWindowVisible());

    // Filling again with one image without teeth shows that the old entries are replaced, not
    // added to, and that an empty progression hides the window.
    images.DeleteAll();
    AddImage(0, 0);
    FillFloatingProgression(window, images);
    EXPECT_FALSE(window.HasEntries());
    EXPECT_FALSE(window.IsWindowVisible());
}

TEST_F(FloatingProgression, DeciduousOnlyShowsTheDeciduousChartForHumansOnly)
{
    Open();
    // The deciduous chart needs species group 0, an empty adult mask and a deciduous tooth
    // together. Changing one of these, as each later row does, brings back the adult chart.
    const struct {
        UINT group;
        uint64_t adult, deciduous;
        BOOL adultChart;
    } cases[] = {
        {0, 0, Bit(3), FALSE},
        {2, 0, Bit(3), TRUE},
        {0, Bit(3), Bit(3), TRUE},
        {0, 0, 0, TRUE},
    };
    for (const auto& c : cases) {
        // The window is shared by the rows, so entries of the row before must go first.
        window.ResetProgression();
        window.SetSpeciesGroup(c.group);
        // The last row adds no entry at all, so it tests an empty progression and not an entry
        // with empty masks.
        if (c.adult || c.deciduous)
            window.AddTeethSelection(c.adult, c.deciduous);
        window.UpdateChart();
        EXPECT_EQ(window.GetChart().IsAdult(), c.adultChart) << c.group << " " << c.adult << " " << c.deciduous;
    }
}

TEST_F(FloatingProgression, ClickingAnEntryPostsItsMasksToTheOwner)
{
    Open();
    window.ShowWindow(SW_SHOWNOACTIVATE);
    // Bits 40 and 33 lie above the low 32 on purpose, for the cut-off checked at the end.
    window.AddTeethSelection(Bit(0) | Bit(1) | Bit(40), Bit(4) | Bit(33));
    window.AddTeethSelection(Bit(10) | Bit(11), 0);
    window.UpdateChart();
    COCTRLPToothControl_HumanProgression& chart = window.GetChart();
    CRect client;
    chart.GetClientRect(&client);
    QImage shot(client.Width(), client.Height(), QImage::Format_RGB32);
    // Rendering into an image makes the chart paint now, so the hit areas can be read without
    // waiting for a paint event.
    chart.GetWidget()->render(&shot);
    ASSERT_EQ(chart.hitAreas.GetCount(), 2);
    if (const char* docs = std::getenv("QM_PAGES_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&window, std::string(docs) + "/floating-progression.png"));
    }
    for (int i = 0; i < 2; ++i) {
        const _OSPRectangleTrackerEntry& area = chart.hitAreas.GetAt(i);
        // The area is found by the entry index it carries, not by its place in the list, so the
        // order of the areas does not matter.
        if (area.values[0] != 1)
            continue;
        qm::test::Click(chart, CPoint((area.left + area.right) / 2, (area.top + area.bottom) / 2));
    }
    Settle();
    ASSERT_EQ(owner.picks.size(), 1u);
    // The second entry arrives as 1024 + 2048 = 3072, and one click gives exactly one notice.
    EXPECT_EQ(owner.picks[0].adult, static_cast<WPARAM>(Bit(10) | Bit(11)));
    EXPECT_EQ(owner.picks[0].deciduous, 0);

    // The first entry's masks beyond 32 bits are cut off.
    window.OnChartPick(0);
    // Two entries have the indexes 0 and 1, so 2 is just past the end and must post nothing. The
    // total of two picks is the click plus index 0.
    window.OnChartPick(2);  // no such entry
    Settle();
    ASSERT_EQ(owner.picks.size(), 2u);
    // Of bits 0, 1 and 40 the low two remain, giving 3; of bits 4 and 33 only bit 4 remains,
    // giving 16.
    EXPECT_EQ(owner.picks[1].adult, static_cast<WPARAM>(Bit(0) | Bit(1)));
    EXPECT_EQ(owner.picks[1].deciduous, static_cast<LPARAM>(Bit(4)));
}

TEST_F(FloatingProgression, CancelClearsTheFlagAndTheNextWindowTakesTheLastPlace)
{
    // SetUp leaves the flag at 0, so it must be set first for the clearing to show.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_floatingViews = 1; });
    Open();
    window.ShowWindow(SW_SHOWNOACTIVATE);
    window.SetWindowPos(nullptr, 120, 90, 400, 240, SWP_NOZORDER);
    Settle();
    CRect placed;
    window.GetWindowRect(&placed);
    EXPECT_EQ(CRect(theConfiguration.m_retrievedImagesPageRect), placed);
    qm::test::PressKey(window, VK_ESCAPE);
    Settle();
    EXPECT_FALSE(theConfiguration.m_floatingViews);
    EXPECT_FALSE(window.IsWindowVisible());
    window.DestroyWindow();

    // A new object has no memory of the first window, so an equal rectangle can only come from the
    // stored configuration.
    CFloatingProgressionDlg next;
    ASSERT_TRUE(next.CreateFloating(nullptr));
    CRect again;
    next.GetWindowRect(&again);
    EXPECT_EQ(again, placed);
    // TearDown knows only the fixture's own window, so this one is destroyed here.
    next.DestroyWindow();
}

}  // namespace
}  // namespace floating_progression_dlg_test
