// Forwarding the to-store queue: one run hands every waiting record to a
// store run; the background worker CTHREAD_StoreImages watches the queue
// file and forwards whatever is added while the program runs. Failed
// forwards of the resubmittable kinds go back into the queue before a run
// when the configuration asks for it. The forwarding status line and the
// window messages 0x42B (after every background pass) and 0x42C (after
// every status change) tell the main window.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/afx.h"
#include "utility/worker_threads.h"

constexpr UINT kForwardingPassMessage = 0x42B;
constexpr UINT kForwardingStatusMessage = 0x42C;

// What a forwarding run reports.
struct ForwardingResult {
    uint32_t attempted = 0;
    uint32_t succeeded = 0;
    uint32_t failed = 0;
    BOOL cancelled = FALSE;
    // Records that left the to-store queue in this run.
    uint32_t settled = 0;
    // FALSE when the queue was empty and nothing ran.
    BOOL ran = FALSE;
};

// "Forwarding: <text>", cut to 1023 characters; 0x42C goes to the main window.
void SetForwardingStatus(const char* text);
// A copy of the status line, never torn.
CString GetForwardingStatus();

// Set while the failed-forwards dialog is open: queue changes are not
// acted on.
std::atomic<bool>& ForwardingPaused();

// The waiting rule of the worker over a clock the caller gives: sleep
// waits one poll and answers whether the stop was asked; readTime gives the
// queue file's time. TRUE once the file changed and then stayed the same for
// more than quiet readings; FALSE when stopped.
struct QueueWatch {
    std::function<bool()> sleepUntilStop;
    std::function<int64_t()> readTime;
    std::function<bool()> paused;
};
// A stamp, when given, is the reading the change is measured from (else the
// first reading).
BOOL WaitForQueueChange(const QueueWatch& watch, int quietCount, const int64_t* stamp = nullptr);
// The same on the file with one-second polls of the stop event.
BOOL WaitForQueueChange(const char* path, HANDLE stop, int quietCount);

// Puts eligible failed forwards back into the to-store queue: kind 8
// always, kind 1 when its message tells of a closed connection or a
// missing image; within the attempts limit and after the delay. A record
// leaves the failed-store queue only once it is queued again, and only
// while its slot still holds it.
void ResubmitFailedForwards();
// Mode 3 runs window-less in the calling thread.
ForwardingResult ForwardPendingImages(int mode, HANDLE stop);
// The forward-now entry: a warning when the databases cannot be used (and
// nothing ran).
ForwardingResult ForwardImagesInteractive(int mode);

class CTHREAD_StoreImages : public COTHREADPThreadedFunction {
public:
    CTHREAD_StoreImages();
    ~CTHREAD_StoreImages() override;

    BOOL Start(int mode);
    BOOL IsRunning() const { return COTHREADPThreadedFunction::IsRunning(); }
    BOOL IsStoring() const;
    // TRUE when the thread ended in time or never ran; the object stays and
    // may be started again.
    BOOL RequestStop(DWORD milliseconds);
    CString GetState() const;

    int32_t Run(HANDLE stopEvent, uintptr_t mode, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                uintptr_t state) override;

private:
    void SetState(const char* text);

    mutable std::atomic<int> m_stateLock{0};
    char m_state[1024] = {};
};
