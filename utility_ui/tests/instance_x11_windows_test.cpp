// Other programs' top-level windows on X11: a private Xvfb server with an
// xmessage window on it.
#include "utility_ui/instance_x11_windows.h"

#include <signal.h>

#include <gtest/gtest.h>
#include "testsupport/peer.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "packet_socket_test_support.h"
#include "platform/process.h"
#include "testsupport/isolated_folders.h"
#include "utility_ui/single_instance.h"
#include "utility_ui/window_search.h"

namespace instance_x11_windows_test {

namespace fs = std::filesystem;

bool Installed(const char* program)
{
    return fs::exists(std::string("/usr/bin/") + program);
}

class X11WindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(Installed("Xvfb") && Installed("xmessage"), "Xvfb or xmessage");
        qm::platform::ui::EnsureApplication();
        fs::permissions(m_runtime.path(), fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        // A display number nobody uses; a server that loses the race for it ends.
        for (int display = 70 + static_cast<int>(getpid() % 50); display < 200 && m_display.empty(); ++display) {
            std::string name = ":" + std::to_string(display);
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display)) ||
                fs::exists("/tmp/.X" + std::to_string(display) + "-lock"))
                continue;
            qm::platform::ChildProcess server;
            if (server.Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0", "320x240x24"}) !=
                ERROR_SUCCESS)
                break;
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            bool up = RunUntil([&] { return fs::exists(socket) || server.Wait(0) == WAIT_OBJECT_0; }, 20000);
            if (up && server.Wait(0) != WAIT_OBJECT_0) {
                m_server = std::move(server);
                m_display = name;
            }
        }
        ASSERT_FALSE(m_display.empty());
        setenv("DISPLAY", m_display.c_str(), 1);
    }
    void TearDown() override
    {
        m_program.Terminate();
        m_second.Terminate();
        if (m_server.IsStarted()) {
            kill(m_server.GetId(), SIGTERM);  // lets it remove its lock and socket
            m_server.Wait(20000);
        }
    }

    // Starts xmessage with the instance name and title until its window is
    // shown on the display: it names its window before it maps it, and only
    // mapped windows are listed (a server whose socket is there may still
    // refuse its first client: a program that gave up is started again).
    bool StartProgram(qm::platform::ChildProcess& program, const char* name, const char* title)
    {
        const auto start = [&] {
            return program.Start({"/usr/bin/xmessage", "-name", name, "-title", title, "hello"}) == ERROR_SUCCESS;
        };
        if (!start())
            return false;
        return RunUntil([&] {
            if (program.Wait(0) == WAIT_OBJECT_0)
                start();
            for (const OSPX11TopLevelWindow& window : OSPListX11TopLevelWindows())
                if (std::strcmp(window.instanceName, name) == 0)
                    return true;
            return false;
        });
    }

    qm::test::SavedEnvironment m_environment{"DISPLAY", "XDG_RUNTIME_DIR"};
    qm::test::TempFolder m_runtime{"qm-runtime"};
    qm::platform::ChildProcess m_server, m_program, m_second;
    std::string m_display;
};

TEST_F(X11WindowsTest, AnotherProgramsWindowIsFoundByClassOrTitleAndActivated)
{
    EXPECT_EQ(OSPFindX11TopLevelWindow("Xmessage", nullptr), 0u);
    const auto startProgram = [&] {
        return m_program.Start({"/usr/bin/xmessage", "-name", "qmforeign", "-title", "Foreign Program", "hello"});
    };
    ASSERT_EQ(startProgram(), ERROR_SUCCESS);
    unsigned long window = 0;
    // A server whose socket is there may still refuse its first client: a
    // program that gave up is started again.
    ASSERT_TRUE(RunUntil([&] {
        if (m_program.Wait(0) == WAIT_OBJECT_0)
            startProgram();
        return (window = OSPFindX11TopLevelWindow("Xmessage", nullptr)) != 0;
    }));
    EXPECT_EQ(OSPFindX11TopLevelWindow("qmforeign", nullptr), window);
    EXPECT_EQ(OSPFindX11TopLevelWindow(nullptr, "Foreign Program"), window);
    EXPECT_EQ(OSPFindX11TopLevelWindow("", "Foreign"), 0u);
    EXPECT_EQ(OSPFindX11TopLevelWindow("NoSuchClass", "Foreign Program"), window);

    HWND found = OSPFindInstanceWindow("Xmessage", nullptr);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(OSPFindInstanceWindow(nullptr, "Foreign Program"), found);
    EXPECT_EQ(::SendMessage(found, WM_USER + 1, 1, 2), 0);  // another program takes no messages
    EXPECT_TRUE(OSPActivateInstanceWindow(found));

    unsetenv("DISPLAY");
    EXPECT_EQ(OSPFindX11TopLevelWindow("Xmessage", "Foreign Program"), 0u);
}

tagOSPWindowCriteria Criteria(const char* title, const char* className, bool children = false)
{
    tagOSPWindowCriteria criteria{};
    criteria.searchChildren = children ? TRUE : FALSE;
    std::strcpy(criteria.title, title);
    std::strcpy(criteria.className, className);
    std::strcpy(criteria.childClassName, children ? "a" : "");
    return criteria;
}

TEST_F(X11WindowsTest, WindowSearchSeesOtherProgramsTopLevelWindowsTopFirst)
{
    EXPECT_TRUE(OSPListX11TopLevelWindows().empty());
    ASSERT_TRUE(StartProgram(m_program, "qmfirst", "Foreign One"));
    ASSERT_TRUE(StartProgram(m_second, "qmsecond", "Foreign Two"));
    const std::vector<OSPX11TopLevelWindow> windows = OSPListX11TopLevelWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_STREQ(windows[0].title, "Foreign Two");  // mapped last: on top
    EXPECT_STREQ(windows[0].className, "Xmessage");
    EXPECT_STREQ(windows[0].instanceName, "qmsecond");
    EXPECT_STREQ(windows[1].title, "Foreign One");

    struct Case {
        const char* title;
        const char* className;
        const char* expected;  // the found window's title; null: none
    };
    const Case cases[] = {
        {"FOREIGN", "", "Foreign Two"},     // both match: the top one
        {"", "xmess", "Foreign Two"},       // part of the WM_CLASS class
        {"", "QMFIRST", "Foreign One"},     // or of the instance name
        {"one", "Xmessage", "Foreign One"},
        {"one", "qmsecond", nullptr},
        {"three", "", nullptr},
    };
    for (const Case& c : cases) {
        const tagOSPWindowCriteria criteria = Criteria(c.title, c.className);
        CString text;
        HWND found = nullptr;
        EXPECT_EQ(OSPFindWindow(&criteria, &text, &found), c.expected != nullptr) << c.title << "/" << c.className;
        if (c.expected == nullptr)
            continue;
        EXPECT_STREQ(text, c.expected);
        CString title, className;
        OSPGetWindowTitleAndClass(found, title, className);
        EXPECT_STREQ(title, c.expected);
        EXPECT_STREQ(className, "Xmessage");
        EXPECT_EQ(::SendMessage(found, WM_USER + 1, 1, 2), 0);  // another program takes no messages
    }

    // The same window is the same stand-in, also for the instance search,
    // which activates it.
    const tagOSPWindowCriteria first = Criteria("Foreign One", "");
    HWND found = nullptr;
    ASSERT_TRUE(OSPFindWindow(&first, nullptr, &found));
    EXPECT_EQ(OSPFindInstanceWindow("qmfirst", nullptr), found);
    EXPECT_TRUE(OSPActivateInstanceWindow(found));

    // Controls inside other programs' windows are out of reach.
    const tagOSPWindowCriteria control = Criteria("Foreign", "", true);
    EXPECT_FALSE(OSPFindWindow(&control, nullptr, &found));

    // Our own matching window comes first, and the stand-ins are no windows of ours.
    CWnd own;
    ASSERT_TRUE(own.CreateEx(0, "Ours", "Foreign Look-alike", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    const tagOSPWindowCriteria any = Criteria("foreign", "");
    ASSERT_TRUE(OSPFindWindow(&any, nullptr, &found));
    EXPECT_EQ(found, own.GetSafeHwnd());
    own.DestroyWindow();
    m_second.Terminate();
    ASSERT_TRUE(RunUntil([&] { return OSPListX11TopLevelWindows().size() == 1; }));
    const tagOSPWindowCriteria second = Criteria("Foreign Two", "");
    EXPECT_FALSE(OSPFindWindow(&second, nullptr, &found));
}

}  // namespace instance_x11_windows_test
