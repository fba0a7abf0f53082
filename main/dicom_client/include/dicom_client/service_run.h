// How a runner runs one service job and reads its end: the job goes to the
// library's thread pool and the calling thread waits for it; the end state,
// reply and job error become the program's result code with the reason in
// the module's last-error text.
#pragma once

#include <functional>

#include "Ko/DicomServices.h"
#include "Ko/Error.h"
#include "Ko/DicomDataset.h"
#include "platform/afx.h"

// Result codes of every runner.
enum ServiceResult : int {
    kServiceSucceeded = 1,
    kServiceFailed = 2,
    kServiceUnreachable = 3,
    kServiceCancelled = 11,
};

// Time limits of a run's association steps in milliseconds, 0 for none.
struct ServiceTimeLimits {
    UINT connectMs = 15000;
    UINT acseMs = 30000;
    // Runs without an owner window only; the user cancels interactive ones.
    UINT dimseMs = 300000;
    // How long a storage commitment waits for the server's report.
    UINT commitmentReportMs = 60000;
};
ServiceTimeLimits GetServiceTimeLimits();
void SetServiceTimeLimits(const ServiceTimeLimits& limits);

// Sets the association's connect and ACSE limits, and the DIMSE limit
// unless the run is interactive (the user cancels those).
void ApplyServiceTimeLimits(Ko::Dicom::IAssociation* association, bool interactive);
// Queues the job on the pool, waits until it has ended and returns the error
// it ended with (empty when it completed without one). A null service gives
// the E_POINTER error.
Ko::Error RunServiceJob(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association);
// As above; while it waits, the calling thread runs `whileWaiting` every few
// milliseconds (a query's caller takes in the matches that have come so far).
Ko::Error RunServiceJob(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association,
                        const std::function<void()>& whileWaiting);
// Cancels every job a runner is waiting for now, as the communication
// window's Cancel does for its own job.
void CancelServiceRuns();

// The failure that means the server could not be reached: the job error, or
// one in its detail chain, is the connect failure of the service layer or a
// time-out; the two texts of other systems count as well.
BOOL IsServerUnreachableError(const Ko::Error& error);
int InterpretServiceResult(LONG state, const Ko::Dicom::Dataset& reply, const Ko::Error& error);
