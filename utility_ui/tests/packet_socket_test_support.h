// Helpers of the socket and instance tests: an event loop run until a
// condition holds, a python3 peer process, and a hidden window that records
// the messages it gets.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"

using qm::test::RunUntil;

// Lets events that are already under way arrive.
inline void Settle(int ms = 200)
{
    qm::test::RunFor(ms);
}

// A python3 script of tests/data run with arguments; its first output line
// (a port, for the peers) is read at start.
class PythonPeer {
public:
    bool Start(const std::string& script, const std::string& arguments)
    {
        std::string command = "exec /usr/bin/python3 '" QM_TEST_DATA_DIR "/" + script + "' " + arguments;
        m_pipe = popen(command.c_str(), "r");
        if (!m_pipe)
            return false;
        char line[64] = {};
        if (!std::fgets(line, sizeof line, m_pipe))
            return false;
        m_firstLine = line;
        return true;
    }
    // The next output line, empty at the end.
    std::string ReadLine()
    {
        char line[256] = {};
        return m_pipe && std::fgets(line, sizeof line, m_pipe) ? line : "";
    }
    int Port() const { return std::atoi(m_firstLine.c_str()); }
    // The peer's exit status once it has ended; -1 when it never ran.
    int Finish()
    {
        if (!m_pipe)
            return -1;
        int status = pclose(m_pipe);
        m_pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~PythonPeer() { Finish(); }

private:
    FILE* m_pipe = nullptr;
    std::string m_firstLine;
};

// A hidden top-level window that records every message in its range.
class RecordingWindow : public CWnd {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;
    UINT first = 0, last = 0;
    std::function<void(const Message&)> onMessage;

    bool Make(UINT firstMessage, UINT lastMessage)
    {
        qm::platform::ui::EnsureApplication();
        first = firstMessage;
        last = lastMessage;
        return Create(nullptr, "recorder", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE;
    }
    size_t Count(UINT message) const
    {
        size_t n = 0;
        for (const Message& m : messages)
            n += m.message == message;
        return n;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= first && message <= last) {
            messages.push_back({message, wParam, lParam});
            if (onMessage)
                onMessage(messages.back());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};
