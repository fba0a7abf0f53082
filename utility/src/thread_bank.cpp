#include "utility/thread_bank.h"

#include <algorithm>

#include "platform/sync.h"

COTHREADPThreadedFunctionBank::~COTHREADPThreadedFunctionBank()
{
    RemoveAll(TRUE, INFINITE);
}

COTHREADPThreadedFunction* COTHREADPThreadedFunctionBank::GetWorker(int index) const
{
    return index >= 0 && index < GetCount() ? m_workers[static_cast<size_t>(index)] : nullptr;
}

void COTHREADPThreadedFunctionBank::RebuildHandles()
{
    m_handles.assign(m_workers.size(), nullptr);
    for (size_t i = 0; i < m_workers.size(); ++i)
        m_handles[i] = m_workers[i]->GetThreadHandle();
}

int COTHREADPThreadedFunctionBank::Add(COTHREADPThreadedFunction* worker)
{
    if (worker == nullptr)
        return 0;
    m_workers.push_back(worker);
    RebuildHandles();
    return 1;
}

int COTHREADPThreadedFunctionBank::WaitForFreeWorker(DWORD timeout)
{
    if (m_nextNeverUsed < GetCount())
        return m_nextNeverUsed++;

    const DWORD count = static_cast<DWORD>(m_handles.size());
    DWORD result = WaitForMultipleObjects(count, m_handles.data(), FALSE, timeout);
    if (result == WAIT_TIMEOUT)
        return -1;
    if (result != WAIT_FAILED && result - WAIT_OBJECT_0 < count)
        return static_cast<int>(result - WAIT_OBJECT_0);

    // Too many handles for one wait, or one that is not a live thread.
    DWORD elapsed = 0;
    while (timeout == INFINITE || elapsed < timeout) {
        for (DWORD i = 0; i < count; ++i) {
            DWORD test = WaitForSingleObject(m_handles[i], 0);
            if (test == WAIT_OBJECT_0 || test == WAIT_FAILED)
                return static_cast<int>(i);
        }
        Sleep(kPollStep);
        elapsed += kPollStep;
    }
    return -1;
}

BOOL COTHREADPThreadedFunctionBank::StartOnFreeWorker(uintptr_t argument1, uintptr_t argument2,
                                                      uintptr_t argument3, uintptr_t argument4,
                                                      uintptr_t argument5, uintptr_t argument6,
                                                      uintptr_t argument7, int priority, DWORD timeout)
{
    int index = WaitForFreeWorker(timeout);
    if (index < 0)
        return FALSE;
    COTHREADPThreadedFunction* worker = m_workers[static_cast<size_t>(index)];
    if (!worker->Start(argument1, argument2, argument3, argument4, argument5, argument6, argument7, priority))
        return FALSE;
    if (static_cast<size_t>(index) < m_handles.size())
        m_handles[static_cast<size_t>(index)] = worker->GetThreadHandle();
    return TRUE;
}

BOOL COTHREADPThreadedFunctionBank::WaitForAll(DWORD timeout)
{
    DWORD result = WaitForMultipleObjects(static_cast<DWORD>(m_handles.size()), m_handles.data(), TRUE, timeout);
    if (result == WAIT_TIMEOUT)
        return FALSE;
    if (result != WAIT_FAILED)
        return TRUE;

    if (timeout == 0)
        return TRUE;
    const size_t started = std::min(m_handles.size(), static_cast<size_t>(std::max(m_nextNeverUsed, 0)));
    DWORD elapsed = 0;
    while (timeout == INFINITE || elapsed < timeout) {
        bool finished = true;
        for (size_t i = 0; i < started; ++i) {
            DWORD test = WaitForSingleObject(m_handles[i], kPollStep);
            elapsed += kPollStep;
            if (test != WAIT_OBJECT_0 && test != WAIT_FAILED) {
                finished = false;
                break;
            }
        }
        if (finished)
            return TRUE;
        Sleep(kPassPause);
    }
    return FALSE;
}

void COTHREADPThreadedFunctionBank::RemoveAll(BOOL stopRunning, DWORD timeout)
{
    m_handles.clear();
    m_handles.shrink_to_fit();
    if (stopRunning) {
        for (COTHREADPThreadedFunction* worker : m_workers) {
            if (worker != nullptr && worker->IsRunning())
                worker->Stop(timeout);
        }
    }
    if (m_ownsWorkers) {
        for (COTHREADPThreadedFunction* worker : m_workers)
            delete worker;
    }
    m_workers.clear();
    m_nextNeverUsed = 0;
}
