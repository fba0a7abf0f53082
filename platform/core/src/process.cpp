#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::mutex& EnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

bool ValidName(const char* name)
{
    return name && *name && !std::strchr(name, '=');
}

bool LookUp(const std::string& name, std::string& value)
{
    // Caller holds the environment lock.
    const char* found = getenv(name.c_str());
    if (!found)
        return false;
    value = found;
    return true;
}

std::string ExpandLocked(const std::string& text)
{
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('%', i);
        if (open == std::string::npos) {
            result.append(text, i, std::string::npos);
            break;
        }
        result.append(text, i, open - i);
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            result.append(text, open, std::string::npos);
            break;
        }
        std::string value;
        const std::string name = text.substr(open + 1, close - open - 1);
        if (!name.empty() && LookUp(name, value))
            result += value;
        else
            result.append(text, open, close - open + 1);
        i = close + 1;
    }
    return result;
}

}  // namespace

DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string value;
    {
        std::lock_guard<std::mutex> guard(EnvironmentLock());
        if (!LookUp(name, value)) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
    }
    const DWORD needed = static_cast<DWORD>(value.size()) + 1;
    if (!buffer || size < needed)
        return needed;
    std::memcpy(buffer, value.c_str(), needed);
    return needed - 1;
}

BOOL SetEnvironmentVariable(const char* name, const char* value)
{
    if (!ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    const int result = value ? setenv(name, value, 1) : unsetenv(name);
    if (result != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

DWORD ExpandEnvironmentStrings(const char* source, char* destination, DWORD size)
{
    const std::string expanded = qm::platform::ExpandEnvironmentText(source ? source : "");
    const DWORD needed = static_cast<DWORD>(expanded.size()) + 1;
    if (destination && size >= needed)
        std::memcpy(destination, expanded.c_str(), needed);
    return needed;
}

namespace qm::platform {

std::vector<std::string> GetEnvironmentStrings()
{
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    std::vector<std::string> strings;
    for (char** entry = environ; entry && *entry; ++entry)
        strings.emplace_back(*entry);
    return strings;
}

bool GetEnvironmentValue(const std::string& name, std::string& value)
{
    if (!ValidName(name.c_str()))
        return false;
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    return LookUp(name, value);
}

std::string ExpandEnvironmentText(const std::string& text)
{
    std::lock_guard<std::mutex> guard(EnvironmentLock());
    return ExpandLocked(text);
}

std::vector<ProcessEntry> EnumerateProcesses()
{
    std::vector<ProcessEntry> entries;
    DIR* folder = opendir("/proc");
    if (!folder)
        return entries;
    while (const dirent* item = readdir(folder)) {
        const char* name = item->d_name;
        if (!*name || !std::all_of(name, name + std::strlen(name), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string base = std::string("/proc/") + name;
        std::ifstream statFile(base + "/stat");
        std::string stat;
        if (!std::getline(statFile, stat))
            continue;  // ended meanwhile
        // "pid (name) state ppid ...": the name may itself hold spaces and parentheses.
        const size_t open = stat.find('(');
        const size_t close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        ProcessEntry entry;
        entry.id = static_cast<pid_t>(std::strtol(name, nullptr, 10));
        entry.name = stat.substr(open + 1, close - open - 1);
        char state = 0;
        int parent = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
            entry.parentId = static_cast<pid_t>(parent);
        char path[4096];
        const ssize_t length = readlink((base + "/exe").c_str(), path, sizeof(path) - 1);
        if (length > 0)
            entry.executablePath.assign(path, static_cast<size_t>(length));
        entries.push_back(std::move(entry));
    }
    closedir(folder);
    std::sort(entries.begin(), entries.end(), [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return entries;
}

ChildProcess::~ChildProcess()
{
    Release();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_id(other.m_id), m_pidFd(other.m_pidFd), m_ended(other.m_ended), m_exitCode(other.m_exitCode)
{
    other.m_id = 0;
    other.m_pidFd = -1;
    other.m_ended = false;
    other.m_exitCode = STILL_ACTIVE;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        Release();
        m_id = other.m_id;
        m_pidFd = other.m_pidFd;
        m_ended = other.m_ended;
        m_exitCode = other.m_exitCode;
        other.m_id = 0;
        other.m_pidFd = -1;
        other.m_ended = false;
        other.m_exitCode = STILL_ACTIVE;
    }
    return *this;
}

void ChildProcess::Release()
{
    if (m_id > 0 && !m_ended)
        Reap(false);
    if (m_pidFd >= 0)
        close(m_pidFd);
    m_pidFd = -1;
    m_id = 0;
    m_ended = false;
    m_exitCode = STILL_ACTIVE;
}

DWORD ChildProcess::Start(const std::vector<std::string>& arguments, const std::string& workingFolder)
{
    Release();
    if (arguments.empty() || arguments[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR_INVALID_PARAMETER;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t id = 0;
    int result;
    {
        // The child copies the environment while it is not being changed.
        std::lock_guard<std::mutex> guard(EnvironmentLock());
        if (arguments[0].find('/') == std::string::npos)
            result = posix_spawnp(&id, argv[0], &actions, nullptr, argv.data(), environ);
        else
            result = posix_spawn(&id, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return SetLastErrorFromErrno(result);
    m_id = id;
    m_pidFd = static_cast<int>(syscall(SYS_pidfd_open, id, 0));
    if (m_pidFd >= 0)
        fcntl(m_pidFd, F_SETFD, FD_CLOEXEC);
    return ERROR_SUCCESS;
}

bool ChildProcess::Reap(bool block)
{
    if (m_ended)
        return true;
    int status = 0;
    pid_t result;
    do
        result = waitpid(m_id, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    if (result < 0) {
        // Reaped elsewhere; the exit status is lost.
        m_ended = true;
        m_exitCode = static_cast<DWORD>(-1);
        return true;
    }
    m_ended = true;
    if (WIFEXITED(status))
        m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        m_exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    return true;
}

DWORD ChildProcess::Wait(DWORD milliseconds)
{
    if (m_id <= 0)
        return WAIT_FAILED;
    if (Reap(false))
        return WAIT_OBJECT_0;
    if (milliseconds == INFINITE) {
        Reap(true);
        return WAIT_OBJECT_0;
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Reap(false) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
        if (m_pidFd >= 0) {
            pollfd descriptor{m_pidFd, POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(std::min<long long>(left, 1000000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
        }
        if (Reap(false))
            return WAIT_OBJECT_0;
    }
}

BOOL ChildProcess::GetExitCode(DWORD& exitCode)
{
    if (m_id <= 0)
        return FALSE;
    Reap(false);
    exitCode = m_exitCode;
    return TRUE;
}

BOOL ChildProcess::Terminate()
{
    if (m_id <= 0)
        return FALSE;
    if (!m_ended) {
        if (kill(m_id, SIGKILL) != 0 && errno != ESRCH)
            return FALSE;
        Reap(true);
    }
    return TRUE;
}

}  // namespace qm::platform
