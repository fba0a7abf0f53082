// A private X server for the tests whose subject the offscreen platform
// cannot show (the stacking of windows, the pointer's real way to a window):
// Xvfb on a display number the server picks itself, and on request a window
// manager that keeps stay-on-top windows in a layer of their own, as the
// operator's desktop does. Both are stopped by their process ids. Needs
// Xvfb and xdpyinfo; the window manager openbox and xprop; XDoTool xdotool.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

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

    // Starts openbox and waits until it manages the screen (it then names
    // itself on the root window); false when it never does.
    bool StartWindowManager()
    {
        if (m_name.empty())
            return false;
        m_manager = std::make_unique<PeerProcess>(
            std::vector<std::string>{"env", "DISPLAY=" + m_name, "openbox", "--sm-disable"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            const CommandResult shown =
                RunCommand({"xprop", "-display", m_name, "-root", "_NET_SUPPORTING_WM_CHECK"});
            if (shown.exitCode == 0 && shown.output.find("window id") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Runs xdotool on this display (a click, a key) and waits for it to end;
    // its exit code.
    int XDoTool(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv{"env", "DISPLAY=" + m_name, "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunCommand(argv, {}, std::chrono::seconds(20)).exitCode;
    }

private:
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
