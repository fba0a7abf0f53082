// The progression choice dialog over progression files written by the
// control library's independent Python writer, driven by clicks offscreen:
// the previews four at a time with the scroll bar by rows, a click choosing
// a progression (its name then first in the recently used list), and the
// hidden designer command running a program named "Stagewright" from the
// program's folder (a test script, then the real designer under Xvfb driven
// by xdotool) and loading the list again after it ends.
// QM_CAPTURE_DOC_DIR=docs writes docs/select-progression.png.
#include <gtest/gtest.h>

#include <QScrollBar>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/progression_manager.h"
#include "capture/select_progression_dlg.h"
#include "configuration/program_configuration.h"
#include "enhancement_host_support.h"
#include "platform/process.h"
#include "platform/ui/ui_application.h"
#include "testsupport/modal_dialog_driving.h"
#include "shell/program_globals.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"

namespace {

namespace fs = std::filesystem;
using qm::test::InDialog;

// Runs the event queue several times, so that work queued while one event is handled, such as
// layout or repainting, is done before the test looks at the windows.
void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// Aims at the middle of the client area, which keeps the click on the window itself whatever size
// the layout gave it.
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
    // Half the width across and 3 pixels above the bottom edge, a point that falls on the lower
    // arrow of a vertical bar.
    const QPointF point(widget->width() / 2.0, widget->height() - 3.0);
    // Press and release must come as a pair: the press makes the step, and the release ends the
    // automatic repeat that a held arrow starts.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    Settle();
}

// Shared ground for the progression dialog tests. The recently used list belongs to the program's
// global configuration and affects the order in which progressions are offered, so it is saved and
// emptied before each test and put back afterwards. The progression files themselves go into the
// program folder of m_root.
class SelectProgression : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theTeethDefinition().Load(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF");
        // Copied out before the list is emptied below, as it is the only record TearDown has of
        // the former names.
        for (int i = 0; i < theConfiguration.m_toothProgressions.GetCount(); ++i)
            m_savedRecent.Add(theConfiguration.m_toothProgressions.GetAt(i));
        theConfiguration.m_toothProgressions.RemoveAll();
    }
    void TearDown() override
    {
        theConfiguration.m_toothProgressions.RemoveAll();
        // Adds from the last name to the first, which restores the old order in a list that puts
        // the newest name in front: saved as A, B, C, they go back as C, B, A.
        for (INT_PTR i = m_savedRecent.GetSize() - 1; i >= 0; --i)
            theConfiguration.m_toothProgressions.Add(m_savedRecent[i]);
    }
    // Progressions "P<i>" in "P<i>.Progression" of the program folder.
    void WriteProgressions(int first, int count)
    {
        // The writer takes the folder and then pairs of file and name. With first = 10 and count =
        // 1 the single pair is "P10.Progression=P10". File name and progression name agree, and
        // the click test relies on that.
        std::vector<std::string> command = {"python3", QM_SOURCE_DIR "/controls/tests/data/write_progressions.py",
                                            "--named", m_root.Bin().string()};
        for (int i = first; i < first + count; ++i)
            command.push_back("P" + std::to_string(i) + ".Progression=P" + std::to_string(i));
        const qm::test::CommandResult result = qm::test::RunCommand(command);
        // A failing ASSERT leaves this helper alone and not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(result.exitCode, 0) << result.output;
    }
    // Asks the dialog for the path, so the tests put their program exactly where the command will
    // look for it.
    static fs::path Designer() { return fs::path(CSelectProgressionDlg::GetDesignerPath().GetString()); }
    // The real designer under a private Xvfb: the command starts it on the
    // data root, xdotool makes a progression there by clicking teeth and
    // closes it, and the list then offers that progression.
    void RealDesignerOffersWhatWasMadeThere()
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("Xvfb") && qm::test::HavePeer("xdotool"), "Xvfb or xdotool");
        // The entries are collected first and removed in a second loop, because it is unspecified
        // whether a directory iterator notices files removed while it walks.
        std::vector<fs::path> earlier;
        for (const fs::directory_entry& file : fs::directory_iterator(m_root.Bin()))
            earlier.push_back(file.path());
        for (const fs::path& file : earlier)
            fs::remove(file);
        ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 1));
        // Copied after the folder was emptied, since the clearing would have taken it away again.
        fs::copy_file(QM_SOURCE_DIR "/controls/data/OSP_TeethDefinition.TDF", m_root.Bin() / "OSP_TeethDefinition.TDF");
        // Declared before the first setenv, and before the server, so the variables are still in
        // force while the server is being stopped at the end.
        qm::test::SavedEnvironment environment{"DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"};
        qm::test::TempFolder runtime{"qm-designer-runtime"};
        // A runtime directory has to belong to its owner alone; `replace` drops whatever group and
        // other rights the new folder came with.
        fs::permissions(runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        qm::platform::ChildProcess server;
        std::string display;
        // Starts at a number taken from the process id, so that tests running side by side tend to
        // try different displays. Process id 1234 gives 1234 % 60 = 34 and so display 164. The
        // search goes up from there and ends at 249.
        for (int number = 130 + static_cast<int>(getpid() % 60); number < 250 && display.empty(); ++number) {
            // Either the socket or the lock file marks a display number as taken.
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
                fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
                continue;
            const std::string name = ":" + std::to_string(number);
            // A program that cannot be started at all will not do better on another number, so the
            // search ends and the check on `display` reports it.
            if (server.Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"}) != ERROR_SUCCESS)
                break;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            // Waits up to 20 seconds for the socket to appear or the server to exit. The second
            // Wait(0) tells the two apart: a server that has ended, perhaps because another took
            // the number first, leaves `display` empty and the loop goes on to the next number.
            if (qm::test::RunUntil([&] { return fs::exists(socket) || server.Wait(0) == WAIT_OBJECT_0; }, 20000) &&
                server.Wait(0) != WAIT_OBJECT_0)
                display = name;
        }
        ASSERT_FALSE(display.empty()) << "no Xvfb display";
        // Stops the server on every way out, including an ASSERT that returns early. It is
        // declared after `server`, so it runs while that object still exists.
        struct StopServer {
            qm::platform::ChildProcess& server;
            ~StopServer()
            {
                kill(server.GetId(), SIGTERM);
                server.Wait(20000);
            }
        } stopServer{server};
        // The designer shows on that display; this program stays offscreen.
        setenv("DISPLAY", display.c_str(), 1);
        // Meant for the program started later. Qt chose this program's own platform when its
        // application object was created, so the change does not reach it.
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // create_symlink fails when the path already exists, so anything left there is taken away
        // first.
        fs::remove(Designer());
        fs::create_symlink(QM_STAGEWRIGHT, Designer());

        CSelectProgressionDlg dialog;
        InDialog<CSelectProgressionDlg>([&] { dialog.DoModal(); }, [&](CSelectProgressionDlg& running) {
            ASSERT_EQ(running.GetProgressionCount(), 1);
            qm::test::CommandResult driven;
            // The designer command holds this thread until the designer has ended, so the clicks
            // and the closing have to come from another one. The thread must run before the
            // command is sent.
            std::thread driver([&] {
                driven = qm::test::RunCommand({"python3", QM_STAGEWRIGHT_DRIVER, "--make", display, "Made in Stagewright"},
                                              {}, std::chrono::seconds(120));
            });
            running.SendMessage(WM_COMMAND, MAKELONG(CSelectProgressionDlg::ID_DESIGNER, BN_CLICKED), 0);
            // `driven` is written by the other thread and may not be read before this join.
            driver.join();
            EXPECT_EQ(driven.exitCode, 0) << driven.output;
            ASSERT_EQ(running.GetProgressionCount(), 2) << "the progression made in the designer is offered";
            std::vector<std::string> names;
            for (int i = 0; i < 2; ++i)
                names.emplace_back(running.GetProgression(i)->name.GetString());
            // Sorted so that the check does not depend on the order in which the dialog lists
            // them.
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"Made in Stagewright", "P0"}));
            EXPECT_TRUE(fs::exists(m_root.Bin() / "Made in Stagewright.Progression"));
            running.EndDialog(IDCANCEL);
        });
        // The capture road's list reads the same file, with the two shots drawn from its teeth.
        qm::capture::CProgressionManager manager;
        // A separate manager reads the folder afresh, so the result does not rest on what the
        // dialog still has in memory.
        manager.Load();
        const int made = manager.IndexOfName("Made in Stagewright");
        // Stops on an unknown name, before a negative index can reach GetAt.
        ASSERT_GE(made, 0);
        const COSPToothProgression* progression = manager.GetAt(made);
        ASSERT_EQ(progression->entries.size(), 2u);
        // In binary 0x6 has bits 1 and 2 set, and 0x6000 has bits 13 and 14, so the two entries
        // have no tooth in common.
        EXPECT_EQ(progression->entries[0].teethSelection.adultTeeth, 0x6u);
        EXPECT_EQ(progression->entries[1].teethSelection.adultTeeth, 0x6000u);
    }

    qm::test::PluginRoot m_root;
    CStringArray m_savedRecent;
};

// Two previews make a row. Five progressions fill three rows, of which two are visible, so the
// scroll position runs from 0 to 3 - 2 = 1.
TEST_F(SelectProgression, FiveProgressionsScrollByRowsAndTheFourthPreviewHides)
{
    ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 5));
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); },
                                    [&](CSelectProgressionDlg& running) {
        ASSERT_EQ(running.GetProgressionCount(), 5);
        // Starts at -1, a value neither end may have, so a range that was not filled in is
        // noticed.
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
        // Looks for one sentence within the description and leaves the rest of its text free.
        EXPECT_NE(std::string(description).find("Progression contains 2 entries"), std::string::npos)
            << description.GetString();
        if (const char* docs = std::getenv("QM_CAPTURE_DOC_DIR")) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&running, std::string(docs) + "/select-progression.png"));
        }
        // One step moves by a whole row: preview k now shows progression 2 * 1 + k, so the first
        // three previews show 2, 3 and 4.
        ClickDownArrow(running.GetScrollBar());
        EXPECT_EQ(running.GetScrollBar().GetScrollPos(), 1);
        for (int k = 0; k < 3; ++k) {
            CString title;
            running.GetTitle(k).GetWindowText(title);
            EXPECT_EQ(title, running.GetProgression(2 + k)->name) << k;
        }
        // The fourth preview would need progression 5, which does not exist. It is disabled as
        // well as hidden, so it cannot be used to choose.
        EXPECT_FALSE(running.GetChart(3).IsWindowVisible());
        EXPECT_FALSE(running.GetChart(3).IsWindowEnabled());
        // The bar already stands at its highest position, so this click must change nothing.
        ClickDownArrow(running.GetScrollBar());
        EXPECT_EQ(running.GetScrollBar().GetScrollPos(), 1) << "clamped to the range";
        running.EndDialog(IDCANCEL);
    });
}

// Four progressions fill the two visible rows exactly, the largest number that needs no scroll
// bar.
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
        // Noted before the click, because choosing a preview ends the dialog. There is no
        // EndDialog here: the IDOK expected from DoModal comes from the click itself.
        chosenName = running.GetProgression(2)->name.GetString();
        ClickWindow(running.GetChart(2));
    });
    // Read from the dialog object after DoModal has returned. The object outlives its window, and
    // callers get the choice this way.
    EXPECT_EQ(fs::path(dialog.m_chosenPath.GetString()).filename(), chosenName + ".Progression");
    ASSERT_GT(theConfiguration.m_toothProgressions.GetCount(), 0);
    EXPECT_EQ(std::string(theConfiguration.m_toothProgressions.GetAt(0)), chosenName);

    // The next time it is listed first.
    CSelectProgressionDlg again;
    // The chosen progression stood at index 2 before, so finding it at 0 shows that the recently
    // used list was applied when the second dialog loaded.
    InDialog<CSelectProgressionDlg>([&] { again.DoModal(); }, [&](CSelectProgressionDlg& running) {
        EXPECT_EQ(std::string(running.GetProgression(0)->name), chosenName);
        running.EndDialog(IDCANCEL);
    });
}

// An empty folder brings a warning, but the dialog stays open with no previews, so the test has to
// end it itself.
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
    // Checked with ASSERT, as the next line reads the last box and an empty list has none.
    ASSERT_FALSE(m_root.boxes.empty());
    EXPECT_EQ(m_root.boxes.back().caption, "No Progressions Available");
}

// Sends the designer command first with a small script in the designer's place, then with no
// program there, and at the end with the real designer.
TEST_F(SelectProgression, TheDesignerCommandRunsStagewrightAndReloads)
{
    ASSERT_NO_FATAL_FAILURE(WriteProgressions(0, 4));
    // The script creates this file as its last act, so its presence shows that the script ran to
    // its end.
    const fs::path marker = m_root.Bin() / "designer-ran";
    // The designer lies beside the test program, which the other tests of
    // this fixture share while they run side by side: only this test
    // writes it, and only this test takes it away.
    struct RemoveDesigner {
        // Also runs when an ASSERT leaves the test early. The form of remove that takes an error
        // code does not throw, which matters in a destructor, and a file that is already gone is
        // no error.
        ~RemoveDesigner()
        {
            std::error_code ignored;
            fs::remove(Designer(), ignored);
        }
    } removeDesigner;
    {
        // The test's designer: leaves a fifth progression behind and a marker.
        std::ofstream script(Designer());
        // The paths stand in single quotes so that the shell takes a folder name with spaces as
        // one word.
        script << "#!/bin/sh\ncp '" << (m_root.Bin() / "P0.Progression").string() << "' '"
               << (m_root.Bin() / "Extra.Progression").string() << "'\ntouch '" << marker.string() << "'\n";
    }
    // The stream was closed at the end of the block above, so the script is complete on disk. It
    // still needs the execute right before it can be started.
    fs::permissions(Designer(), fs::perms::owner_all);
    CSelectProgressionDlg dialog;
    InDialog<CSelectProgressionDlg>([&] { dialog.DoModal(); }, [&](CSelectProgressionDlg& running) {
        ASSERT_EQ(running.GetProgressionCount(), 4);
        // The command's number goes in the low word and the click notification in the high word,
        // as a real button would send them. SendMessage returns after the command is handled, so
        // the checks can follow at once.
        running.SendMessage(WM_COMMAND, MAKELONG(CSelectProgressionDlg::ID_DESIGNER, BN_CLICKED), 0);
        EXPECT_TRUE(fs::exists(marker)) << "the program ended before the list was read";
        EXPECT_EQ(running.GetProgressionCount(), 5) << "read again";
        // The fifth progression needs a third row, so the reload has to bring up the scroll bar as
        // well as the new count.
        EXPECT_TRUE(running.GetScrollBar().IsWindowVisible());

        // Without the program nothing is read again.
        fs::remove(Designer());
        // Adds another file while the dialog is open. A list read again would now count 6, so the
        // 5 below shows that the command left it alone.
        ASSERT_NO_FATAL_FAILURE(WriteProgressions(10, 1));
        running.SendMessage(WM_COMMAND, MAKELONG(CSelectProgressionDlg::ID_DESIGNER, BN_CLICKED), 0);
        EXPECT_EQ(running.GetProgressionCount(), 5);
        running.EndDialog(IDCANCEL);
    });

    // The real designer in its place.
    RealDesignerOffersWhatWasMadeThere();
}


}  // namespace
