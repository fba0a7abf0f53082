#include "dicom_client/background_threads.h"

#include "utility/folders_names.h"

CBackgroundThreads::CBackgroundThreads() = default;
CBackgroundThreads::~CBackgroundThreads() = default;

CBackgroundThreads& theBackgroundThreads()
{
    static CBackgroundThreads holder;
    return holder;
}

CString GetThreadedTempFileName(const char* name)
{
    CString path;
    path.Format("%s/~~KRMThreadedFile_%s.DIC", OSPGetTempFolder().GetString(), name ? name : "");
    return path;
}
