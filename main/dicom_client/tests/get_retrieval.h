// A retrieval for tests and benchmarks: the full image of a stamp fetched by
// C-GET at the image level with DicomRetrieveData, window-less; the other
// sources find nothing.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "import_export_interface/image_retrieval.h"
#include "utility/last_error.h"

namespace client_test {

// Installed for its lifetime.
class GetRetrieval : public IImageRetrieval {
public:
    GetRetrieval() { InstallImageRetrieval(this); }
    ~GetRetrieval() override { InstallImageRetrieval(nullptr); }

    BOOL RetrieveFromDICOMServer(const char* study, const char* series, const char* sop, const char*,
                                 CKoDicomImageWrapperList& images, const CKoDicomServerEntry& server, BOOL, BOOL,
                                 BOOL, BOOL) override
    {
        // The unique keys of the study, series and image levels, without
        // the Patient ID: the runner asks in the study root, where that is
        // enough for the server to find the image.
        Ko::Dicom::Dataset identifier;
        SetDicomString(identifier, 0x00080052, "IMAGE", TRUE);
        SetDicomString(identifier, 0x0020000D, study, TRUE);
        SetDicomString(identifier, 0x0020000E, series, TRUE);
        SetDicomString(identifier, 0x00080018, sop, TRUE);
        std::vector<Ko::Dicom::Dataset> results;
        if (DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0) != kServiceSucceeded) {
            std::lock_guard lock(m_mutex);
            m_lastError = OSPLastError.GetString();
            return FALSE;
        }
        return images.AddDatasets(results, FALSE, false, true);
    }
    std::string LastError()
    {
        std::lock_guard lock(m_mutex);
        return m_lastError;
    }
    BOOL RetrieveThroughProxyServer(const char*, const char*, const char*, CKoDicomImageWrapperList&,
                                    const CKoDicomServerEntry&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromLocalDatabase(const char*, const char*, const char*, CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL RetrieveFromAdditionalDatabases(const char*, const char*, const char*, const char*,
                                         CKoDicomImageWrapperList&, BOOL) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromLocalDatabase(const char*, const char*, const char*, CStringArray&) override
    {
        return FALSE;
    }
    BOOL ListImageFilesFromAdditionalDatabase(const char*, const char*, const char*, const char*,
                                              CStringArray&) override
    {
        return FALSE;
    }

private:
    std::mutex m_mutex;
    std::string m_lastError;
};

}  // namespace client_test
