// What every runner body shares: the in-memory collections a service reads
// and writes, the run of the job (in the communication window or waiting
// window-less), the collection of results and the log's formatted lines.
#pragma once

#include <vector>

#include "Ko/DicomDataIo.h"
#include "Ko/DicomDataset.h"
#include "Ko/DicomServices.h"
#include "Ko/Error.h"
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

// On the UI thread a run with an owner or window flags goes through the
// communication window; any other run waits for the job window-less. The
// job's error is returned (E_POINTER for a null service).
Ko::Error RunService(Ko::Dicom::Services::IService* service, Ko::Dicom::IAssociation* association, HWND owner,
                     DWORD flags);

int CollectServiceResults(Collection& output, std::vector<Ko::Dicom::Dataset>& results,
                          const CKoDicomServerEntry* server, DWORD flags);

void Logf(CKoDicomLogging* log, const char* format, const CString& value);

}  // namespace runner_frame
