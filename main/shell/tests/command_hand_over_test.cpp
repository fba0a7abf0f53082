// The hand-over between real processes: the running instance and the second
// starts are child runs of this test binary (disabled "HandOverChild" cases).
#include "shell/command_hand_over.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "recording_main_dialog.h"
#include "shell/application_command_line.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "utility_ui/single_instance.h"

namespace {

namespace fs = std::filesystem;
using qm::test::RunUntil;

// The running instance's main window: runs each record it is told of and
// writes what arrived, and what it did, to the log.
class FirstInstanceWindow : public CWnd {
public:
    FirstInstanceWindow(CApplicationCommandLine& commandLine, qm::test::RecordingMainDialog& dialog)
        : m_commandLine(commandLine), m_dialog(dialog)
    {
    }
    // The message only announces a record; ReceiveCommandLineRecord fetches it and works through
    // m_commandLine. A record that cannot be received leaves no line in the log.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_QM_COMMAND_RECORD)
            return CWnd::WindowProc(message, wParam, lParam);
        // Taken before the record is received, because running the command could change the
        // window's state.
        const bool minimized = GetWidget() && GetWidget()->isMinimized();
        // Without this, the first call logged below could belong to an earlier record.
        m_dialog.calls.clear();
        tagCommandLineRecord record;
        if (!ReceiveCommandLineRecord(m_commandLine, &record))
            return 1;
        // Opened for appending and closed again on return, so each line is in the file before the
        // message counts as handled. A line reads like "S|JONES|minimized=1|", with nothing after
        // the last bar when the dialog was not called.
        std::ofstream log(std::getenv("QM_HANDOVER_LOG"), std::ios::app);
        log << CommandLineRecordName(record).str() << "|" << CommandLineRecordParameters(record).str()
            << "|minimized=" << minimized << "|" << (m_dialog.calls.empty() ? "" : m_dialog.calls.front()) << "\n";
        return 1;
    }

private:
    // Both references are borrowed, so their objects must outlive the window; the child run
    // declares them before it.
    CApplicationCommandLine& m_commandLine;
    qm::test::RecordingMainDialog& m_dialog;
};

// The test process only starts the others and compares results. It reaches them through
// environment variables, which must be set before a child starts, and through files in the runtime
// folder.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // A runtime directory has to be accessible to its owner alone, which is mode 0700.
        fs::permissions(m_runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        setenv("QM_INSTANCE_READY", (m_runtime.path() / "ready").c_str(), 1);
        setenv("QM_HANDOVER_LOG", (m_runtime.path() / "log").c_str(), 1);
        unsetenv("DISPLAY");
        ASSERT_EQ(m_first.Start({"/proc/self/exe", "--gtest_filter=HandOverChild.DISABLED_FirstInstance",
                                 "--gtest_also_run_disabled_tests"}),
                  ERROR_SUCCESS);
        // The ready file appears only once the first instance has registered its window. A second
        // start before that could find nobody to deliver to.
        ASSERT_TRUE(RunUntil([&] { return fs::exists(m_runtime.path() / "ready"); }, 30000));
    }
    // The first instance would otherwise go on waiting for records until its own time limit.
    void TearDown() override { m_first.Terminate(); }

    // Starts a second instance with the arguments (joined by a unit separator).
    void StartSecond(qm::platform::ChildProcess& child, const std::vector<std::string>& arguments)
    {
        std::string joined;
        // The separator follows each argument, the last one included: "/h" and "/S" become
        // "/h\x1f/S\x1f". Spaces, commas and semicolons inside an argument thus need no quoting.
        for (const std::string& argument : arguments)
            joined += argument + "\x1f";
        // Overwritten by the next call, which is harmless since a started child has its own copy
        // of the environment.
        setenv("QM_SECOND_ARGUMENTS", joined.c_str(), 1);
        ASSERT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=HandOverChild.DISABLED_SecondInstance",
                               "--gtest_also_run_disabled_tests"}),
                  ERROR_SUCCESS);
    }
    DWORD ExitCodeOf(qm::platform::ChildProcess& child)
    {
        EXPECT_EQ(child.Wait(30000), WAIT_OBJECT_0);
        // 99 is a code none of the child runs exits with, so a failed query is not mistaken for a
        // result.
        DWORD code = 99;
        EXPECT_TRUE(child.GetExitCode(code));
        return code;
    }
    // A log that does not exist yields an empty list, which is also what is seen when no record
    // arrived.
    std::vector<std::string> Log() const
    {
        std::ifstream in(m_runtime.path() / "log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Constructed before SetUp changes the variables, so it sees their earlier values. Destruction
    // runs in reverse: the process object goes before the folder its child writes to.
    qm::test::SavedEnvironment m_environment{"XDG_RUNTIME_DIR", "QM_INSTANCE_READY", "QM_HANDOVER_LOG", "DISPLAY",
                                             "QM_SECOND_ARGUMENTS"};
    qm::test::TempFolder m_runtime{"qm-handover"};
    qm::platform::ChildProcess m_first;
};

// The parameter contains spaces, commas and semicolons and must arrive as one unchanged text. The
// first instance shows its window minimized, yet the log says minimized=0: without /h the window
// is no longer minimized when the record is handled.
TEST_F(HandOverTest, BridgedCaptureRunsInTheFirstAndTheSecondExitsZero)
{
    qm::platform::ChildProcess second;
    const std::string result = (m_runtime.path() / "bridge.txt").string();
    StartSecond(second, {"/BRIDGEDCAPTURE", "SMITH, JOHN::12;QMHandOverEvent;" + result + ";Intraoral;T"});
    EXPECT_EQ(ExitCodeOf(second), 0u);
    EXPECT_EQ(Log(), (std::vector<std::string>{"BRIDGEDCAPTURE|SMITH, JOHN::12;QMHandOverEvent;" + result +
                                               ";Intraoral;T|minimized=0|ShowPage 132 capture"}));
}

// Texts that fill the record arrive whole; a command one character longer
// is not handed over cut (it could run with another patient or write
// another file than its caller named): the second start refuses it, says so
// and ends non-zero, and the commands around it still arrive.
TEST_F(HandOverTest, TextsThatFillTheRecordArriveWholeAndLongerOnesAreRefused)
{
    // The fields hold 32 and 1280 characters, so these are the longest texts that leave room for
    // the terminator.
    const std::string fullName(31, 'N'), fullValue(1279, 'v');
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> arrived;
        DWORD exitCode;
    } cases[] = {
        {{"/h", "/" + fullName, fullValue, "/S", "JONES"},
         {"h||minimized=1|", fullName + "|" + fullValue + "|minimized=1|", "S|JONES|minimized=1|"},
         0},
        {{"/h", "/S", fullValue + "v", "/S", "JONES"}, {"h||minimized=1|", "S|JONES|minimized=1|"}, 5},
        {{"/h", "/" + fullName + "N", "x", "/S", "JONES"}, {"h||minimized=1|", "S|JONES|minimized=1|"}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        // One first instance serves all cases and keeps appending, so each case starts with a
        // fresh log.
        fs::remove(m_runtime.path() / "log");
        qm::platform::ChildProcess second;
        StartSecond(second, c.arguments);
        EXPECT_EQ(ExitCodeOf(second), c.exitCode);
        EXPECT_EQ(Log(), c.arrived);
    }
}

// The second sender starts without waiting for the first. Each sends 25 pairs of /h and /S, which
// makes 50 records per sender and 100 lines in total.
TEST_F(HandOverTest, TwoSecondStartsTogetherDeliverTheirOwnRecordsUnmixed)
{
    std::vector<std::string> a, b;
    for (int i = 0; i < 25; ++i) {
        a.insert(a.end(), {"/h", "/S", "A" + std::to_string(i)});
        b.insert(b.end(), {"/h", "/S", "B" + std::to_string(i)});
    }
    qm::platform::ChildProcess first, second;
    StartSecond(first, a);
    StartSecond(second, b);
    EXPECT_EQ(ExitCodeOf(first), 0u);
    EXPECT_EQ(ExitCodeOf(second), 0u);
    const std::vector<std::string> log = Log();
    // Has to stop the test on failure, because fixed positions in the log are read next.
    ASSERT_EQ(log.size(), 100u);
    // One sender's records all come before the other's, each in its order.
    const char firstSender = log[1][2];
    // Either sender may win, so the winner is taken from the log: in "S|A0|minimized=1|" the
    // character at index 2 is the A.
    for (size_t i = 0; i < log.size(); ++i) {
        const char sender = i < 50 ? firstSender : (firstSender == 'A' ? 'B' : 'A');
        const std::string expected = i % 2 == 0 ? "h||minimized=1|"
                                                : std::string("S|") + sender + std::to_string(i % 50 / 2) +
                                                      "|minimized=1|";
        EXPECT_EQ(log[i], expected) << i;
    }
}

TEST(HandOverRecord, ZeroFilledAndCut)
{
    tagCommandLineRecord record;
    // Filled with a non-zero pattern, so zeros found later must have been written by
    // FillCommandLineRecord.
    std::memset(&record, 0xAB, sizeof record);
    FillCommandLineRecord(record, "P", "SMITH");
    EXPECT_STREQ(record.name, "P");
    EXPECT_STREQ(record.parameters, "SMITH");
    // "P" and its terminator take indexes 0 and 1, so the padding starts at 2; for "SMITH" it
    // starts at 6.
    for (size_t i = 2; i < sizeof record.name; ++i)
        EXPECT_EQ(record.name[i], 0) << i;
    for (size_t i = 6; i < sizeof record.parameters; ++i)
        ASSERT_EQ(record.parameters[i], 0) << i;
    // Null texts are accepted and give an empty name.
    FillCommandLineRecord(record, nullptr, nullptr);
    EXPECT_EQ(CommandLineRecordName(record), "");
    // A record from outside without terminators is read within its fields.
    std::memset(&record, 'x', sizeof record);
    // With no terminator in the record, the length must come from the field size; reading on to
    // the next zero would run past the name into whatever follows.
    EXPECT_EQ(CommandLineRecordName(record).GetLength(), 32);
    EXPECT_EQ(CommandLineRecordParameters(record).GetLength(), 1280);
}

// Started by the fixture through the test filter, as the running instance. It leaves through _Exit
// with its own codes, 3 when it could not start and 4 when nobody ended it in time.
TEST(HandOverChild, DISABLED_FirstInstance)
{
    qm::platform::ui::EnsureApplication();
    CApplicationCommandLine commandLine;
    commandLine.Parse({"QuillmossKRM"});
    COSPSingleInstance guard;
    // 1 means this process is the first instance. On anything else it exits before writing the
    // ready file, and SetUp fails.
    if (CheckFirstInstance(guard, commandLine) != 1)
        std::_Exit(3);
    qm::test::RecordingMainDialog dialog;
    FirstInstanceWindow window(commandLine, dialog);
    if (!window.Create(nullptr, "RIZadiriv", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0))
        std::_Exit(3);
    // Starting minimized lets the log show whether a hand-over brought the window up.
    window.ShowWindow(SW_SHOWMINIMIZED);
    // Must come before the ready file, since second starts may arrive as soon as that exists.
    guard.SetInstanceWindow(&window);
    std::ofstream(std::getenv("QM_INSTANCE_READY")) << "ready";
    // The condition is never met; the call just keeps events running so the window can receive
    // records until the fixture terminates the process.
    RunUntil([] { return false; }, 120000);
    std::_Exit(4);
}

TEST(HandOverChild, DISABLED_SecondInstance)
{
    qm::platform::ui::EnsureApplication();
    // The program name comes first, as in the first instance's command line, and the arguments
    // from the test follow it.
    std::vector<CString> arguments = {"QuillmossKRM"};
    std::stringstream joined(std::getenv("QM_SECOND_ARGUMENTS"));
    for (std::string argument; std::getline(joined, argument, '\x1f');)
        arguments.emplace_back(argument);
    CApplicationCommandLine commandLine;
    commandLine.Parse(arguments);
    COSPSingleInstance guard;
    // 0 means the commands were handed over. Any other result, a refused command or becoming the
    // first instance included, is reported to the parent as 5.
    std::_Exit(CheckFirstInstance(guard, commandLine) == 0 ? 0 : 5);
}

}  // namespace
