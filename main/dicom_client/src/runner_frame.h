// What every runner body shares: the in-memory collections a service reads
// and writes, the run of the job (in the communication window or waiting
// window-less), the collection of results and the log's formatted lines.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "Ko/DicomDataIo.h"
#include "Ko/DicomDataset.h"
#include "Ko/DicomServices.h"
#include "Ko/Error.h"
#include "dicom_client/object_block.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class CKoDicomLogging;

namespace runner_frame {

// One in-memory collection: the service writes into it, the runner reads.
struct Collection {
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;

    Collection();
    Ko::Dicom::Dataset Next();
    void Write(const Ko::Dicom::Dataset& dataset);
};

// The matches of a query as the service's thread writes them, until the
// caller's thread takes them in (Take) while the query goes on.
class ArrivingMatches final
    : public Ko::Dicom::Impl::ObjectBlock<ArrivingMatches, Ko::Dicom::Services::IDataWriter> {
public:
    HRESULT Write(Ko::Dicom::IDataset* dataset) override;
    HRESULT Close() override { return S_OK; }
    // Appends what has come since the last call to `results`.
    void Take(std::vector<Ko::Dicom::Dataset>& results);

private:
    std::mutex m_lock;
    std::vector<Ko::Dicom::Dataset> m_arrived;
};

// Whether the run goes through the communication window (see RunService).
bool RunsInWindow(HWND owner, DWORD flags);

// On the UI thread a run with an owner or window flags goes through the
// communication window; any other run waits for the job window-less. The
// job's error is returned (E_POINTER for a null service).
Ko::Error RunService(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner,
                     DWORD flags);

// As RunService; a window-less run calls `whileWaiting` on the calling
// thread every few milliseconds until the job has ended.
Ko::Error RunService(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner,
                     DWORD flags, const std::function<void()>& whileWaiting);

int CollectServiceResults(Collection& output, std::vector<Ko::Dicom::Dataset>& results,
                          const CKoDicomServerEntry* server, DWORD flags);
// Tags results [first, end) as CollectServiceResults tags each it collects.
void TagServiceResults(std::vector<Ko::Dicom::Dataset>& results, size_t first, const CKoDicomServerEntry* server,
                       DWORD flags);

void Logf(CKoDicomLogging* log, const char* format, const CString& value);

}  // namespace runner_frame
