/*
 * Runs a DICOM service job on a pool thread while the calling thread waits, then turns the way it
 * ended into a result code and a message in OSPLastError. RunServiceJob applies the shared time
 * limits, lists the run, queues RunOnPool and blocks until that reports back through a PendingRun
 * on the caller's stack. Meanwhile CancelServiceRuns can reach the listed runs.
 * InterpretServiceResult is for afterwards and tells cancelled, unreachable and failed runs apart.
 * The limits and the list of runs are process-wide, each behind its own mutex.
 */
#include "dicom_client/service_run.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Ko/ThreadPool.h"
#include "dicom_adapters/ko_error_text.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

std::mutex limitsLock;
ServiceTimeLimits limits;

// Shared by the waiting thread and the pool thread. The lock guards done and error; service is set
// before the run is listed or queued and does not change after that.
struct PendingRun {
    Ko::Dicom::Services::IService* service = nullptr;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    Ko::Error error{nullptr};
};

std::mutex runsLock;
// Borrowed pointers into the stack frames of waiting RunServiceJob calls: an entry goes in before
// its job is queued and comes out before the call returns.
std::vector<PendingRun*> runs;

void RunOnPool(Ko::IThreadContext*, uintptr_t argument)
{
    auto* run = reinterpret_cast<PendingRun*>(argument);
    const HRESULT hr = run->service->Run();
    Ko::Error error(nullptr);
    if (FAILED(hr))
        error = Ko::Error();  // the failure stays this thread's record
    std::lock_guard<std::mutex> guard(run->lock);
    run->error = error;
    run->done = true;
    // Notified with the lock still held: the waiter destroys the run soon after waking, so it must
    // not get past its wait before notify_all has returned.
    run->ended.notify_all();
}

bool IsUnreachableCode(Ko::IError* error)
{
    const UINT category = error->GetCategory();
    const HRESULT code = error->GetCode();
    if (category == Ko::ErrorCategoryAssociation && code == Ko::Dicom::Services::ServiceErrorConnect)
        return true;
    constexpr DWORD kTimedOut = 10060;  // WSAETIMEDOUT: a step ran out of time
    // The code may come bare or wrapped as an HRESULT: 10060 is 0x274C, so the wrapped form is
    // 0x8007274C.
    return code == static_cast<HRESULT>(kTimedOut) || code == HRESULT_FROM_WIN32(kTimedOut);
}

// The DIMSE status a failed job ended on, when its error chain holds one.
bool FindDimseStatus(const Ko::Error& error, uint32_t& status)
{
    Ko::Handle<Ko::IError> current(error.Get());
    // Goes from the outermost error inwards and takes the first DIMSE entry. The limit of 16
    // levels ends the walk even if the details form a loop.
    for (int depth = 0; !!current && depth < 16; ++depth) {
        if (current->GetCategory() == Ko::ErrorCategoryDimse) {
            status = static_cast<uint32_t>(current->GetCode()) & 0xFFFF;
            return true;
        }
        Ko::Handle<Ko::IError> detail;
        if (FAILED(current->GetDetail(detail.ReleaseAndGetAddressOf())))
            break;
        current = detail;
    }
    return false;
}

}  // namespace

ServiceTimeLimits GetServiceTimeLimits()
{
    std::lock_guard<std::mutex> guard(limitsLock);
    return limits;
}

void SetServiceTimeLimits(const ServiceTimeLimits& value)
{
    std::lock_guard<std::mutex> guard(limitsLock);
    limits = value;
}

void ApplyServiceTimeLimits(Ko::Dicom::IAssociation* association, bool interactive)
{
    if (!association)
        return;
    Ko::Handle<Ko::Dicom::IAssociationTimeouts> timeouts;
    association->QueryInterface(Ko::Dicom::IAssociationTimeouts::IID,
                                reinterpret_cast<void**>(timeouts.ReleaseAndGetAddressOf()));
    if (!!timeouts) {
        // One copy taken under the lock keeps the three values from the same SetServiceTimeLimits
        // call.
        const ServiceTimeLimits now = GetServiceTimeLimits();
        timeouts->SetTimeouts(now.connectMs, now.acseMs, interactive ? 0 : now.dimseMs);
    }
}

Ko::Error RunServiceJob(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association)
{
    // An empty function selects the plain wait, which does not wake up between slices.
    return RunServiceJob(service, association, std::function<void()>());
}

Ko::Error RunServiceJob(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association,
                        const std::function<void()>& whileWaiting)
{
    if (!service) {
        Ko::Error error(nullptr);
        Ko_SetError(E_POINTER, error.ReleaseAndGetAddressOf());
        return error;
    }
    ApplyServiceTimeLimits(association, false);
    PendingRun run;
    run.service = service;
    // This reference spans the whole time the run is listed, so CancelServiceRuns finds a live
    // service; it is given back only after the entry is erased.
    service->AddRef();
    {
        std::lock_guard<std::mutex> guard(runsLock);
        runs.push_back(&run);
    }
    // When queueing fails, RunOnPool will not come to set done, so it is set here; otherwise the
    // wait below would never end.
    if (FAILED(Ko_QueueWork(RunOnPool, reinterpret_cast<uintptr_t>(&run), nullptr))) {
        Ko::Error error;
        std::lock_guard<std::mutex> guard(run.lock);
        run.error = error;
        run.done = true;
    }
    {
        std::unique_lock<std::mutex> guard(run.lock);
        if (!whileWaiting) {
            run.ended.wait(guard, [&] { return run.done; });
        } else {
            // Short enough that a query's matches are taken in while the
            // server is still looking for the next ones.
            constexpr auto kSlice = std::chrono::milliseconds(5);
            while (!run.ended.wait_for(guard, kSlice, [&] { return run.done; })) {
                // The lock is dropped during the callback so that RunOnPool can report the end.
                // The callback is not called again once done is seen, and not at all for a job
                // that ends within the first slice, so the caller has to do a last pass itself.
                guard.unlock();
                whileWaiting();
                guard.lock();
            }
        }
    }
    {
        std::lock_guard<std::mutex> guard(runsLock);
        runs.erase(std::remove(runs.begin(), runs.end(), &run), runs.end());
    }
    service->Release();
    return run.error;
}

void CancelServiceRuns()
{
    // Held across the Cancel calls: a run that ends meanwhile blocks at its erase, so its
    // PendingRun and service stay valid here.
    std::lock_guard<std::mutex> guard(runsLock);
    for (PendingRun* run : runs)
        run->service->Cancel();
}

BOOL IsServerUnreachableError(const Ko::Error& error)
{
    if (!error)
        return FALSE;
    if (KoErrorTextContains(error, "semaphore timeout") || KoErrorTextContains(error, "refused the network connection"))
        return TRUE;
    Ko::Handle<Ko::IError> current(error.Get());
    for (int depth = 0; !!current && depth < 16; ++depth) {
        if (IsUnreachableCode(current.Get()))
            return TRUE;
        Ko::Handle<Ko::IError> detail;
        if (FAILED(current->GetDetail(detail.ReleaseAndGetAddressOf())))
            break;
        current = detail;
    }
    return FALSE;
}

int InterpretServiceResult(LONG state, const Ko::Dicom::Dataset& reply, const Ko::Error& error)
{
    switch (state) {
    case Ko::JobCancelled:
        OSPLastError = OSPTranslate("The user terminated the operation.");
        return kServiceCancelled;
    case Ko::JobAborted:
        OSPLastError = OSPTranslate("The operation was aborted.");
        return kServiceFailed;
    case Ko::JobFailed:
        // Tested before the DIMSE status, so an error chain holding both a timeout and a status is
        // reported as unreachable.
        if (IsServerUnreachableError(error)) {
            OSPLastError = OSPTranslate("The server could not be reached");
            return kServiceUnreachable;
        }
        // The service ends the job on a failure status itself; the reason is
        // then the server's, as for a completed job whose reply failed.
        if (uint32_t status = 0; FindDimseStatus(error, status)) {
            Ko::Dicom::Dataset reply;
            reply.GetOrCreate(0x00000900).SetInt64(0, status);
            // Called for the message only; its return value is ignored because the job has already
            // failed.
            CheckDimseResponseStatus(reply, error);
            return kServiceFailed;
        }
        OSPLastError = GetKoErrorText(error);
        if (OSPLastError.IsEmpty())
            OSPLastError = OSPTranslate("A general error was encountered");
        return kServiceFailed;
    case Ko::JobNotStarted:
        OSPLastError = GetKoErrorText(error);
        if (OSPLastError.IsEmpty())
            OSPLastError = OSPTranslate("DICOM communcations were not started");
        return kServiceFailed;
    default:
        // A completed job still depends on the status in its reply.
        return CheckDimseResponseStatus(reply, error) ? kServiceSucceeded : kServiceFailed;
    }
}
