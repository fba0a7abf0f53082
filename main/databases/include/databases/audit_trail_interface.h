// CAuditTrailInterface: where audited operations hand their events. With
// audit trails on, mode 0 queues each event as a packet for the audit trail
// server (the send queue and its cache keep it across restarts), mode 1
// writes it as up to three lines into the local AUDITTRAIL log. An event
// recorded before Start (the start-up login among them) starts the back end
// itself instead of being dropped.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "utility/log_manager.h"
#include "utility/logging.h"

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
    // Local log: open. Server mode: connected to the server, which this
    // program does not do yet, so guarded operations are refused there.
    BOOL IsActive();

    BOOL RecordMessage(DWORD type, const char* text);
    BOOL RecordPatientEvent(DWORD type, const char* patientName, const char* patientId, const char* otherIds,
                            const char* sex, double birthDate, const char* text);

    // The local log's folder ("<data root>/Logs" unless set).
    void SetLogFolder(const char* folder) { m_logManager.SetFolder(folder); }

private:
    enum class Backend { None, Server, LocalLog };
    BOOL EnsureBackend();
    BOOL WriteLog(DWORD type, const char* patientName, const char* patientId, const char* otherIds, const char* sex,
                  double birthDate, const char* text);

    Backend m_backend = Backend::None;
    std::unique_ptr<COSPLogging> m_log;
    COSPLogManager m_logManager;
};

extern CAuditTrailInterface theAuditTrail;
