// Where the image data correction dialog opens on a 1280 by 1024 screen:
// centred over its opener, but never past the work area's edges, whichever
// edge the opener sits at. The screen is an offscreen one of that size in
// a run of this test program of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "import_export/image_data_correction_dlg.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer_process.h"

namespace qm::test::image_data_correction_placement_test {
namespace {

using Dlg = CImageDataCorrectionDlg;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Run only by the test below, on the screen it sets up.
TEST(ImageDataCorrectionPlacementChild, DISABLED_OpensInsideTheWorkArea)
{
    qm::platform::ui::EnsureApplication();
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor));
    const CRect work(monitor.rcWork);
    ASSERT_EQ(CRect(monitor.rcMonitor).Width(), kScreenWidth);
    struct Case {
        const char* name;
        CRect opener;
    } cases[] = {
        {"opener at the left edge", CRect(0, 100, 400, 500)},
        {"opener at the right edge", CRect(work.right - 400, 100, work.right, 500)},
        {"opener in the bottom right corner", CRect(work.right - 300, work.bottom - 200, work.right, work.bottom)},
        {"opener at the top", CRect(500, 0, 900, 80)},
        {"opener in the middle", CRect(240, 212, 1040, 812)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd opener;
        ASSERT_TRUE(opener.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, c.opener, nullptr, 0));
        Dlg dialog(&opener);
        CRect placed;
        InDialog<Dlg>([&] { dialog.DoModal(); },
                      [&](Dlg& shown) {
                          shown.GetWindowRect(placed);
                          ClickButton(*shown.GetDlgItem(IDCANCEL));
                      });
        // The dialog fits this screen: it keeps its size and lies inside.
        EXPECT_EQ(placed.Width(), 1110);
        EXPECT_EQ(placed.Height(), 640);
        CRect inside;
        inside.IntersectRect(placed, work);
        EXPECT_EQ(inside, placed) << placed.left << "," << placed.top;
        // Where centring leaves it inside, it stays centred over the opener.
        const CPoint centre = c.opener.CenterPoint();
        if (centre.x - 555 >= work.left && centre.x + 555 <= work.right)
            EXPECT_NEAR(placed.CenterPoint().x, centre.x, 1);
        else
            EXPECT_TRUE(placed.left == work.left || placed.right == work.right);
        if (centre.y - 320 >= work.top && centre.y + 320 <= work.bottom)
            EXPECT_NEAR(placed.CenterPoint().y, centre.y, 1);
        else
            EXPECT_TRUE(placed.top == work.top || placed.bottom == work.bottom);
        opener.DestroyWindow();
    }
}

TEST(ImageDataCorrectionPlacement, OnA1280WideScreenTheDialogStaysOnTheScreen)
{
    TempFolder folder{"qm-correction-placement"};
    const std::string config = (folder.path() / "screens.json").string();
    std::ofstream(config) << "{ \"screens\": [ { \"name\": \"wide\", \"x\": 0, \"y\": 0, \"width\": " << kScreenWidth
                          << ", \"height\": " << kScreenHeight
                          << ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 } ] }\n";
    SavedEnvironment saved{"QT_QPA_PLATFORM"};
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).c_str(), 1);
    const CommandResult run =
        RunCommand({"/proc/self/exe", "--gtest_filter=ImageDataCorrectionPlacementChild.DISABLED_OpensInsideTheWorkArea",
                    "--gtest_also_run_disabled_tests"},
                   {}, std::chrono::seconds(120));
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace qm::test::image_data_correction_placement_test
