// Outside peers of the tests as child processes: a command run to its end with
// its output collected, and a long-running peer (a server on 127.0.0.1) whose
// output is watched for the line that tells it is ready. Every wait has a time
// limit; a peer is stopped by its own process id, never by name.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/loopback_port.h"

namespace qm::test {

// Where the program is found on PATH (or the path itself when it names an
// executable file); empty when it is not found.
inline std::string FindPeer(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = folder + "/" + program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// True when the program is found on PATH (or is an existing path).
inline bool HavePeer(const std::string& program) { return !FindPeer(program).empty(); }

namespace detail {

// The python peers import the Debian packages the build installs
// (python3-pydicom, -numpy, -hl7, ...), which belong to the system's own
// interpreter. A version manager's "python3" found first on PATH is a shell
// script that takes about 0.2 s per start (a page test starts python a
// hundred times) and lacks those packages, so "python3" is the system's.
inline const char* ProgramToRun(const std::string& program)
{
    static const bool systemPython = ::access("/usr/bin/python3", X_OK) == 0;
    return program == "python3" && systemPython ? "/usr/bin/python3" : program.c_str();
}

inline pid_t Spawn(const std::vector<std::string>& argv, int stdinFd, int outFd, const char* workDir)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* program = ProgramToRun(argv[0]);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::setpgid(0, 0);  // its own group, so that its children stop with it
        if (stdinFd >= 0)
            ::dup2(stdinFd, 0);
        ::dup2(outFd, 1);
        ::dup2(outFd, 2);
        if (workDir && ::chdir(workDir) != 0)
            ::_exit(126);
        ::execvp(program, args.data());
        ::_exit(127);
    }
    return pid;
}

inline void StopGroup(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(-pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

}  // namespace detail

struct CommandResult {
    int exitCode = -1;  // -1 when it did not end within the limit (it was killed)
    std::string output;  // standard output and standard error together
};

// Runs argv with `input` on its standard input; at most `limit` long.
inline CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input = {},
                                std::chrono::seconds limit = std::chrono::seconds(60), const char* workDir = nullptr)
{
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = detail::Spawn(argv, in[0], out[1], workDir);
    ::close(in[0]);
    ::close(out[1]);
    std::thread feeder([fd = in[1], input] {
        ::signal(SIGPIPE, SIG_IGN);
        std::size_t done = 0;
        while (done < input.size()) {
            const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    if (timedOut) {
        detail::StopGroup(pid);
    } else {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    feeder.join();
    return result;
}

// True once something accepts connections on 127.0.0.1:port.
inline bool LoopbackPortAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// A long-running peer. Its standard output and error are collected; Expect
// waits for a pattern in them. The destructor (or Stop) ends its process
// group by id; a peer that outlives the test's limit is killed the same way.
class PeerProcess {
public:
    explicit PeerProcess(std::vector<std::string> argv, const char* workDir = nullptr) : m_argv(std::move(argv))
    {
        int out[2];
        int in[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = detail::Spawn(m_argv, in[0], out[1], workDir);
        ::close(out[1]);
        ::close(in[0]);
        m_input = in[1];
        m_reader = std::thread([this, fd = out[0]] {
            char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                std::lock_guard<std::mutex> guard(m_lock);
                m_output.append(buffer, static_cast<std::size_t>(n));
                m_changed.notify_all();
            }
            ::close(fd);
            std::lock_guard<std::mutex> guard(m_lock);
            m_ended = true;
            m_changed.notify_all();
        });
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { Stop(); }

    // The first match of pattern in the output (its first group when it has
    // one), waiting at most `limit`; nothing when it did not appear.
    std::optional<std::string> Expect(const std::string& pattern, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const std::regex re(pattern);
        std::unique_lock<std::mutex> guard(m_lock);
        std::optional<std::string> found;
        m_changed.wait_for(guard, limit, [&] {
            std::smatch match;
            if (std::regex_search(m_output, match, re)) {
                found = match.size() > 1 ? match[1].str() : match[0].str();
                return true;
            }
            return m_ended;
        });
        return found;
    }

    // Waits (at most `limit`) until 127.0.0.1:port accepts connections.
    bool WaitForPort(int port, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            if (LoopbackPortAccepts(port))
                return true;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                if (m_ended)
                    return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string Output()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_output;
    }

    // Writes to the peer's standard input (closed by CloseInput).
    void Send(const std::string& text)
    {
        if (m_input >= 0 && ::write(m_input, text.data(), text.size()) < 0)
            CloseInput();
    }
    void CloseInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }

    // Waits at most `limit` for the peer to end by itself; its exit code, or
    // -1 when it had to be stopped.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                JoinReader();
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        return -1;
    }

    void Stop()
    {
        CloseInput();
        if (m_pid > 0)
            detail::StopGroup(m_pid);
        m_pid = -1;
        JoinReader();
    }

    pid_t Pid() const { return m_pid; }

private:
    void JoinReader()
    {
        if (m_reader.joinable())
            m_reader.join();
    }

    std::vector<std::string> m_argv;
    pid_t m_pid = -1;
    int m_input = -1;
    std::thread m_reader;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_output;
    bool m_ended = false;
};

// A listener started on a port picked now, `command(port)` its argv; retried
// on a clash, since another program may take the port before the peer binds it.
template <class Command>
std::unique_ptr<PeerProcess> StartListener(const Command& command, int& port, const char* workDir = nullptr)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreeLoopbackPort();
        auto peer = std::make_unique<PeerProcess>(command(port), workDir);
        if (peer->WaitForPort(port))
            return peer;
    }
    return nullptr;
}

}  // namespace qm::test
