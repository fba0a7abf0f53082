// A private X server for the tests whose subject the offscreen platform
// cannot show (the stacking of windows, the pointer's real way to a window):
// Xvfb on a display number the server picks itself, and on request a window
// manager that keeps stay-on-top windows in a layer of their own, as the
// operator's desktop does. Both are stopped by their process ids. What the
// server itself shows (the manager's stacking, the window under a point,
// where a window is) is read from it, because the program learns of the
// manager's mapping, moving and restacking only later. Needs Xvfb and
// xdpyinfo; the window manager openbox, xprop and xev; XDoTool and
// TopLevelAt xdotool; ScreenOrigin, TopLevelOf and Describe xwininfo.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testsupport/peer_process.h"

namespace qm::test {

class PrivateDisplay {
public:
    // Starts the server; Name() stays empty when it did not come up.
    explicit PrivateDisplay(const std::string& screen = "1024x768x24")
    {
        // A number that no server, nor the lock or socket of one that died,
        // holds; one that loses the race for it to another test ends, and
        // the next number is tried. (-displayfd would pick one itself, but
        // takes a number whose stale socket is left and then waits forever.)
        for (int number = 120 + static_cast<int>(::getpid() % 100); number < 400 && m_name.empty(); ++number) {
            const std::string digits = std::to_string(number);
            if (::access(("/tmp/.X11-unix/X" + digits).c_str(), F_OK) == 0 ||
                ::access(("/tmp/.X" + digits + "-lock").c_str(), F_OK) == 0)
                continue;
            // -noreset: a server whose last client leaves resets itself and
            // refuses the clients that come meanwhile.
            auto server = std::make_unique<PeerProcess>(
                std::vector<std::string>{"Xvfb", ":" + digits, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < deadline) {
                if (::waitpid(server->Pid(), nullptr, WNOHANG) != 0)
                    break;  // it ended: the number was taken after all
                // Another test's server that won the race would answer too:
                // the lock names the server that holds the number.
                if (LockHolder(digits) == server->Pid() &&
                    RunCommand({"xdpyinfo", "-display", ":" + digits}, {}, std::chrono::seconds(10)).exitCode == 0) {
                    m_server = std::move(server);
                    m_name = ":" + digits;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay()
    {
        m_manager.reset();
        m_server.reset();
    }

    const std::string& Name() const { return m_name; }

    // Starts openbox and waits until it manages the screen; false when it
    // never does.
    bool StartWindowManager()
    {
        if (m_name.empty())
            return false;
        m_manager = std::make_unique<PeerProcess>(
            std::vector<std::string>{"env", "DISPLAY=" + m_name, "openbox", "--sm-disable"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        // It names itself on the root window first.
        const bool named = PollUntil(deadline, [&] {
            const CommandResult shown =
                RunCommand({"xprop", "-display", m_name, "-root", "_NET_SUPPORTING_WM_CHECK"});
            return shown.exitCode == 0 && shown.output.find("window id") != std::string::npos;
        });
        return named && TakesWindows(deadline);
    }

    // Runs xdotool on this display (a click, a key) and waits for it to end;
    // its exit code.
    int XDoTool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv{"env", "DISPLAY=" + m_name, "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunCommand(argv, {}, std::chrono::seconds(20)).exitCode;
    }

    // The managed windows as the manager stacks them, the lowest first
    // (the root's _NET_CLIENT_LIST_STACKING); empty when it names none.
    std::vector<unsigned long> ClientStacking() const
    {
        const CommandResult listed =
            RunCommand({"xprop", "-display", m_name, "-root", "_NET_CLIENT_LIST_STACKING"}, {},
                       std::chrono::seconds(20));
        std::vector<unsigned long> windows;
        // _NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600005
        const std::size_t list = listed.output.find('#');
        if (listed.exitCode != 0 || list == std::string::npos)
            return windows;
        std::istringstream ids(listed.output.substr(list + 1));
        for (std::string id; ids >> id;)
            if (const unsigned long window = std::strtoul(id.c_str(), nullptr, 16); window != 0)
                windows.push_back(window);
        return windows;
    }

    // The top-left corner of the window's inside on the screen as the server
    // has it now; none when the server knows no such window.
    std::optional<std::pair<int, int>> ScreenOrigin(unsigned long window) const
    {
        const CommandResult info = RunCommand(
            {"xwininfo", "-display", m_name, "-id", std::to_string(window)}, {}, std::chrono::seconds(20));
        if (info.exitCode != 0)
            return std::nullopt;
        const auto value = [&info](const std::string& label) -> std::optional<int> {
            const std::size_t at = info.output.find(label);
            if (at == std::string::npos)
                return std::nullopt;
            return std::atoi(info.output.c_str() + at + label.size());
        };
        const std::optional<int> x = value("Absolute upper-left X:");
        const std::optional<int> y = value("Absolute upper-left Y:");
        if (!x || !y)
            return std::nullopt;
        return std::make_pair(*x, *y);
    }

    // Moves the real pointer to the point and names the window on top there
    // among the root's children (the window manager's frame of a managed
    // window); 0 for none.
    unsigned long TopLevelAt(int x, int y) const
    {
        std::vector<std::string> argv{"env",  "DISPLAY=" + m_name, "xdotool",          "mousemove",
                                      std::to_string(x), std::to_string(y), "getmouselocation", "--shell"};
        const CommandResult location = RunCommand(argv, {}, std::chrono::seconds(20));
        const std::size_t at = location.output.find("WINDOW=");
        if (location.exitCode != 0 || at == std::string::npos)
            return 0;
        return TopLevelOf(std::strtoul(location.output.c_str() + at + 7, nullptr, 10));
    }

    // The root's child that holds the window (itself, or the window
    // manager's frame around it); 0 when the server knows no such window.
    unsigned long TopLevelOf(unsigned long window) const
    {
        for (int depth = 0; depth < 16 && window != 0; ++depth) {
            const CommandResult tree = RunCommand(
                {"xwininfo", "-display", m_name, "-tree", "-id", std::to_string(window)}, {}, std::chrono::seconds(20));
            const auto id = [&tree](const std::string& label) -> unsigned long {
                const std::size_t at = tree.output.find(label);
                return at == std::string::npos ? 0 : std::strtoul(tree.output.c_str() + at + label.size(), nullptr, 16);
            };
            const unsigned long root = id("Root window id:");
            const unsigned long parent = id("Parent window id:");
            if (tree.exitCode != 0 || root == 0 || parent == 0)
                return 0;
            if (parent == root)
                return window;
            window = parent;
        }
        return 0;
    }

    // The server's own account of the window, for a failure's message: its
    // state, the manager's hints on it and the manager's stacking.
    std::string Describe(unsigned long window) const
    {
        const std::string id = std::to_string(window);
        std::string text = RunCommand({"xwininfo", "-display", m_name, "-id", id}, {}, std::chrono::seconds(20)).output;
        text += RunCommand({"xprop", "-display", m_name, "-id", id, "WM_STATE", "_NET_WM_STATE", "WM_TRANSIENT_FOR"},
                           {}, std::chrono::seconds(20))
                    .output;
        text += RunCommand({"xprop", "-display", m_name, "-root", "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW"},
                           {}, std::chrono::seconds(20))
                    .output;
        if (m_manager) {
            std::ifstream stat("/proc/" + std::to_string(m_manager->Pid()) + "/stat");
            std::string pid, command, state;
            stat >> pid >> command >> state;
            text += "window manager " + pid + " " + command + " state " + state + ", its output:\n" +
                    m_manager->Output();
        }
        return text;
    }

private:
    // It names itself before it has finished starting, and a window that is
    // mapped meanwhile can stay unmapped and unmanaged for good (a loaded
    // machine makes that time long): a probe window of xev is mapped, again
    // if need be, until the manager lists it among the windows it manages;
    // it is closed and seen gone before the test's windows come.
    bool TakesWindows(std::chrono::steady_clock::time_point deadline)
    {
        while (std::chrono::steady_clock::now() < deadline) {
            PeerProcess probe({"env", "DISPLAY=" + m_name, "xev", "-name", "window manager probe"});
            const auto again = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(5));
            const bool managed = PollUntil(again, [&] { return !ClientStacking().empty(); });
            probe.Stop();
            if (managed)
                return PollUntil(deadline, [&] { return ClientStacking().empty(); });
        }
        return false;
    }

    // Asks again every 50 ms until the condition holds (true) or the
    // deadline passes (false): the server tells no one of these states.
    template <class Condition>
    static bool PollUntil(std::chrono::steady_clock::time_point deadline, Condition condition)
    {
        for (;;) {
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    // The process id written in the display's lock file; 0 when there is none.
    static pid_t LockHolder(const std::string& digits)
    {
        std::ifstream lock("/tmp/.X" + digits + "-lock");
        long id = 0;
        return lock >> id ? static_cast<pid_t>(id) : 0;
    }

    std::unique_ptr<PeerProcess> m_server;
    std::unique_ptr<PeerProcess> m_manager;
    std::string m_name;
};

}  // namespace qm::test
