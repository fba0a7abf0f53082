// The program's background worker threads in one holder, made at program
// start and destroyed at exit (each worker is stopped then, waiting up to
// 5000 ms). The store-and-forward worker and the patient-information update
// thread live here; the threads that need scratch DICOM files name them
// with GetThreadedTempFileName.
#pragma once

#include <memory>

#include "dicom_client/forwarding.h"
#include "dicom_client/patient_info_update.h"
#include "platform/afx.h"

class CBackgroundThreads {
public:
    CBackgroundThreads();
    ~CBackgroundThreads();
    CBackgroundThreads(const CBackgroundThreads&) = delete;
    CBackgroundThreads& operator=(const CBackgroundThreads&) = delete;

    CTHREAD_StoreImages& StoreImages() { return m_storeImages; }

    // The patient-information update: a correction of a patient carried into
    // every stored image. FALSE while one runs; its status text reads
    // "Patient Info Update - %lu of %lu files" as it goes.
    BOOL StartPatientInfoUpdate(std::unique_ptr<tagPatientInfoUpdate> request);
    BOOL IsPatientInfoUpdateRunning() const { return m_updatePatientInfo.IsRunning(); }
    const char* GetPatientInfoUpdateStatus() const { return m_patientInfoStatus; }
    CTHREAD_UpdatePatientInfo& UpdatePatientInfo() { return m_updatePatientInfo; }

private:
    CTHREAD_StoreImages m_storeImages;
    // Written by the update worker, read by the owner without a lock: a torn
    // read shows a partial status text at worst.
    char m_patientInfoStatus[CTHREAD_UpdatePatientInfo::kStatusSize] = {};
    CTHREAD_UpdatePatientInfo m_updatePatientInfo;
};

// The one holder of the program.
CBackgroundThreads& theBackgroundThreads();

// "<temporary folder>/~~KRMThreadedFile_<name>.DIC".
CString GetThreadedTempFileName(const char* name);
