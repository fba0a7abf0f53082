// COTHREADPThreadedFunction: a worker whose Run operation executes on a
// thread of its own. The owner starts it with seven caller-chosen arguments,
// asks whether it still runs, and stops it through its manual-reset stop
// event with a time-out.
//
// A thread that outlives a stop's time-out is no longer tracked, but what it
// uses stays valid: its thread object keeps itself alive, and destroying the
// worker waits (after the 5000 ms stop) until every Run on it has returned,
// since Run executes on this object. A derived class whose Run uses the
// derived class's own members stops the worker in its own destructor.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"

class COTHREADPThreadedFunction {
public:
    static constexpr DWORD kDestroyStopTimeout = 5000;

    COTHREADPThreadedFunction();
    virtual ~COTHREADPThreadedFunction();
    COTHREADPThreadedFunction(const COTHREADPThreadedFunction&) = delete;
    COTHREADPThreadedFunction& operator=(const COTHREADPThreadedFunction&) = delete;

    // The work: stopEvent is signalled when the owner asks for a stop; the
    // arguments are those given to Start. The result is the exit code.
    virtual int32_t Run(HANDLE stopEvent, uintptr_t argument1, uintptr_t argument2, uintptr_t argument3,
                        uintptr_t argument4, uintptr_t argument5, uintptr_t argument6, uintptr_t argument7) = 0;
    // Forgets the thread of the last run (it is not stopped).
    virtual void Release();

    // FALSE at once while running, or when no thread can be made.
    BOOL Start(uintptr_t argument1, uintptr_t argument2, uintptr_t argument3, uintptr_t argument4,
               uintptr_t argument5, uintptr_t argument6, uintptr_t argument7, int priority);
    // TRUE while a thread is held whose exit code reads STILL_ACTIVE (so a Run
    // that returns 259 looks as if it still ran).
    BOOL IsRunning() const;
    // Sets the stop event and waits; FALSE only when the wait timed out. The
    // thread stays held. TRUE at once without a thread.
    BOOL SignalStop(DWORD timeout);
    // Sets the stop event, waits, takes the exit code (-1 when it cannot be
    // read or the thread still runs) and releases the thread in any case.
    // -1 at once without a thread. INFINITE waits without limit.
    int32_t Stop(DWORD timeout);

    HANDLE GetThreadHandle() const { return m_threadHandle; }
    HANDLE GetStopEvent() const { return m_stopEvent; }
    int64_t GetStartTime() const { return m_startTime; }
    uintptr_t GetArgument(int index) const;

    // Shared with the threads of this worker; see the file's comment.
    struct Lifetime;

private:
    static DWORD ThreadEntry(void* parameter);

    uintptr_t m_arguments[7];
    HANDLE m_stopEvent;
    int64_t m_startTime;
    // The thread object and its handle are one object here; both are kept
    // so that Release reads as the two steps it is.
    HANDLE m_threadObject;
    HANDLE m_threadHandle;
    std::shared_ptr<Lifetime> m_lifetime;
};
