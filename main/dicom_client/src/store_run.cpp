/*
 * Empties the queue of images waiting to be sent: each record is either sent to its server or
 * filed as a failure, and then leaves the queue. PrepareSnapshot must run before RunPasses, since
 * it copies the queue, weeds out unusable records and sizes the per-entry vectors. RunPasses hands
 * entries to StoreGroup, which sends them as a transfer list whose callbacks report back into the
 * same run. Snapshot, m_notAccepted, m_awaitingCommitment and m_counted share one index, which
 * travels through the transfer list as the user value plus one. Succeed and Fail both end in
 * Settle, which takes the record off the queue.
 */
#include "dicom_client/store_run.h"

#include <cstring>

#include "import_export_interface/forwarded_image_purge_list.h"
#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_type.h"
#include "dicom_client/client_logging.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "dicom_client/storage_commitment.h"
#include "dicom_client/store_runner.h"
#include "dicom_client/transfer_list.h"
#include "platform/sync.h"
#include "utility/last_error.h"
#include "utility/logging.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

using Kind = CKRMDatabaseFailedStores::ResultCode;

// What OnPrepareEntry decided, kept for OnEntryFinished: kNotAccepted entries have already been
// failed, while kSkippedAsStored entries were not sent but are to be settled as stored.
enum Outcome : uint8_t { kOpen = 0, kNotAccepted = 1, kSkippedAsStored = 2 };

template <class... Args>
CString Format(const char* format, Args... args)
{
    CString text;
    text.Format(format, args...);
    return text;
}

CString UidOf(const tagKRMToStoreRecordSnapshotEntry& entry) { return KRMFieldText(entry.entry.sopInstanceUid); }
CString ServerOf(const tagKRMToStoreRecordSnapshotEntry& entry) { return KRMFieldText(entry.entry.serverNickname); }

void LogLine(CKoDicomLogging* log, const CString& text)
{
    if (log && log->IsOpen())
        log->LogText(text);
}

// Polls without waiting. A run without a stop handle is never stopped this way.
bool Stopped(HANDLE stop) { return stop && WaitForSingleObject(stop, 0) == WAIT_OBJECT_0; }

struct StoreSettings {
    BOOL commitment;
    BOOL preventGhosted;
    BOOL preventRetaken;
};

StoreSettings ReadSettings()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return StoreSettings{f.m_performStorageCommitment != 0, f.m_preventForwardingGhosted != 0,
                             f.m_preventForwardingRetaken != 0};
    });
}

// The reason and kind of a transfer status that did not store.
void ReasonAndKind(const CKoDicomCommunicationTransferListEntry& entry, const CString& server, CString& reason,
                   uint32_t& kind)
{
    // Text and kind are chosen by separate switches, because several statuses share a kind. A
    // rejected transfer, for example, keeps its own text from GetTransferResultText but is filed
    // as GeneralFailure, as is a cancelled one.
    switch (entry.m_status) {
    case kTransferFailed: case kTransferDuplicate: case kTransferMissingTags: case kTransferRejected:
    case kTransferInvalidFile: case kTransferMissingFile: case kTransferAbstractRejected: case kTransferNotCommitted:
        reason = GetTransferResultText(entry.m_status, entry.m_statusText);
        break;
    case kTransferUnreachable:
        reason = Format(OSPTranslate("The server '%s' could not be reached."), server.GetString());
        break;
    case kTransferCancelled:
        reason = OSPTranslate("The user terminated the transfer");
        break;
    default:
        reason = OSPTranslate("An unknown error ocdurred while transmitting the image");
        break;
    }
    switch (entry.m_status) {
    case kTransferDuplicate: kind = Kind::DuplicateInstance; break;
    case kTransferMissingTags: kind = Kind::MissingData; break;
    case kTransferInvalidFile: case kTransferMissingFile: kind = Kind::InvalidFile; break;
    case kTransferNotCommitted: kind = Kind::StorageCommitmentError; break;
    case kTransferUnreachable: kind = Kind::UnableToConnect; break;
    default: kind = Kind::GeneralFailure; break;
    }
}

}  // namespace

CStoreRun::CStoreRun() = default;
CStoreRun::~CStoreRun() = default;

// Returns TRUE only if at least one record is left to send. FALSE covers an empty queue, a failed
// read and a failed expansion alike.
BOOL CStoreRun::PrepareSnapshot()
{
    m_snapshot.clear();
    if (!theToStoreDatabase.GetSnapshot(m_snapshot) || m_snapshot.empty())
        return FALSE;
    const int expanded = ExpandOpenServerRecords();
    if (expanded < 0)
        return FALSE;
    // The expansion replaced records in the queue, so the copy taken before it holds deleted
    // record numbers and must be read again.
    if (expanded > 0) {
        m_snapshot.clear();
        if (!theToStoreDatabase.GetSnapshot(m_snapshot))
            return FALSE;
    }
    DropRecordsOfInvalidServers();
    DropRecordsOfMissingImages();
    // Sized only after both drop steps, because those erase entries and shift the positions behind
    // them. From here on the snapshot must not shrink, or the index in the callbacks would point
    // at another image.
    m_notAccepted.assign(m_snapshot.size(), kOpen);
    m_awaitingCommitment.assign(m_snapshot.size(), 0);
    m_counted.assign(m_snapshot.size(), 0);
    return !m_snapshot.empty();
}

// Replaces records that name no single server by queueing their image again. Returns 1 if any
// record was replaced, 0 if none needed it and -1 as soon as queueing fails.
int CStoreRun::ExpandOpenServerRecords()
{
    int result = 0;
    for (const tagKRMToStoreRecordSnapshotEntry& entry : m_snapshot) {
        const CString server = ServerOf(entry);
        const bool open = server.IsEmpty();
        const bool excluding = !open && server[0] == '-';
        if (!open && !excluding)
            continue;
        // An empty server name leaves the choice open, and a leading '-' does so with one
        // exception: "-ARCHIVE" is queued with "ARCHIVE" as the excluded name.
        const CString excluded = excluding ? server.Mid(1) : CString();
        if (!theToStoreDatabase.QueueImageBySopUid(UidOf(entry), nullptr, excluding ? excluded.GetString() : nullptr,
                                                   0))
            return -1;
        // Deleted only after the image has been queued anew, so a failure above leaves the open
        // record in the queue for a later run.
        theToStoreDatabase.DeleteRecord(entry.recordNumber);
        result = 1;
    }
    return result;
}

// Used while the snapshot is still being weeded out, before m_counted has its size. That is why it
// does not go through Fail, and why dropped records do not appear in m_failed.
void CStoreRun::Drop(size_t index, const CString& message)
{
    OSPLastError = message;
    const tagKRMToStoreRecordSnapshotEntry& entry = m_snapshot[index];
    // The record leaves the queue only once its failure is filed.
    if (theFailedStoresDatabase.AddFailure(UidOf(entry), ServerOf(entry), Kind::GeneralFailure, message, 0))
        Settle(index);
}

void CStoreRun::DropRecordsOfInvalidServers()
{
    // The index moves on only past an entry that is kept; after an erase the next entry has
    // already slid into position i.
    for (size_t i = 0; i < m_snapshot.size();) {
        const CString uid = UidOf(m_snapshot[i]);
        const CString server = ServerOf(m_snapshot[i]);
        const CKoDicomServerEntry* definition = theDicomServers().FindByName(server);
        if (definition && definition->IsStorageServer()) {
            ++i;
            continue;
        }
        // Must come before the erase, because Drop reads the entry at this index.
        Drop(i, Format(definition ? OSPTranslate("The image %s could not be stored: the specified server '%s' is not a "
                                                 "data storage server!!")
                                  : OSPTranslate("The image %s could not be stored: the specified server '%s' no longer "
                                                 "exists!!"),
                       uid.GetString(), server.GetString()));
        m_snapshot.erase(m_snapshot.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void CStoreRun::DropRecordsOfMissingImages()
{
    for (size_t i = 0; i < m_snapshot.size();) {
        const CString uid = UidOf(m_snapshot[i]);
        // The lookup is also what fills the entry's image record, from which RunPasses takes the
        // modality and StoreGroup the SOP class.
        if (theImageDatabase.FindImage(uid, &m_snapshot[i].image)) {
            ++i;
            continue;
        }
        Drop(i, Format(OSPTranslate("The image %s could not be stored: image UID is no longer in the database!!"),
                       uid.GetString()));
        m_snapshot.erase(m_snapshot.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Takes the entry's record off the queue, after checking that the record number still belongs to
// the same image and server. If the record is gone or has changed hands, nothing is deleted.
void CStoreRun::Settle(size_t index)
{
    const tagKRMToStoreRecordSnapshotEntry& entry = m_snapshot[index];
    _KRMToStoreRecord record;
    std::memset(&record, 0, sizeof record);
    if (!theToStoreDatabase.ReadRecord(entry.recordNumber, &record))
        return;
    // The slot may have been freed and taken by a new record meanwhile.
    if (KRMFieldText(record.entry.sopInstanceUid).CompareNoCase(UidOf(entry)) != 0 ||
        KRMFieldText(record.entry.serverNickname).CompareNoCase(ServerOf(entry)) != 0)
        return;
    if (theToStoreDatabase.DeleteRecord(entry.recordNumber))
        ++m_settled;
    const CString uid = KRMFieldText(record.entry.sopInstanceUid);
    // Entries for this image filed under kNoApplicableServer are removed from both databases too,
    // whether the entry was sent or failed.
    theToStoreDatabase.DeleteImageForServer(uid, CKRMDatabaseToStore::kNoApplicableServer);
    theFailedStoresDatabase.DeleteImageForServer(uid, CKRMDatabaseToStore::kNoApplicableServer);
}

// Files a failure and shows it in the row. The flag keeps RunPasses from picking the entry again
// in this run, even if filing fails and the record therefore stays queued.
void CStoreRun::Fail(size_t index, const char* server, uint32_t kind, const CString& message, uint16_t attempts)
{
    OSPLastError = message;
    ShowRowStatus(m_snapshot[index].recordNumber, message);
    m_snapshot[index].flag = 1;
    // An image counts once, as failed or as succeeded, whichever is reported first; Succeed tests
    // the same mark.
    if (!m_counted[index]) {
        m_counted[index] = 1;
        ++m_failed;
    }
    if (theFailedStoresDatabase.AddFailure(UidOf(m_snapshot[index]), server, kind, message, attempts))
        Settle(index);
}

void CStoreRun::Succeed(size_t index)
{
    m_snapshot[index].flag = 1;
    if (!m_counted[index]) {
        m_counted[index] = 1;
        ++m_succeeded;
    }
    // The server holds the image now (committed, where that was asked for):
    // from here on a purge may remove the local copy.
    NoteForwardedImage(UidOf(m_snapshot[index]));
    Settle(index);
}

// Works in two passes: CT images go out one by one in snapshot order, then everything else goes
// out in one group per server.
void CStoreRun::RunPasses()
{
    // Read once up front, since OnPrepareEntry takes the institution data for every image of the
    // run from here.
    m_info.Read(theConfiguration.GetDatabaseFolder(TRUE));
    for (size_t i = 0; i < m_snapshot.size() && !m_cancelled; ++i) {
        if (m_snapshot[i].flag || KRMFieldText(m_snapshot[i].image.entry.modality).CompareNoCase("CT") != 0)
            continue;
        // The stop event is looked at only between transfers, so a store that has begun runs to
        // its end, and the entries not yet reached stay in the queue.
        if (Stopped(m_stop)) {
            m_cancelled = TRUE;
            break;
        }
        ShowRowStatus(m_snapshot[i].recordNumber, OSPTranslate("Processing"));
        StoreSingle(ServerOf(m_snapshot[i]), i);
    }
    // Marks entries already handed to a group. An entry can come back from StoreGroup without its
    // flag set, and without this mark it would be collected again.
    std::vector<uint8_t> grouped(m_snapshot.size(), 0);
    for (size_t i = 0; i < m_snapshot.size() && !m_cancelled; ++i) {
        if (m_snapshot[i].flag || grouped[i])
            continue;
        const CString server = ServerOf(m_snapshot[i]);
        std::vector<size_t> group;
        // Starting at i is enough, as earlier entries are flagged or grouped. With open entries
        // for servers A, B, A the first round collects positions 0 and 2, the second only position
        // 1.
        for (size_t j = i; j < m_snapshot.size(); ++j) {
            if (!m_snapshot[j].flag && !grouped[j] && ServerOf(m_snapshot[j]).CompareNoCase(server) == 0) {
                group.push_back(j);
                grouped[j] = 1;
            }
        }
        if (Stopped(m_stop)) {
            m_cancelled = TRUE;
            break;
        }
        for (size_t j : group)
            ShowRowStatus(m_snapshot[j].recordNumber, OSPTranslate("Processing"));
        StoreGroup(server, group);
    }
}

BOOL CStoreRun::StoreSingle(const CString& serverName, size_t entry)
{
    return StoreGroup(serverName, std::vector<size_t>{entry});
}

BOOL CStoreRun::StoreGroup(const CString& serverName, const std::vector<size_t>& group)
{
    const CKoDicomServerEntry* found = theDicomServers().FindByName(serverName);
    if (!found)
        return TRUE;
    // The group is sent with its own copy of the definition rather than through the pointer into
    // the server list.
    CKoDicomServerEntry server;
    server.CopyFrom(*found);
    CKoDicomLogging log;
    CKoDicomCommunicationTransferList list;
    list.SetPrepareCallback(&CStoreRun::OnPrepareEntry, reinterpret_cast<uintptr_t>(this));
    list.SetCompletionCallback(&CStoreRun::OnEntryFinished, reinterpret_cast<uintptr_t>(this));
    const StoreSettings settings = ReadSettings();
    // Both the program setting and the server's own option must ask for commitment. The answer is
    // fixed for the whole group, and OnEntryFinished relies on it while the images are being sent.
    m_commitGroup = settings.commitment && server.HasOption(CKoDicomServerEntry::AutoStorageCommitment);
    for (size_t index : group) {
        const _KRMImageEntry& image = m_snapshot[index].image.entry;
        const CString uid = KRMFieldText(image.sopInstanceUid);
        const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
        // The user value is the index plus one, so that 0 can stand for an entry without a record:
        // snapshot position 0 travels as 1. A file that is missing or cannot be added fails alone,
        // and the rest of the group goes on.
        if (!path.IsEmpty() && OSPFileExists(path) &&
            list.AddFile(path, KRMFieldText(image.sopClassUid), uid, KRMFieldText(image.modality), index + 1))
            continue;
        Fail(index, server.m_name, Kind::InvalidFile,
             Format(OSPTranslate("The image %s could not be located in the database"), uid.GetString()), 0);
    }
    // Every entry has already been failed above, so there is nothing to connect for.
    if (list.GetCount() == 0)
        return TRUE;
    OpenForwardLog(server, log);
    const int result = DicomStoreImages(&server, &list, &log, Owner(), StoreFlags());
    RecordForwardInCommunicationLog(server, list, result);
    if (result == kServiceUnreachable) {
        const CString message = Format(OSPTranslate("The image server '%s' could not be reached (%lu images affected)."),
                                       server.m_name.GetString(), static_cast<unsigned long>(group.size()));
        OSPLastError = message;
        LogLine(&log, message);
        for (size_t index : group) {
            if (m_awaitingCommitment[index]) {
                m_awaitingCommitment[index] = 0;
                Succeed(index);
            } else if (!m_counted[index]) {
                // Reached only by entries with no outcome yet; images already counted keep theirs.
                // The attempt is added to those recorded before, so a record with 2 submission
                // attempts is filed with 3.
                const uint16_t attempts = static_cast<uint16_t>(m_snapshot[index].entry.submissionAttempts + 1);
                Fail(index, server.m_name, Kind::UnableToConnect, message, attempts);
            }
        }
        return TRUE;
    }
    if (!list.AnyStored())
        LogLine(&log, "None of the images could be successfully forwarded to the target server");
    const int committed = result == kServiceSucceeded && m_commitGroup
                              ? DicomCheckStorageCommitment(&server, &list, &log, Owner(), StoreFlags())
                              : kServiceSucceeded;
    // Settles the entries that OnEntryFinished left waiting for the commitment report; the others
    // already have their outcome.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CKoDicomCommunicationTransferListEntry* entry = list.GetAt(i);
        const size_t index = entry->m_userValue - 1;
        if (entry->m_userValue == 0 || index >= m_snapshot.size() || !m_awaitingCommitment[index])
            continue;
        // Cleared before settling, so a second list entry carrying the same user value is passed
        // over.
        m_awaitingCommitment[index] = 0;
        // Both conditions count: a failed check as a whole fails every waiting entry, and after a
        // successful one an entry can still have been marked kTransferNotCommitted by itself.
        if (committed == kServiceSucceeded && entry->m_status != kTransferNotCommitted) {
            Succeed(index);
            continue;
        }
        const CString message = OSPTranslate("Storage Commitment check failure: General Error");
        LogLine(&log, Format("%s: %s", entry->m_sopInstanceUid.GetString(), message.GetString()));
        Fail(index, server.m_name, Kind::StorageCommitmentError, message, 0);
    }
    return TRUE;
}

// Decides on one image before it is sent: 1 lets it go out, 0 leaves it out with its outcome
// already noted, and -1 reports an entry that cannot be matched to this run.
int CStoreRun::OnPrepareEntry(const CKoDicomServerEntry* server, Ko::Dicom::IAssociation*, CKoDicomLogging* log, BOOL,
                              BOOL, CKoDicomCommunicationTransferListEntry* entry, uintptr_t value)
{
    auto* run = reinterpret_cast<CStoreRun*>(value);
    if (!entry || !entry->m_dataset || !run)
        return -1;
    const size_t index = entry->m_userValue - 1;
    if (entry->m_userValue == 0 || index >= run->m_snapshot.size()) {
        LogLine(log, "An internal error occurred with obtaining the record entry.");
        return -1;
    }
    const LONG row = run->m_snapshot[index].recordNumber;
    const CString uid = UidOf(run->m_snapshot[index]);
    run->ShowRowStatus(row, OSPTranslate("Preparing for transfer"));
    // Counted before the checks below, so images left out by routing rules or settings are
    // attempts too.
    ++run->m_attempted;
    if (server && !server->MatchesRoutingRules(entry->m_dataset)) {
        LogLine(log, Format("Image '%s' was skipped because the server '%s' does NOT accept this type of image.",
                            uid.GetString(), server->m_name.GetString()));
        // Tells OnEntryFinished that this entry has been reported, so the failure is not filed a
        // second time.
        run->m_notAccepted[index] = kNotAccepted;
        run->Fail(index, server->m_name, Kind::NoAcceptingServers,
                  Format(OSPTranslate("The image %s could not be stored: the specified server '%s' does not accept "
                                      "this type of image!!"),
                         uid.GetString(), server->m_name.GetString()),
                  0);
        return 0;
    }
    // Read again for each image, so a change to the ghosted or retaken settings affects the images
    // still to come, whereas m_commitGroup stays fixed for the group.
    const StoreSettings settings = ReadSettings();
    if ((settings.preventGhosted && IsImageGhosted(entry->m_dataset)) ||
        (settings.preventRetaken && IsImageRetaken(entry->m_dataset))) {
        LogLine(log, Format("Image '%s' was skipped because the Ghosted/Retaken settings prevent us from transmitting "
                            "these images.",
                            uid.GetString()));
        run->ShowRowStatus(row, OSPTranslate("Skipped due to Ghosted/Retaken forwarding settings."));
        run->m_notAccepted[index] = kSkippedAsStored;
        // The stored status leads OnEntryFinished to Succeed, and the kSkippedAsStored mark keeps
        // the entry out of the commitment wait, since the server cannot confirm an image it was
        // not sent.
        entry->m_status = kTransferStored;
        return 0;
    }
    // Changes the dataset about to be transmitted, so it must happen before the entry is released
    // for sending. Existing institution data is to be overwritten only if the setting is exactly
    // 1.
    if (run->m_info.m_addToImages)
        SetDicomInstitution(entry->m_dataset, run->m_info.m_databaseName, run->m_info.m_address,
                            run->m_info.m_department, run->m_info.m_overwriteInstitution == 1);
    run->ShowRowStatus(row, OSPTranslate("Transmitting image"));
    return 1;
}

void CStoreRun::OnEntryFinished(const CKoDicomServerEntry* server, CKoDicomLogging* log,
                                CKoDicomCommunicationTransferListEntry* entry, uintptr_t value)
{
    auto* run = reinterpret_cast<CStoreRun*>(value);
    if (!entry || !run)
        return;
    const size_t index = entry->m_userValue - 1;
    if (entry->m_userValue == 0 || index >= run->m_snapshot.size()) {
        LogLine(log, "An internal error occurred with obtaining the record entry.");
        return;
    }
    if (run->m_notAccepted[index] == kNotAccepted)
        return;
    // An unreachable server fails the rest of its group at once, with the
    // attempt counted (StoreGroup).
    if (entry->m_status == kTransferUnreachable)
        return;
    run->ShowRowStatus(run->m_snapshot[index].recordNumber, OSPTranslate("Transmitted"));
    // Set even when the entry still waits for commitment, which keeps the passes from sending it
    // twice.
    run->m_snapshot[index].flag = 1;
    if (entry->m_status == kTransferStored) {
        // A group under storage commitment settles after the server's report.
        if (run->m_commitGroup && run->m_notAccepted[index] != kSkippedAsStored)
            run->m_awaitingCommitment[index] = 1;
        else
            run->Succeed(index);
        return;
    }
    // Without a server definition the nickname in the queue record names the target.
    const CString serverName = server ? server->m_name : ServerOf(run->m_snapshot[index]);
    CString reason;
    uint32_t kind = Kind::GeneralFailure;
    ReasonAndKind(*entry, serverName, reason, kind);
    const CString message = Format(OSPTranslate("Image '%s' could not be sent to server '%s': %s."),
                                   UidOf(run->m_snapshot[index]).GetString(), serverName.GetString(), reason.GetString());
    LogLine(log, message);
    run->Fail(index, serverName, kind, message, 0);
}

CBackgroundStoreRun::CBackgroundStoreRun(HANDLE stop) { SetStopEvent(stop); }

// Runs the same steps as the dialog but without a delay. The return value is 0 whatever happened;
// the outcome of each image shows in the databases.
int CBackgroundStoreRun::Run()
{
    if (PrepareSnapshot())
        RunPasses();
    return 0;
}

void RecordForwardInCommunicationLog(const CKoDicomServerEntry& server, const CKoDicomCommunicationTransferList& list,
                                     int result)
{
    CKoDicomLogging& communication = theDicomCommunicationLog();
    if (!communication.IsOpen())
        return;
    LogServerDefinition(communication, 0, "Store Image", &server);
    LogTransferList(communication, 0, "Store Image DS", &list);
    CString text;
    text.Format("Store Service Result: %d (the forward log \"DICOMSERVERImageForwardLOG\" of '%s' holds each step)", result,
                server.m_name.GetString());
    communication.LogText(text);
}

// Closes the log first, so with logging turned off it stays closed and the callers' IsOpen tests
// suppress their lines.
void OpenForwardLog(const CKoDicomServerEntry& server, CKoDicomLogging& log)
{
    log.Close();
    const BOOL logging =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_logDicomCommunications != 0; });
    if (!logging)
        return;
    OSPStartLogFile(&log, server.m_name, theConfiguration.GetLogsFolder(), "DICOMSERVERImageForwardLOG", "LOG", TRUE,
                    10, TRUE, FALSE, FALSE);
    // Each line is written out at once, so the log shows how far a transfer got even if the
    // process ends in the middle of it.
    log.SetFlushEachLine(TRUE);
}
