#include "databases/audit_trail_interface.h"

#include "configuration/program_configuration.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "platform/ole_date_time.h"
#include "utility/id_masker.h"

CAuditTrailInterface theAuditTrail;

namespace {

constexpr int kLocalLogMode = 1;
constexpr int kKeptLogFiles = 100;
constexpr int kDetailIndent = 5;

const char* Text(const char* text)
{
    return text ? text : "";
}

}  // namespace

CAuditTrailInterface::CAuditTrailInterface()
{
    m_logManager.SetExtension("TXT");
    m_logManager.SetAddComputerName(TRUE);
    m_logManager.SetAddDateTime(TRUE, TRUE);
    m_logManager.SetPurge(TRUE, kKeptLogFiles);
}

CAuditTrailInterface::~CAuditTrailInterface()
{
    if (m_log)
        m_log->Close();
}

BOOL CAuditTrailInterface::Start()
{
    Stop();
    if (!theConfiguration.m_enableAuditTrails)
        return TRUE;
    if (theConfiguration.m_auditTrailMode == kLocalLogMode) {
        m_log = std::make_unique<COSPLogging>();
        m_log->SetFlushEachLine(TRUE);
        m_logManager.Start(m_log.get(), "AUDITTRAIL");
        if (!m_log->IsOpen()) {
            m_log.reset();
            return FALSE;
        }
        m_backend = Backend::LocalLog;
        return TRUE;
    }
    m_backend = Backend::Server;
    theAuditTrailSendQueue.ReadCache(TRUE);
    return TRUE;
}

BOOL CAuditTrailInterface::Stop()
{
    if (m_log) {
        m_log->Close();
        m_log.reset();
    }
    m_backend = Backend::None;
    return TRUE;
}

BOOL CAuditTrailInterface::IsActive()
{
    if (!theConfiguration.m_enableAuditTrails)
        return FALSE;
    EnsureBackend();
    return m_backend == Backend::LocalLog && m_log && m_log->IsOpen();
}

BOOL CAuditTrailInterface::EnsureBackend()
{
    if (!theConfiguration.m_enableAuditTrails)
        return FALSE;
    const Backend wanted = theConfiguration.m_auditTrailMode == kLocalLogMode ? Backend::LocalLog : Backend::Server;
    if (m_backend != wanted && !Start())
        return FALSE;
    return m_backend != Backend::None;
}

BOOL CAuditTrailInterface::RecordMessage(DWORD type, const char* text)
{
    return RecordPatientEvent(type, "", "", "", "", 0.0, text);
}

BOOL CAuditTrailInterface::RecordPatientEvent(DWORD type, const char* patientName, const char* patientId,
                                              const char* otherIds, const char* sex, double birthDate,
                                              const char* text)
{
    if (!EnsureBackend())
        return FALSE;
    if (m_backend == Backend::LocalLog)
        return WriteLog(type, patientName, patientId, otherIds, sex, birthDate, text);
    const std::vector<BYTE> packet = BuildAuditTrailPacket(GetAuditTrailIdentity(), type, Text(patientName),
                                                           Text(patientId), Text(otherIds), Text(sex), birthDate,
                                                           Text(text));
    return theAuditTrailSendQueue.Add(packet.data(), static_cast<DWORD>(packet.size()));
}

BOOL CAuditTrailInterface::WriteLog(DWORD type, const char* patientName, const char* patientId, const char* otherIds,
                                    const char* sex, double birthDate, const char* text)
{
    if (!m_log || !m_log->IsOpen())
        return FALSE;
    m_log->Log("%s", GetAuditTrailEventTypeName(type).GetString());
    CString patient;
    auto add = [&patient](const CString& part) {
        if (part.IsEmpty())
            return;
        if (!patient.IsEmpty())
            patient += "; ";
        patient += part;
    };
    add(Text(patientName));
    if (*Text(patientId))
        add(OSPGetIDMasker().MaskID(patientId));
    if (*Text(otherIds))
        add(OSPGetIDMasker().MaskIDsInText(otherIds));
    add(Text(sex));
    if (birthDate > 0)
        add(COleDateTime(birthDate).Format("%Y/%m/%d"));
    if (!patient.IsEmpty())
        m_log->LogIndented(kDetailIndent, "Patient: %s", patient.GetString());
    if (*Text(text))
        m_log->LogTextIndented(kDetailIndent, Text(text));
    return TRUE;
}
