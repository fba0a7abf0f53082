// COTHREADPThreadedFunctionBank: a small pool of workers. It hands out a free
// worker (one never started, else one whose thread has ended), starts it,
// and waits until all have ended.
#pragma once

#include <vector>

#include "platform/afx.h"
#include "utility/worker_threads.h"

class COTHREADPThreadedFunctionBank {
public:
    static constexpr DWORD kPollStep = 100;
    static constexpr DWORD kPassPause = 250;

    COTHREADPThreadedFunctionBank() = default;
    virtual ~COTHREADPThreadedFunctionBank();
    COTHREADPThreadedFunctionBank(const COTHREADPThreadedFunctionBank&) = delete;
    COTHREADPThreadedFunctionBank& operator=(const COTHREADPThreadedFunctionBank&) = delete;

    // Non-zero on success, 0 for a null worker.
    int Add(COTHREADPThreadedFunction* worker);
    void SetOwnsWorkers(BOOL owns) { m_ownsWorkers = owns ? 1 : 0; }
    // The index of a free worker, -1 when none became free in time.
    int WaitForFreeWorker(DWORD timeout);
    BOOL StartOnFreeWorker(uintptr_t argument1, uintptr_t argument2, uintptr_t argument3, uintptr_t argument4,
                           uintptr_t argument5, uintptr_t argument6, uintptr_t argument7, int priority,
                           DWORD timeout);
    // TRUE when every started worker has ended, FALSE on time-out.
    BOOL WaitForAll(DWORD timeout);
    void RemoveAll(BOOL stopRunning, DWORD timeout);

    int GetCount() const { return static_cast<int>(m_workers.size()); }
    COTHREADPThreadedFunction* GetWorker(int index) const;

private:
    void RebuildHandles();

    std::vector<COTHREADPThreadedFunction*> m_workers;
    std::vector<HANDLE> m_handles;  // empty before the first addition
    BYTE m_ownsWorkers = 0;
    int32_t m_nextNeverUsed = 0;
};
