#include "utility/worker_threads.h"

#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/sync.h"

// Counts the runs still inside Run on this worker. Each thread holds a
// reference, so the count and its condition outlive the worker if need be.
struct COTHREADPThreadedFunction::Lifetime {
    std::mutex lock;
    std::condition_variable ended;
    int activeRuns = 0;
};

namespace {

// What one thread needs, copied at start so that a later start of the same
// worker never changes what an earlier, untracked thread reads.
struct WorkerLaunch {
    COTHREADPThreadedFunction* worker;
    std::shared_ptr<COTHREADPThreadedFunction::Lifetime> lifetime;
    HANDLE stopEvent;
    uintptr_t arguments[7];
};

}  // namespace

COTHREADPThreadedFunction::COTHREADPThreadedFunction()
    : m_arguments{0, 0, 0, 0, 0, 0, 0},
      m_stopEvent(nullptr),
      m_startTime(0),
      m_threadObject(nullptr),
      m_threadHandle(nullptr),
      m_lifetime(std::make_shared<Lifetime>())
{
}

COTHREADPThreadedFunction::~COTHREADPThreadedFunction()
{
    Stop(kDestroyStopTimeout);
    // A thread that did not stop in time still runs on this object: its Run
    // must return before the object's memory goes.
    {
        std::unique_lock<std::mutex> guard(m_lifetime->lock);
        m_lifetime->ended.wait(guard, [this] { return m_lifetime->activeRuns == 0; });
    }
    if (m_stopEvent != nullptr) {
        CloseHandle(m_stopEvent);
        m_stopEvent = nullptr;
    }
    COTHREADPThreadedFunction::Release();
}

uintptr_t COTHREADPThreadedFunction::GetArgument(int index) const
{
    return index >= 0 && index < 7 ? m_arguments[index] : 0;
}

DWORD COTHREADPThreadedFunction::ThreadEntry(void* parameter)
{
    if (parameter == nullptr)
        return static_cast<DWORD>(-1);
    std::unique_ptr<WorkerLaunch> launch(static_cast<WorkerLaunch*>(parameter));
    const uintptr_t* a = launch->arguments;
    int32_t code = launch->worker->Run(launch->stopEvent, a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    // From here on the worker may be gone; only the launch data is used.
    {
        std::lock_guard<std::mutex> guard(launch->lifetime->lock);
        --launch->lifetime->activeRuns;
    }
    launch->lifetime->ended.notify_all();
    return static_cast<DWORD>(code);
}

BOOL COTHREADPThreadedFunction::Start(uintptr_t argument1, uintptr_t argument2, uintptr_t argument3,
                                      uintptr_t argument4, uintptr_t argument5, uintptr_t argument6,
                                      uintptr_t argument7, int priority)
{
    if (IsRunning())
        return FALSE;
    Release();
    const uintptr_t arguments[7] = {argument1, argument2, argument3, argument4, argument5, argument6, argument7};
    for (int i = 0; i < 7; ++i)
        m_arguments[i] = arguments[i];
    if (m_stopEvent == nullptr) {
        m_stopEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        if (m_stopEvent == nullptr)
            return FALSE;
    }
    ResetEvent(m_stopEvent);

    auto* launch = new WorkerLaunch{this, m_lifetime, m_stopEvent, {}};
    for (int i = 0; i < 7; ++i)
        launch->arguments[i] = arguments[i];
    {
        std::lock_guard<std::mutex> guard(m_lifetime->lock);
        ++m_lifetime->activeRuns;
    }
    HANDLE thread = CreateThread(nullptr, 0, ThreadEntry, launch, 0, nullptr);
    if (thread == nullptr) {
        delete launch;
        std::lock_guard<std::mutex> guard(m_lifetime->lock);
        --m_lifetime->activeRuns;
        return FALSE;
    }
    if (priority != THREAD_PRIORITY_NORMAL)
        SetThreadPriority(thread, priority);  // the thread runs at normal priority when refused
    m_threadObject = thread;
    m_threadHandle = thread;
    m_startTime = static_cast<int64_t>(std::time(nullptr));
    return TRUE;
}

BOOL COTHREADPThreadedFunction::IsRunning() const
{
    if (m_threadHandle == nullptr)
        return FALSE;
    DWORD code = 0;
    return GetExitCodeThread(m_threadHandle, &code) && code == STILL_ACTIVE ? TRUE : FALSE;
}

BOOL COTHREADPThreadedFunction::SignalStop(DWORD timeout)
{
    if (m_threadHandle == nullptr)
        return TRUE;
    SetEvent(m_stopEvent);
    return WaitForSingleObject(m_threadHandle, timeout) == WAIT_TIMEOUT ? FALSE : TRUE;
}

int32_t COTHREADPThreadedFunction::Stop(DWORD timeout)
{
    if (m_threadHandle == nullptr)
        return -1;
    SetEvent(m_stopEvent);
    WaitForSingleObject(m_threadHandle, timeout);
    DWORD code = 0;
    int32_t result = -1;
    if (GetExitCodeThread(m_threadHandle, &code) && code != STILL_ACTIVE)
        result = static_cast<int32_t>(code);
    Release();
    return result;
}

void COTHREADPThreadedFunction::Release()
{
    // One object stands for both; it is closed exactly once, with the object.
    if (m_threadHandle != nullptr)
        m_threadHandle = nullptr;
    if (m_threadObject != nullptr) {
        CloseHandle(m_threadObject);
        m_threadObject = nullptr;
    }
}
