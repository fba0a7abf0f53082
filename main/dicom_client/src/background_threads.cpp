/*
 * Holds the program's one background patient information update, created on first use and tied to
 * the image database, and builds paths for temporary files.
 */
#include "dicom_client/background_threads.h"

#include "databases/image_database.h"
#include "utility/folders_names.h"

CBackgroundThreads::CBackgroundThreads() : m_updatePatientInfo(theImageDatabase) {}
CBackgroundThreads::~CBackgroundThreads() = default;

BOOL CBackgroundThreads::StartPatientInfoUpdate(std::unique_ptr<tagPatientInfoUpdate> request)
{
    return m_updatePatientInfo.StartPatientInfoUpdate(std::move(request), m_patientInfoStatus);
}

CBackgroundThreads& theBackgroundThreads()
{
    static CBackgroundThreads holder;
    return holder;
}

CString GetThreadedTempFileName(const char* name)
{
    CString path;
    // The same name gives the same path, so threads working at once need different names.
    path.Format("%s/~~KRMThreadedFile_%s.DIC", OSPGetTempFolder().GetString(), name ? name : "");
    return path;
}
