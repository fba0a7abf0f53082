/*
 * Sends audit events to one of two sinks picked by the configuration: a server client in m_server
 * or a local text log in m_log. The Record calls for messages, datasets and image lists all end in
 * RecordPatientEvent, which tests the enable flag and then uses the sink that exists, the server
 * first. Start creates the sink and Stop drops both. Recording before Start also works: server
 * mode puts the packet in theAuditTrailSendQueue, local mode opens the log on first use.
 */
#include "databases/audit_trail_interface.h"

#include "configuration/program_configuration.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/audit_trail_server_client.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/ole_date_time.h"
#include "utility/id_masker.h"

CAuditTrailInterface theAuditTrail;

namespace {

constexpr int kServerMode = 0;
constexpr int kLocalLogMode = 1;
constexpr int kKeptLogFiles = 100;
constexpr int kDetailIndent = 5;

// DICOM tags with the group in the high 16 bits and the element in the low 16: 0x00100020 is
// (0010,0020).
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kPatientName = 0x00100010;
constexpr uint32_t kPatientId = 0x00100020;
constexpr uint32_t kPatientBirthDate = 0x00100030;
constexpr uint32_t kPatientBirthTime = 0x00100032;
constexpr uint32_t kPatientSex = 0x00100040;
constexpr uint32_t kOtherPatientIds = 0x00101000;

// Turns null into "", so *Text(p) is a single test for both null and empty.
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
    Stop();
}

// May be called again. A sink that exists is reopened whatever the mode now says, so a changed
// mode takes effect only after Stop. Disabled auditing and a mode that is neither 0 nor 1 both
// count as success, with no sink made.
BOOL CAuditTrailInterface::Start()
{
    if (!theConfiguration.m_enableAuditTrails)
        return Stop();
    if (m_server)
        return m_server->Open();
    if (m_log)
        return EnsureLocalLog();
    if (theConfiguration.m_auditTrailMode == kServerMode) {
        m_server = std::make_unique<CAuditTrailServerClient>();
        if (!m_server->Open()) {
            // With the failed client gone, later events take the queue branch of
            // RecordPatientEvent instead of going to a client that never opened.
            m_server.reset();
            return FALSE;
        }
        return TRUE;
    }
    if (theConfiguration.m_auditTrailMode == kLocalLogMode)
        return EnsureLocalLog();
    return TRUE;
}

BOOL CAuditTrailInterface::Stop()
{
    if (m_server) {
        m_server->Destroy();
        m_server.reset();
    }
    if (m_log) {
        m_log->Close();
        m_log.reset();
    }
    return TRUE;
}

// Not a pure query: in local mode it opens the log if there is none. In server mode it is FALSE
// until a client is connected, although events are already accepted into the queue by then.
BOOL CAuditTrailInterface::IsActive()
{
    if (!theConfiguration.m_enableAuditTrails)
        return FALSE;
    if (m_server)
        return m_server->IsConnected();
    if (!m_log && theConfiguration.m_auditTrailMode == kLocalLogMode)
        EnsureLocalLog();
    return m_log && m_log->IsOpen();
}

BOOL CAuditTrailInterface::EnsureLocalLog()
{
    if (m_log && m_log->IsOpen())
        return TRUE;
    // A log that exists but is closed is replaced by a new object, not reopened.
    m_log = std::make_unique<COSPLogging>();
    m_log->SetFlushEachLine(TRUE);
    // The manager gets a plain pointer while m_log keeps ownership. Success is read from the log's
    // own state afterwards.
    m_logManager.Start(m_log.get(), "AUDITTRAIL");
    if (!m_log->IsOpen()) {
        // A closed log left here would send RecordPatientEvent straight to WriteLog, which would
        // fail without trying to open the log again.
        m_log.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CAuditTrailInterface::RecordMessage(DWORD type, const char* text)
{
    return RecordPatientEvent(type, "", "", "", "", 0.0, text);
}

// The event text starts with the SOP instance UID: UID 1.2.3 and text "Printed" give "1.2.3;
// Printed". Null or empty text leaves the UID alone.
BOOL CAuditTrailInterface::RecordDatasetEvent(DWORD type, const Ko::Dicom::Dataset& dataset, const char* text)
{
    if (!dataset)
        return RecordMessage(type, text);
    CString eventText = GetDicomString(dataset, kSopInstanceUid);
    if (*Text(text)) {
        eventText += "; ";
        eventText += text;
    }
    return RecordPatientEvent(type, GetDicomString(dataset, kPatientName), GetDicomString(dataset, kPatientId),
                              GetDicomString(dataset, kOtherPatientIds, TRUE, "; "),
                              GetDicomString(dataset, kPatientSex),
                              GetDicomDateTime(dataset, kPatientBirthDate, kPatientBirthTime), eventText);
}

// Writes one event for each patient, not for each image. For a list with images the result is TRUE
// whatever became of the single events.
BOOL CAuditTrailInterface::RecordImageListEvent(DWORD type, const CKoDicomImageWrapperList* wrappers,
                                                const char* text)
{
    // An empty list has no first image to name a patient: the text alone.
    if (wrappers == nullptr || wrappers->GetCount() == 0)
        return RecordMessage(type, text);
    // The first image stands for the whole list, which is why lists of several patients are split
    // before this is called. Text "Exported" with three images becomes "Exported: 3 image(s)".
    auto record = [this, type, text](const CKoDicomImageWrapperList& list) {
        CString counted;
        counted.Format("%s: %lu image(s)", Text(text), static_cast<unsigned long>(list.GetCount()));
        const CKoDicomImageWrapper* first = list.GetAt(0);
        return first ? RecordDatasetEvent(type, *first, counted) : RecordMessage(type, counted);
    };
    if (!wrappers->HasMultiplePatients(TRUE)) {
        record(*wrappers);
        return TRUE;
    }
    CKoDicomImageWrapperListArray groups;
    wrappers->GroupByPatient(groups, TRUE);
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
        // Recording comes before RemoveAll because the count and the first image are read from the
        // group.
        record(*groups[i]);
        groups[i]->RemoveAll();  // borrowed images stay the caller's
        delete groups[i];
    }
    return TRUE;
}

BOOL CAuditTrailInterface::RecordPatientEvent(DWORD type, const char* patientName, const char* patientId,
                                              const char* otherIds, const char* sex, double birthDate,
                                              const char* text)
{
    // Tested on each event, so switching auditing off stops the recording even while a sink is
    // still open.
    if (!theConfiguration.m_enableAuditTrails)
        return FALSE;
    if (m_server)
        return m_server->SendEvent(type, patientName, patientId, otherIds, sex, birthDate, text);
    if (m_log)
        return WriteLog(type, patientName, patientId, otherIds, sex, birthDate, text);
    if (theConfiguration.m_auditTrailMode == kServerMode) {
        // Before the first Start: it waits in the queue for the connection.
        const std::vector<BYTE> packet = BuildAuditTrailPacket(GetAuditTrailIdentity(), type, Text(patientName),
                                                               Text(patientId), Text(otherIds), Text(sex), birthDate,
                                                               Text(text));
        return theAuditTrailSendQueue.Add(packet.data(), static_cast<DWORD>(packet.size()));
    }
    if (theConfiguration.m_auditTrailMode != kLocalLogMode || !EnsureLocalLog())
        return FALSE;
    return WriteLog(type, patientName, patientId, otherIds, sex, birthDate, text);
}

// Writes the type name, then an indented patient line, then the indented text; the last two are
// left out when empty. Name "Doe", sex "F" and a birth date with no IDs give "Patient: Doe; F;
// 1980/01/02".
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
    // IDs are masked for the readable log only; the packets for the server are built from the IDs
    // as given.
    if (*Text(patientId))
        add(OSPGetIDMasker().MaskID(patientId));
    // This field can hold several IDs joined by "; ", so it goes through the masker for running
    // text.
    if (*Text(otherIds))
        add(OSPGetIDMasker().MaskIDsInText(otherIds));
    add(Text(sex));
    // The date counts days from 1899/12/30, and 0 stands for no date. That day and earlier ones
    // are therefore not printed, while 1.0 would print as 1899/12/31.
    if (birthDate > 0)
        add(COleDateTime(birthDate).Format("%Y/%m/%d"));
    if (!patient.IsEmpty())
        m_log->LogIndented(kDetailIndent, "Patient: %s", patient.GetString());
    if (*Text(text))
        m_log->LogTextIndented(kDetailIndent, Text(text));
    return TRUE;
}
