// The program's one road to a DICOM peer: each runner builds the association
// for a server definition, runs one service of the shared library on it,
// waits until the job has ended and returns a ServiceResult (1 success, 2
// failure, 3 server unreachable, 11 cancelled) with the reason in the
// module's last-error text. The log may be null.
//
// Every run now takes the window-less road of a background run: the job is
// queued on the library's pool and the caller waits for it (owner and the
// window flags are accepted for the communication window, which will show
// the run and let the user cancel it; CancelServiceRuns does that now).
#pragma once

#include <functional>
#include <vector>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;

// Run flags.
enum ServiceRunFlags : DWORD {
    kTagResultsWithServerName = 0x1,  // each result carries the server's name in 0xC0000001
    kRunWithOwnerWindow = 0x2,
    kAutoCloseWindow = 0x4,
};

constexpr uint32_t kServerNameTag = 0xC0000001;
constexpr const char* kPatientRootFindModel = "1.2.840.10008.5.1.4.1.2.1.1";
constexpr const char* kStudyRootMoveModelUid = "1.2.840.10008.5.1.4.1.2.2.2";
constexpr const char* kStudyRootGetModelUid = "1.2.840.10008.5.1.4.1.2.2.3";

int DicomEchoServer(const CKoDicomServerEntry* server, CKoDicomLogging* log, HWND owner, DWORD flags);
// The model UID names the query in the log only: both query models are
// proposed and the service picks what the peer accepts.
int DicomFindData(const CKoDicomServerEntry* server, const char* modelUid, const Ko::Dicom::Dataset& identifier,
                  std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags);
int DicomFindPatientRoot(const CKoDicomServerEntry* server, const Ko::Dicom::Dataset& identifier,
                         std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags);
// Told on the caller's thread that results [first, end) have come.
using ServiceResultsArrived =
    std::function<void(const std::vector<Ko::Dicom::Dataset>& results, size_t first)>;
// As above; `arrived` takes the matches in batches as they come, while the
// query goes on, so that the caller's work on them overlaps the server's
// search (a run in the communication window hands them over at its end).
int DicomFindPatientRoot(const CKoDicomServerEntry* server, const Ko::Dicom::Dataset& identifier,
                         std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags,
                         const ServiceResultsArrived& arrived);
// C-GET, or C-MOVE to this workstation's client port when the server allows
// only that; the retrieved instances are the results.
int DicomRetrieveData(const CKoDicomServerEntry* server, const Ko::Dicom::Dataset& identifier,
                      std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags);
int DicomFindWorklist(const CKoDicomServerEntry* server, const Ko::Dicom::Dataset& query,
                      std::vector<Ko::Dicom::Dataset>& results, CKoDicomLogging* log, HWND owner, DWORD flags);
// One film session per call, as DicomPrintImages builds it; the printer's
// UIDs are written back into the request. The reply is what the print
// service hands back, normally nothing.
int DicomPrint(const CKoDicomServerEntry* printer, const Ko::Dicom::Dataset& request, Ko::Dicom::Dataset& reply,
               CKoDicomLogging* log, HWND owner, DWORD flags);
