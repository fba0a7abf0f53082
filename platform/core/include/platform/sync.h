// Threads, events and critical sections with the Win32 calls and meanings:
// unnamed manual-reset and auto-reset events, threads whose handle becomes
// signalled when they end, and waits on one object or on up to 64 at once
// (any or all) with millisecond time-outs.
//
// Handles are numbers looked up in one table, never addresses, so a closed
// handle is refused (ERROR_INVALID_HANDLE) rather than reaching freed memory,
// and a number is never handed out twice. A running thread keeps its own
// object alive: closing its handle while it runs is safe.
#pragma once

#include <cstddef>
#include <mutex>

#include "platform/win_error.h"
#include "platform/win_types.h"

// Wait limits and thread priorities with their Windows values.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

// Named: auto-reset only, a POSIX semaphore SharedObjectName("event", name) (made 0600) that other programs share,
// waited on alone; ERROR_ALREADY_EXISTS when it existed. An existing one that is not the user's own, or that
// others may use, is refused with ERROR_ACCESS_DENIED (owned_object_file.h) and never signalled.
// Manual-reset named ones: ERROR_NOT_SUPPORTED.
HANDLE CreateEvent(void* attributes, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Starts start(parameter) on a new thread; the attributes and creation flags
// are ignored, stackSize 0 takes the default. The thread's exit code is what
// start returns. Null with the last error set when no thread can be made.
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
// The calling thread's system-wide id: the number CreateThread gives for
// the threads it makes, and the target of PostThreadMessage.
DWORD GetCurrentThreadId();
// STILL_ACTIVE while the thread runs.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Maps the priority onto the thread's nice value (normal 0, each step below
// +5, idle 19; steps above normal need the privilege to raise it). FALSE
// with the last error when the system refuses or the thread has ended.
BOOL SetThreadPriority(HANDLE thread, int priority);

// WAIT_OBJECT_0 when the object is signalled (an auto-reset event is reset
// again by the wait), WAIT_TIMEOUT when the time ran out, WAIT_FAILED with
// ERROR_INVALID_HANDLE for a null, closed or unknown handle. INFINITE waits
// without limit; 0 only tests.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Wait-any gives WAIT_OBJECT_0 + the lowest index that is signalled; wait-all
// returns only when every object is signalled at the same moment and then
// takes all auto-reset events together. WAIT_FAILED with
// ERROR_INVALID_PARAMETER for 0 or more than MAXIMUM_WAIT_OBJECTS handles or
// a handle given twice in a wait-all, ERROR_INVALID_HANDLE for a bad handle.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds);

BOOL CloseHandle(HANDLE object);
void Sleep(DWORD milliseconds);

// A Win32 critical section: recursive, owned by one thread at a time.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

// MFC's critical-section object.
class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock()
    {
        m_section.mutex.lock();
        return TRUE;
    }
    // The time-out is ignored, as MFC does for critical sections.
    BOOL Lock(DWORD /*timeout*/) { return Lock(); }
    BOOL Unlock()
    {
        m_section.mutex.unlock();
        return TRUE;
    }

private:
    CRITICAL_SECTION m_section;
};
