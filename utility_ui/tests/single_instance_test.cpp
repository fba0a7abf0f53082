// The single-instance guard between processes: the running instance is a
// child run of this test binary (a disabled "Child" case).
#include "utility_ui/single_instance.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "packet_socket_test_support.h"
#include "platform/process.h"
#include "testsupport/isolated_folders.h"

namespace single_instance_test {

namespace fs = std::filesystem;

const char* kName = "QuillmossKRM_Instance";
const char* kTitle = "Quillmoss KRM";
constexpr UINT kHandOver = 0x426;
// A handed-over command that waits wParam ms for the operator in a modal
// loop (the event loop runs), then answers lParam.
constexpr UINT kOperatorHandOver = 0x427;
// A handler that hangs wParam ms without running the event loop, then
// answers lParam.
constexpr UINT kHungHandOver = 0x428;

// The running instance's main window: answers the hand-over with the
// product of its parameters.
class MainWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kHandOver)
            return static_cast<LRESULT>(wParam) * lParam;
        if (message == kOperatorHandOver) {
            QEventLoop modal;
            QTimer::singleShot(static_cast<int>(wParam), &modal, &QEventLoop::quit);
            modal.exec();
            return lParam;
        }
        if (message == kHungHandOver) {
            std::this_thread::sleep_for(std::chrono::milliseconds(wParam));
            return lParam;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

mode_t ModeOf(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 07777;
}

// Every test has a runtime folder of its own, as a login session gives one.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        fs::permissions(m_runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        setenv("QM_INSTANCE_READY", (m_runtime.path() / "ready").c_str(), 1);
        unsetenv("DISPLAY");  // only this program's instances take part
    }

    // Starts the running instance and waits until it serves.
    void StartFirstInstance()
    {
        ASSERT_EQ(m_first.Start({"/proc/self/exe", "--gtest_filter=SingleInstanceChild.DISABLED_RunUntilKilled",
                                 "--gtest_also_run_disabled_tests"}),
                  ERROR_SUCCESS);
        ASSERT_TRUE(RunUntil([&] { return fs::exists(m_runtime.path() / "ready"); }));
    }

    qm::test::SavedEnvironment m_environment{"XDG_RUNTIME_DIR", "QM_INSTANCE_READY", "DISPLAY"};
    qm::test::TempFolder m_runtime{"qm-runtime"};
    qm::platform::ChildProcess m_first;
};

TEST_F(SingleInstanceTest, SecondInstanceFindsTheFirstHandsOverAndOutlivesItsKill)
{
    StartFirstInstance();
    // The guard and its channel are the user's alone.
    EXPECT_EQ(ModeOf(COSPInstanceLock::LockPath(kName)), 0600u);
    EXPECT_EQ(ModeOf(COSPInstanceChannel::ChannelPath(kName)) & 077, 0u);

    COSPSingleInstance guard;
    EXPECT_FALSE(guard.Create(kName, nullptr, nullptr, FALSE));
    EXPECT_FALSE(guard.IsClassRegistered());
    EXPECT_FALSE(guard.Create(kName, nullptr, nullptr, FALSE));

    HWND running = OSPFindInstanceWindow(kName, nullptr);
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(::SendMessage(running, kHandOver, 6, 7), 42);
    EXPECT_EQ(OSPFindInstanceWindow("", kTitle), running);
    EXPECT_EQ(OSPFindInstanceWindow("Another_Class", nullptr), nullptr);
    EXPECT_EQ(OSPFindInstanceWindow("Another_Class", kTitle), running);
    EXPECT_EQ(OSPFindInstanceWindow(nullptr, "Another title"), nullptr);
    EXPECT_TRUE(OSPActivateInstanceWindow(running));

    ASSERT_TRUE(m_first.Terminate());  // SIGKILL: nothing is cleaned up
    EXPECT_EQ(OSPFindInstanceWindow(kName, kTitle), nullptr);
    guard.Release();
    EXPECT_TRUE(guard.Create(kName, nullptr, nullptr, FALSE));
    EXPECT_TRUE(guard.IsClassRegistered());
    EXPECT_EQ(ModeOf(COSPInstanceLock::LockPath(kName)), 0600u);
}

// The second start waits for a handed-over command for as long as the
// running instance is working on it, even when a dialog keeps it longer than
// the caller's silence limit; a running instance whose event loop stands
// still is given up after the limit.
TEST_F(SingleInstanceTest, AHandOverIsAnsweredAfterAModalLoopLongerThanTheLimitAndAHungOneIsGivenUp)
{
    StartFirstInstance();
    COSPSingleInstance guard;
    EXPECT_FALSE(guard.Create(kName, nullptr, nullptr, FALSE));
    HWND running = OSPFindInstanceWindow(kName, nullptr);
    ASSERT_NE(running, nullptr);

    const int saved = COSPInstanceChannel::SilenceLimit();
    COSPInstanceChannel::SetSilenceLimit(1000);
    struct Case {
        const char* what;
        UINT message;
        WPARAM handlerMs;
        LRESULT expected;
    };
    const Case cases[] = {
        {"a modal loop three times the limit", kOperatorHandOver, 3000, 5},
        {"a handler that hangs past the limit", kHungHandOver, 2500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(::SendMessage(running, c.message, c.handlerMs, 5), c.expected);
    }
    COSPInstanceChannel::SetSilenceLimit(saved);
    // The hung handler has returned by now; the instance answers again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    EXPECT_EQ(::SendMessage(running, kHandOver, 6, 7), 42);
    EXPECT_TRUE(m_first.Terminate());
}

TEST_F(SingleInstanceTest, InOneProcessTheFirstGuardHoldsAndItsWindowIsFound)
{
    COSPSingleInstance first, second;
    ASSERT_TRUE(first.Create(kName, nullptr, nullptr, TRUE));
    EXPECT_TRUE(first.IsClassRegistered());
    EXPECT_FALSE(second.Create(kName, nullptr, nullptr, FALSE));
    EXPECT_EQ(OSPFindInstanceWindow(kName, nullptr), nullptr);  // no window yet

    MainWindow window;
    ASSERT_TRUE(window.Create(nullptr, kTitle, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    first.SetInstanceWindow(&window);
    EXPECT_EQ(OSPFindInstanceWindow(kName, nullptr), window.GetSafeHwnd());
    EXPECT_EQ(OSPFindInstanceWindow(nullptr, kTitle), window.GetSafeHwnd());
    EXPECT_TRUE(OSPActivateInstanceWindow(window.GetSafeHwnd()));

    first.Release();
    EXPECT_FALSE(first.IsFirstInstance());
    EXPECT_EQ(OSPFindInstanceWindow(kName, kTitle), nullptr);
    EXPECT_FALSE(fs::exists(COSPInstanceChannel::ChannelPath(kName)));
}

TEST(SingleInstanceChild, DISABLED_RunUntilKilled)
{
    qm::platform::ui::EnsureApplication();
    COSPSingleInstance guard;
    if (!guard.Create(kName, nullptr, nullptr, FALSE) || !guard.IsClassRegistered())
        std::_Exit(3);
    MainWindow window;
    if (!window.Create(nullptr, kTitle, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0))
        std::_Exit(3);
    guard.SetInstanceWindow(&window);
    std::ofstream(std::getenv("QM_INSTANCE_READY")) << "ready";
    RunUntil([] { return false; }, 120000);
    std::_Exit(4);
}

}  // namespace single_instance_test
