// The progression choice dialog over progression files written by the
// control library's independent Python writer, driven by clicks offscreen:
// the previews four at a time with the scroll bar by rows, a click choosing
// a progression (its name then first in the recently used list), and the
// hidden designer command running a test program named "Stagewright" from
// the program's folder and loading the list again after it ends.
// QM_CAPTURE_DOC_DIR=docs writes docs/select-progression.png.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/select_progression_dlg.h"
#include "configuration/program_configuration.h"
#include "enhancement_host_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "shell/program_globals.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"

namespace {

namespace fs = std::filesystem;
using qm::test::InDialog;

void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

void ClickWindow(CWnd& window)
{
    CRect rect;
    window.GetClientRect(&rect);
    qm::test::Click(window, rect.CenterPoint());
    Settle();
}

// A real click on the lower arrow of a vertical scroll bar.
void ClickDownArrow(CScrollBar& bar)
{
    QWidget* widget = bar.GetWidget();
    const QPointF point(widget->width() / 2.0, widget->height() - 3.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    Settle();
}

class SelectProgression : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        for (int i = 0; i < theConfiguration.m_toothProgressions.GetCount(); ++i)
            m_savedRecent.Add(theConfiguration.m_toothProgressions.GetAt(i));
        theConfiguration.m_toothProgressions.RemoveAll();
    }
    void TearDown() override
    {
        theConfiguration.m_toothProgressions.RemoveAll();
        for (INT_PTR i = m_savedRecent.GetSize() - 1; i >= 0; --i)
            theConfiguration.m_toothProgressions.Add(m_savedRecent[i]);
    }
    // Progressions "P<i>" in "P<i>.Progression" of the program folder.
    void WriteProgressions(int first, int count)
    {
        std::vector<std::string> command = {"python3", QM_SOURCE_DIR "/controls/tests/data/write_progressions.py",
                                            "--named", m_root.Bin().string()};
        for (int i = first; i < first + count; ++i)
            command.push_back("P" + std::to_string(i) + ".Progression=P" + std::to_string(i));
        const qm::test::CommandResult result = qm::test::RunCommand(command);
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    static fs::path Designer() { return fs::path(CSelectProgressionDlg::GetDesignerPath().GetString()); }

    qm::test::PluginRoot m_root;
    CStringArray m_savedRecent;
};

TEST_F(SelectProgression, FiveProgressionsScrollByRowsAndTheFourthPreviewHides)
{
    ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 5));
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                                    [&](CSelectProgressionDlg& running) {
        ASSERT_EQ(running.GetProgressionCount(), 5);
        int lowest = -1, highest = -1;
        running.GetScrollBar().GetScrollRange(&lowest, &highest);
        EXPECT_EQ(lowest, 0);
        EXPECT_EQ(highest, 1) << "three rows, two shown";
        EXPECT_TRUE(running.GetScrollBar().IsWindowVisible());
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(running.GetChart(k).IsWindowVisible()) << k;
            CString title;
            running.GetTitle(k).GetWindowText(title);
            EXPECT_EQ(title, running.GetProgression(k)->name);
        }
        CString description;
        running.GetDescription(0).GetWindowText(description);
        EXPECT_NE(std::string(description).find("Progression contains 2 entries"), std::string::npos)
            << description.GetString();
        if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, std::string(docs) + "/select-progression.png"));
        }
        ClickDownArrow(running.GetScrollBar());
        EXPECT_EQ(running.GetScrollBar().GetScrollPos(), 1);
        for (int k = 0; k < 3; ++k) {
            CString title;
            running.GetTitle(k).GetWindowText(title);
            EXPECT_EQ(title, running.GetProgression(2 + k)->name) << k;
        }
        EXPECT_FALSE(running.GetChart(3).IsWindowVisible());
        EXPECT_FALSE(running.GetChart(3).IsWindowEnabled());
        ClickDownArrow(running.GetScrollBar());
        EXPECT_EQ(running.GetScrollBar().GetScrollPos(), 1) << "clamped to the range";
        running.EndDialog(IDCANCEL);
    });
}

TEST_F(SelectProgression, FourShowWithoutAScrollBarAndAClickChooses)
{
    ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 4));
    std::string chosenName;
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CSelectProgressionDlg& running) {
        ASSERT_EQ(running.GetProgressionCount(), 4);
        EXPECT_FALSE(running.GetScrollBar().IsWindowVisible());
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(running.GetChart(k).IsWindowVisible()) << k;
        chosenName = running.GetProgression(2)->name.GetString();
        ClickWindow(running.GetChart(2));
    });
    EXPECT_EQ(fs::path(dialog.m_chosenPath.GetString()).filename(), chosenName + ".Progression");
    ASSERT_GT(theConfiguration.m_toothProgressions.GetCount(), 0);
    EXPECT_EQ(std::string(theConfiguration.m_toothProgressions.GetAt(0)), chosenName);

    // The next time it is listed first.
    CSelectProgressionDlg again;
    InDialog<CSelectProgressionDlg>([&] { again.DoModal(); }, [&](CSelectProgressionDlg& running) {
        EXPECT_EQ(std::string(running.GetProgression(0)->name), chosenName);
        running.EndDialog(IDCANCEL);
    });
}

TEST_F(SelectProgression, NoFilesWarnAndKeepTheDialogOpen)
{
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { dialog.DoModal(); }, [&](CSelectProgressionDlg& running) {
        EXPECT_EQ(running.GetProgressionCount(), 0);
        EXPECT_FALSE(running.HasEnded());
        for (int k = 0; k < 4; ++k)
            EXPECT_FALSE(running.GetChart(k).IsWindowVisible());
        running.EndDialog(IDCANCEL);
    });
    ASSERT_FALSE(m_root.boxes.empty());
    EXPECT_EQ(m_root.boxes.back().caption, "No Progressions Available");
}

TEST_F(SelectProgression, TheDesignerCommandRunsStagewrightAndReloads)
{
    ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 4));
    const fs::path marker = m_root.Bin() / "designer-ran";
    // The designer lies beside the test program, which the other tests of
    // this fixture share while they run side by side: only this test
    // writes it, and only this test takes it away.
    struct RemoveDesigner {
        ~RemoveDesigner()
        {
            std::error_code ignored;
            fs::remove(Designer(), ignored);
        }
    } removeDesigner;
    {
        // The test's designer: leaves a fifth progression behind and a marker.
        std::ofstream script(Designer());
        script << "#!/bin/sh\ncp '" << (m_root.Bin() / "P0.Progression").string() << "' '"
               << (m_root.Bin() / "Extra.Progression").string() << "'\ntouch '" << marker.string() << "'\n";
    }
    fs::permissions(Designer(), fs::perms::owner_all);
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { dialog.DoModal(); }, [&](CSelectProgressionDlg& running) {
        ASSERT_EQ(running.GetProgressionCount(), 4);
        running.SendMessage(WM_COMMAND, MAKELONG(CSelectProgressionDlg::ID_DESIGNER, BN_CLICKED), 0);
        EXPECT_TRUE(fs::exists(marker)) << "the program ended before the list was read";
        EXPECT_EQ(running.GetProgressionCount(), 5) << "read again";
        EXPECT_TRUE(running.GetScrollBar().IsWindowVisible());

        // Without the program nothing is read again.
        fs::remove(Designer());
        ASSERT_NO_FATAL_FAILURE(WriteProgressions(10, 1));
        running.SendMessage(WM_COMMAND, MAKELONG(CSelectProgressionDlg::ID_DESIGNER, BN_CLICKED), 0);
        EXPECT_EQ(running.GetProgressionCount(), 5);
        running.EndDialog(IDCANCEL);
    });
}

}  // namespace
