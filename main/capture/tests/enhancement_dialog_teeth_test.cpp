// The teeth choice dialog driven by clicks on its chart and buttons,
// offscreen: a tooth click closes it with the masks and species group, and
// "Clear Selection" answers OK with both masks empty, and the dialog opens
// where it last closed, also after a restart, back on the screen. QM_CAPTURE_DOC_DIR=docs
// writes docs/select-teeth.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cstdlib>
#include <functional>
#include <string>

#include "capture/select_teeth_dlg.h"
#include "configuration/teeth_selection_settings.h"
#include "enhancement_host_support.h"
#include "platform/ui/ui_application.h"
#include "configuration_testing/configuration_on_disk.h"
#include "testsupport/modal_dialog_driving.h"
#include "shell/program_globals.h"

namespace {

using qm::test::ClickButton;
using qm::test::InDialog;

class SelectTeeth : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        m_saved = theTeethSelection.m_selection;
        theConfiguration.m_teethSelectionRect = RECT{};
    }
    void TearDown() override
    {
        theTeethSelection.m_selection = m_saved;
        theConfiguration.m_teethSelectionRect = RECT{};
    }

    qm::test::PluginRoot m_root;
    tagOSPTeethSelection m_saved{};
};

TEST_F(SelectTeeth, AToothClickClosesWithTheMasksAndSpecies)
{
    struct Case {
        uint64_t adultBefore;
        int tooth;
        uint64_t adultAfter;
    };
    const Case cases[] = {{0, 2, 1ull << 2}, {1ull << 5, 7, (1ull << 5) | (1ull << 7)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooth);
        CSelectTeethDlg dialog;
        dialog.m_adultTeeth = c.adultBefore;
        dialog.m_deciduousTeeth = 0;
        dialog.m_speciesGroup = 0;
        InDialog<CSelectTeethDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CSelectTeethDlg& running) {
            COCTRLPToothSelectionControl& chart = running.GetChart();
            chart.ComputeLayout();
            ASSERT_NE(chart.GetSection(), nullptr);
            qm::test::Click(chart, chart.GetSection()->teeth[c.tooth].toothRect.CenterPoint());
            // The dialog reads the chart once the click is applied.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
        });
        EXPECT_EQ(dialog.m_adultTeeth, c.adultAfter);
        EXPECT_EQ(dialog.m_deciduousTeeth, 0u);
        EXPECT_EQ(dialog.m_speciesGroup, 0u);
    }
}

TEST_F(SelectTeeth, ClearSelectionAnswersOkWithBothMasksEmpty)
{
    CSelectTeethDlg dialog;
    dialog.m_adultTeeth = 0xF0;
    dialog.m_deciduousTeeth = 0x3;
    InDialog<CSelectTeethDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); },
                              [&](CSelectTeethDlg& running) {
        if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, std::string(docs) + "/select-teeth.png"));
        }
        ClickButton(running.GetClearButton());
    });
    EXPECT_EQ(dialog.m_adultTeeth, 0u);
    EXPECT_EQ(dialog.m_deciduousTeeth, 0u);
}

TEST_F(SelectTeeth, ItOpensWhereItLastClosedAlsoAfterARestart)
{
    const auto run = [](const std::function<void(CSelectTeethDlg&)>& inside, CPoint position = CPoint(0, 0)) {
        CSelectTeethDlg dialog;
        dialog.m_position = position;
        InDialog<CSelectTeethDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); }, [&](CSelectTeethDlg& running) {
            inside(running);
            running.EndDialog(IDCANCEL);
        });
    };
    CRect left;
    run([&left](CSelectTeethDlg& dialog) {
        dialog.MoveWindow(70, 45, 560, 300);
        dialog.GetWindowRect(&left);
    });
    ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());
    EXPECT_EQ(CRect(qm::test::ComputerConfigurationOnDisk()->m_teethSelectionRect), left);
    theConfiguration.m_teethSelectionRect = RECT{};
    qm::test::ReadComputerConfigurationAgain();
    CRect reopened;
    run([&reopened](CSelectTeethDlg& dialog) { dialog.GetWindowRect(&reopened); });
    EXPECT_EQ(reopened, left);

    // The caller's point wins over the remembered place, at the remembered size.
    run([&](CSelectTeethDlg& dialog) {
        CRect at;
        dialog.GetWindowRect(&at);
        EXPECT_EQ(at.TopLeft(), CPoint(30, 20));
    }, CPoint(30, 20));

    // Left to the right of every screen: back onto the work area.
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    theConfiguration.m_teethSelectionRect = RECT{g.x() + g.width() + 800, g.y() + 10, g.x() + g.width() + 1360, g.y() + 310};
    CRect clamped;
    run([&clamped](CSelectTeethDlg& dialog) { dialog.GetWindowRect(&clamped); });
    EXPECT_EQ(clamped, CRect(g.x() + g.width() - 560, g.y() + 10, g.x() + g.width(), g.y() + 310));
}

}  // namespace
