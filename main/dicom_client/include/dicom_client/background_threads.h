// The program's background worker threads in one holder, made at program
// start and destroyed at exit (each worker is stopped then, waiting up to
// 5000 ms). The store-and-forward worker and the patient-information update
// thread live here; the threads that need scratch DICOM files name them
// with GetThreadedTempFileName.
#pragma once

#include "dicom_client/forwarding.h"
#include "platform/afx.h"

class CBackgroundThreads {
public:
    CBackgroundThreads();
    ~CBackgroundThreads();
    CBackgroundThreads(const CBackgroundThreads&) = delete;
    CBackgroundThreads& operator=(const CBackgroundThreads&) = delete;

    CTHREAD_StoreImages& StoreImages() { return m_storeImages; }

private:
    CTHREAD_StoreImages m_storeImages;
};

// The one holder of the program.
CBackgroundThreads& theBackgroundThreads();

// "<temporary folder>/~~KRMThreadedFile_<name>.DIC".
CString GetThreadedTempFileName(const char* name);
