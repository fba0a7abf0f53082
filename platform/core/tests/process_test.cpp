/*
 * Checks Windows-style environment and process calls on a system with POSIX processes and /proc.
 * The environment tests set variables in this process, read them back through caller-sized buffers
 * and compare some results with getenv. The child tests start small standard programs and follow
 * the order Start, Wait, GetExitCode, including what the later calls return when nothing was
 * started. The process list is checked by finding a running child and this process itself in it.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace process_test {

using qm::platform::ChildProcess;

// Owns a fresh folder for one test and removes it with its contents when the test's scope ends,
// early returns included.
class TempFolder {
public:
    TempFolder()
    {
        // The pattern is a named string because mkdtemp changes its characters in place.
        std::string pattern = (fs::temp_directory_path() / "qm-process-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

TEST(Environment, BufferRules)
{
    ASSERT_TRUE(SetEnvironmentVariable("QM_TEST_VALUE", "abc"));
    char buffer[8] = "zzzzzzz";
    // "abc" needs four bytes with its terminator. A size of 3 returns 4 and leaves the buffer
    // alone; a size of 4 returns 3. A result above the size passed in therefore means that nothing
    // was copied.
    EXPECT_EQ(GetEnvironmentVariable("QM_TEST_VALUE", buffer, 3), 4u);  // size with terminator
    EXPECT_STREQ(buffer, "zzzzzzz");
    EXPECT_EQ(GetEnvironmentVariable("QM_TEST_VALUE", buffer, 4), 3u);  // length without it
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(GetEnvironmentVariable("QM_TEST_VALUE", nullptr, 0), 4u);

    // A return of 0 can also mean an empty value, so the last error is cleared first to make the
    // "not found" code count. Names are matched with their case.
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariable("qm_test_value", buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);

    // An empty value still defines the variable: 0 comes back and the buffer gets just a
    // terminator. A null value removes it.
    ASSERT_TRUE(SetEnvironmentVariable("QM_TEST_VALUE", ""));
    EXPECT_EQ(GetEnvironmentVariable("QM_TEST_VALUE", buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "");
    ASSERT_TRUE(SetEnvironmentVariable("QM_TEST_VALUE", nullptr));
    EXPECT_EQ(getenv("QM_TEST_VALUE"), nullptr);

    EXPECT_FALSE(SetEnvironmentVariable("A=B", "x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetEnvironmentVariable("", "x"));
}

TEST(Environment, ExpandsDefinedReferencesOnly)
{
    ASSERT_TRUE(SetEnvironmentVariable("QM_X", "ex"));
    ASSERT_TRUE(SetEnvironmentVariable("QM_EMPTY", ""));
    SetEnvironmentVariable("QM_UNDEFINED", nullptr);
    struct Case {
        const char* text;
        const char* expected;
    };
    // An undefined reference stays as written and uses up its closing percent sign. In
    // "%QM_UNDEFINED%QM_X%" that sign does not open a new reference, so QM_X is not expanded.
    const Case cases[] = {
        {"%QM_X%", "ex"},
        {"a%QM_X%b%QM_X%", "aexbex"},
        {"%QM_UNDEFINED%", "%QM_UNDEFINED%"},
        {"%QM_UNDEFINED%QM_X%", "%QM_UNDEFINED%QM_X%"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"[%QM_EMPTY%]", "[]"},
        {"%qm_x%", "%qm_x%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char buffer[64];
        const DWORD needed = ExpandEnvironmentStrings(c.text, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, c.expected) << c.text;
        EXPECT_EQ(needed, std::string(c.expected).size() + 1) << c.text;
    }
    char small[3] = "zz";
    // "%QM_X%!" becomes "ex!", four bytes with the terminator. Three bytes are too few, so the
    // buffer keeps its old text and the needed size is returned.
    EXPECT_EQ(ExpandEnvironmentStrings("%QM_X%!", small, sizeof(small)), 4u);
    EXPECT_STREQ(small, "zz");
}

TEST(Environment, StringsFollowTheBlock)
{
    ASSERT_TRUE(SetEnvironmentVariable("QM_BLOCK_ENTRY", "a=b"));
    // The value itself holds an equals sign, so an entry has to be split at its first one.
    const auto strings = qm::platform::GetEnvironmentStrings();
    EXPECT_NE(std::find(strings.begin(), strings.end(), "QM_BLOCK_ENTRY=a=b"), strings.end());
    std::string value;
    EXPECT_TRUE(qm::platform::GetEnvironmentValue("QM_BLOCK_ENTRY", value));
    EXPECT_EQ(value, "a=b");
    SetEnvironmentVariable("QM_BLOCK_ENTRY", nullptr);
    EXPECT_FALSE(qm::platform::GetEnvironmentValue("QM_BLOCK_ENTRY", value));
}

TEST(ChildProcess, ExitCodesWithoutAShell)
{
    struct Case {
        std::vector<std::string> arguments;
        DWORD exitCode;
    };
    const Case cases[] = {
        {{"true"}, 0},
        {{"false"}, 1},
        {{"/bin/sh", "-c", "exit 7"}, 7},
    };
    for (const Case& c : cases) {
        ChildProcess child;
        ASSERT_EQ(child.Start(c.arguments), ERROR_SUCCESS) << c.arguments[0];
        EXPECT_EQ(child.Wait(INFINITE), WAIT_OBJECT_0);
        // The odd starting value shows up in the comparison if GetExitCode reports success without
        // writing a code.
        DWORD code = 12345;
        ASSERT_TRUE(child.GetExitCode(code));
        EXPECT_EQ(code, c.exitCode) << c.arguments[0];
    }
}

TEST(ChildProcess, ArgumentsReachTheProgramUnchanged)
{
    TempFolder folder;
    // A shell would run the command substitution and cut at the semicolon.
    const fs::path target = folder.path / "a b;$(touch injected)*";
    ChildProcess child;
    ASSERT_EQ(child.Start({"touch", target.string()}), ERROR_SUCCESS);
    ASSERT_EQ(child.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(fs::exists(folder.path / "injected"));
    // An unquoted substitution would run in the child's current folder, which is this process's
    // own, so that place is checked as well.
    EXPECT_FALSE(fs::exists("injected"));
}

TEST(ChildProcess, RunsInTheWorkingFolder)
{
    TempFolder folder;
    ChildProcess child;
    // The file name is relative, so it lands in the folder only if the child runs with that
    // working folder.
    ASSERT_EQ(child.Start({"touch", "relative.txt"}, folder.path.string()), ERROR_SUCCESS);
    ASSERT_EQ(child.Wait(INFINITE), WAIT_OBJECT_0);
    EXPECT_TRUE(fs::exists(folder.path / "relative.txt"));
}

TEST(ChildProcess, StartFailures)
{
    ChildProcess child;
    // A program that cannot be run has to fail in Start itself, not later as an exit code, and
    // must leave the object as not started.
    EXPECT_EQ(child.Start({"/nonexistent/qm-no-such-program"}), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(child.IsStarted());
    EXPECT_EQ(child.Start({"qm-no-such-program-in-path"}), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(child.Start({}), ERROR_INVALID_PARAMETER);
    DWORD code = 0;
    EXPECT_FALSE(child.GetExitCode(code));
    EXPECT_EQ(child.Wait(0), WAIT_FAILED);
}

TEST(ChildProcess, TimeOutStillActiveAndTerminate)
{
    ChildProcess child;
    ASSERT_EQ(child.Start({"sleep", "30"}), ERROR_SUCCESS);
    // A wait of 0 only polls. The child sleeps far longer than both waits, so both must time out.
    EXPECT_EQ(child.Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(child.Wait(20), WAIT_TIMEOUT);
    DWORD code = 0;
    ASSERT_TRUE(child.GetExitCode(code));
    EXPECT_EQ(code, STILL_ACTIVE);

    // The running child is listed with this process as its parent.
    const auto processes = qm::platform::EnumerateProcesses();
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&](const qm::platform::ProcessEntry& e) { return e.id == child.GetId(); });
    ASSERT_NE(found, processes.end());
    EXPECT_EQ(found->parentId, getpid());
    EXPECT_EQ(found->name, "sleep");

    ASSERT_TRUE(child.Terminate());
    // A wait of 0 succeeds here only if the child's end can already be seen when Terminate
    // returns.
    EXPECT_EQ(child.Wait(0), WAIT_OBJECT_0);
    ASSERT_TRUE(child.GetExitCode(code));
    // Death by a signal is reported as 128 plus its number, as shells do: signal 9 gives 137.
    EXPECT_EQ(code, 128u + 9u);
}

TEST(ProcessList, HoldsThisProcessInIdOrder)
{
    const auto processes = qm::platform::EnumerateProcesses();
    ASSERT_FALSE(processes.empty());
    EXPECT_TRUE(std::is_sorted(processes.begin(), processes.end(),
                               [](const auto& a, const auto& b) { return a.id < b.id; }));
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const qm::platform::ProcessEntry& e) { return e.id == getpid(); });
    ASSERT_NE(self, processes.end());
    // The kernel's own link names the running program, which gives a value to compare that does
    // not come from the list.
    EXPECT_EQ(self->executablePath, fs::read_symlink("/proc/self/exe").string());
}

}  // namespace process_test
