// CAuditTrailInterface: where audited operations hand their events. With
// audit trails on, mode 0 sends each event as a packet to the audit trail
// server through the communications window (the send queue and its cache
// keep it until the server has it, across restarts), mode 1 writes it as up
// to three lines into the local AUDITTRAIL log. An event recorded before
// Start (the start-up login among them) is not dropped: in mode 0 it waits
// in the send queue, in mode 1 it opens the log.
#pragma once

#include <memory>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "utility/log_manager.h"
#include "utility/logging.h"

class CAuditTrailServerClient;
class CKoDicomImageWrapperList;

class CAuditTrailInterface {
public:
    CAuditTrailInterface();
    ~CAuditTrailInterface();

    // Makes or re-opens the back end the settings choose; TRUE also when
    // audit trails are off (any back end is then removed).
    BOOL Start();
    // Removes the back end (the log's closing line is written); queued
    // packets stay queued.
    BOOL Stop();
    // Local log: open. Server mode: connected to the server.
    BOOL IsActive();

    BOOL RecordMessage(DWORD type, const char* text);
    // Patient data from the dataset; the text is its SOP Instance UID, then
    // "; " and the caller's text. An empty dataset records the text alone.
    BOOL RecordDatasetEvent(DWORD type, const Ko::Dicom::Dataset& dataset, const char* text);
    // One event per patient of the list, from the patient's first image,
    // with "<text>: <n> image(s)". A null or empty list records the text
    // alone.
    BOOL RecordImageListEvent(DWORD type, const CKoDicomImageWrapperList* wrappers, const char* text);
    BOOL RecordPatientEvent(DWORD type, const char* patientName, const char* patientId, const char* otherIds,
                            const char* sex, double birthDate, const char* text);

    // The server back end, or null (tests look at its window).
    CAuditTrailServerClient* GetServerClient() { return m_server.get(); }

    // The local log's folder ("<data root>/Logs" unless set).
    void SetLogFolder(const char* folder) { m_logManager.SetFolder(folder); }

private:
    BOOL EnsureLocalLog();
    BOOL WriteLog(DWORD type, const char* patientName, const char* patientId, const char* otherIds, const char* sex,
                  double birthDate, const char* text);

    std::unique_ptr<CAuditTrailServerClient> m_server;
    std::unique_ptr<COSPLogging> m_log;
    COSPLogManager m_logManager;
};

extern CAuditTrailInterface theAuditTrail;
