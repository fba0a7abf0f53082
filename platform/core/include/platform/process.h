// Processes and the environment: programs started without a shell (an
// argument vector through posix_spawn), waits with time-outs and exit codes,
// the list of running processes, and environment variables with the Win32
// buffer rules and "%NAME%" expansion.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/sync.h"
#include "platform/win_error.h"
#include "platform/win_types.h"

// Environment variables. Names are matched exactly (case counts), as POSIX
// environments hold them. All access goes through one lock so that readers
// never see a half-changed environment.

// The value's length without the terminator when it fits in size bytes
// (terminator included); otherwise the size needed, terminator included, and
// the buffer is left alone. 0 with ERROR_ENVVAR_NOT_FOUND when absent.
DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size);
// A null value removes the variable. FALSE with ERROR_INVALID_PARAMETER for an
// empty name or one that holds "=".
BOOL SetEnvironmentVariable(const char* name, const char* value);
// Replaces each "%NAME%" of a defined variable by its value; undefined
// references and lone "%" stay as they are. Returns the length of the result
// with its terminator; the result is written only when it fits in size.
DWORD ExpandEnvironmentStrings(const char* source, char* destination, DWORD size);

namespace qm::platform {

// The environment block as "NAME=value" strings, in the block's order.
std::vector<std::string> GetEnvironmentStrings();
// The value, or false when the variable is not defined.
bool GetEnvironmentValue(const std::string& name, std::string& value);
std::string ExpandEnvironmentText(const std::string& text);

struct ProcessEntry {
    pid_t id = 0;
    pid_t parentId = 0;
    std::string name;            // the kernel's short name (at most 15 bytes)
    std::string executablePath;  // empty when it cannot be read (other users)
};

// The running processes, in ascending id order.
std::vector<ProcessEntry> EnumerateProcesses();

// A child process started from an argument vector, never through a shell.
// The destructor neither waits for nor ends the child; a child that has ended
// by then is reaped.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    // arguments[0] is the program: a path, or a name looked up in PATH when it
    // holds no "/". The working folder is kept when empty. Returns
    // ERROR_SUCCESS or the Win32 number of the failure (for example
    // ERROR_FILE_NOT_FOUND for a missing program).
    DWORD Start(const std::vector<std::string>& arguments, const std::string& workingFolder = std::string());

    bool IsStarted() const { return m_id > 0; }
    pid_t GetId() const { return m_id; }
    // WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT when it still
    // runs after the time; INFINITE waits without a limit. WAIT_FAILED when
    // no process was started.
    DWORD Wait(DWORD milliseconds);
    // FALSE when no process was started; STILL_ACTIVE while it runs, its
    // exit status once it has ended, 128 + the signal number when a signal
    // ended it.
    BOOL GetExitCode(DWORD& exitCode);
    // Ends the process (SIGKILL) and waits for it.
    BOOL Terminate();

private:
    bool Reap(bool block);
    void Release();

    pid_t m_id = 0;
    int m_pidFd = -1;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

}  // namespace qm::platform
