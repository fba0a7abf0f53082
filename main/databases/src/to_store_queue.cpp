/*
 * Keeps the queue of images to be sent to storage servers, one record for each pairing of an image
 * UID with a server nickname, together with an attempt count. QueueImage and QueueImageBySopUid
 * turn one image into records, either for a named server or for the forwarding servers in turn,
 * and both end in AddRecord. AddRecord drops entries that lead nowhere, copies the rest into
 * bounded fields and leaves the duplicate test and the write to AddUnlessHeld. GetSnapshot and
 * ExportCsv read the records back. The database object serves as its own lock.
 */
#include "databases/to_store_queue.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/csv_value.h"
#include "databases/record_text.h"
#include "databases/storage_server_routing.h"
#include "dicom_adapters/dicom_values.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

CKRMDatabaseToStore theToStoreDatabase;

namespace {

constexpr uint32_t kSopInstanceUidTag = 0x00080018;

// The format is translated before the name is put in, so a translation has to keep its %s. A null
// name is shown as empty text.
void SetLastErrorWithName(const char* format, const char* name)
{
    OSPLastError.Format(OSPTranslateFormat(format).GetString(), name ? name : "");
}

constexpr tagKRMStoreQueueTexts kTexts{"ToStores Database",
                                       "The ToStores database could not be updated to the new version.  %s",
                                       CKRMDatabaseToStore::kCsvFileName};

}  // namespace

CKRMDatabaseToStore::CKRMDatabaseToStore() : CKRMStoreQueueFile(kTexts) {}

// The scheme decides which file a program instance works on. Scheme 1 puts KRMClient_ before the
// file name, scheme 2 puts the configuration name there, and other values use the bare name.
// Changing the scheme therefore points Open at a different file, and nothing here carries the
// queued records over.
CString CKRMDatabaseToStore::GetDatabasePath()
{
    const CString folder = theConfiguration.GetDatabaseFolder(TRUE);
    CString path;
    switch (theConfiguration.m_toStoreScheme) {
    case 1:
        path.Format("%s/KRMClient_%s", folder.GetString(), kFileName);
        break;
    case 2:
        path.Format("%s/%s_%s", folder.GetString(), theConfiguration.GetConfigurationName().GetString(), kFileName);
        break;
    default:
        path.Format("%s/%s", folder.GetString(), kFileName);
        break;
    }
    return path;
}

BOOL CKRMDatabaseToStore::Open()
{
    return OpenPath(GetDatabasePath());
}

// The lock is held for the whole walk so that the cursor and the records stay consistent with
// other threads that take it. FALSE covers both an empty queue and a walk that could not start,
// and in either case the snapshot is left empty.
BOOL CKRMDatabaseToStore::GetSnapshot(std::vector<tagKRMToStoreRecordSnapshotEntry>& snapshot)
{
    COSPCriticalSectionLock lock(this);
    snapshot.clear();
    LONG cursor = -1;
    if (!GetFirst(cursor))
        return FALSE;
    _KRMToStoreRecord record;
    while (GetNextRecord(cursor, &record)) {
        tagKRMToStoreRecordSnapshotEntry item;
        std::memset(&item, 0, sizeof(item));
        item.recordNumber = record.recordNumber;
        item.entry = record.entry;
        snapshot.push_back(item);
    }
    return !snapshot.empty();
}

BOOL CKRMDatabaseToStore::IsImageQueued(const char* uid)
{
    std::vector<LONG> numbers;
    return FindRecordsOfImage(uid, numbers) > 0;
}

// TRUE means that nothing went wrong, not that a record was written: an entry without a UID is
// accepted and dropped. FALSE is left for a null entry or for a failure reported by AddUnlessHeld.
BOOL CKRMDatabaseToStore::AddRecord(const _KRMToStoreEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->sopInstanceUid, sizeof(entry->sopInstanceUid)))
        return TRUE;
    // A blank nickname stands for all servers, as ExportCsv shows it. With no forwarding server
    // such a record would have no destination, so it is not stored.
    if (KRMFieldIsEmpty(entry->serverNickname, sizeof(entry->serverNickname)) &&
        !GetStorageServerRouting().HasForwardingStorageServer())
        return TRUE;
    const CString uid = KRMFieldText(entry->sopInstanceUid);
    const CString nickname = KRMFieldText(entry->serverNickname);
    // What goes into the file is the bounded copy: a caller's unterminated
    // field never reaches a later reader as a longer text.
    _KRMToStoreEntry stored;
    std::memset(&stored, 0, sizeof(stored));
    stored.submissionAttempts = entry->submissionAttempts;
    KRMSetUidField(stored.sopInstanceUid, uid);
    KRMSetFieldText(stored.serverNickname, nickname);
    return AddUnlessHeld(uid, nickname, stored, "The record could not be added to the database.");
}

// Both ways of queueing ask the routing rules about the dataset first. The lock is held throughout
// and AddRecord takes it again, which works because one thread may enter a critical section more
// than once.
BOOL CKRMDatabaseToStore::QueueImage(const Ko::Dicom::Dataset& dataset, const char* serverNickname,
                                     const char* excludedNickname, uint16_t attempts)
{
    COSPCriticalSectionLock lock(this);
    if (!dataset)
        return FALSE;
    const CString uid = GetDicomString(dataset, kSopInstanceUidTag);
    if (uid.IsEmpty())
        return FALSE;

    _KRMToStoreEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    KRMSetUidField(entry.sopInstanceUid, uid);
    entry.submissionAttempts = attempts;

    IDicomServerList& servers = GetDicomServerList();
    const IStorageServerRouting& routing = GetStorageServerRouting();
    if (serverNickname != nullptr && *serverNickname != 0) {
        const int index = servers.FindByName(serverNickname);
        const std::vector<CDicomServerDefinition> definitions = servers.GetDefinitions();
        // The index is tested against the copy of the list taken after the lookup. A list that
        // became shorter in between then gives the same error as an unknown name, not a read past
        // the end.
        if (index < 0 || index >= static_cast<int>(definitions.size())) {
            SetLastErrorWithName("The selected server '%s' does not appear to be a valid server definition.",
                                 serverNickname);
            return FALSE;
        }
        const CDicomServerDefinition& server = definitions[static_cast<size_t>(index)];
        if (!server.IsStorageServer()) {
            SetLastErrorWithName("The selected server '%s' is not a data storage server.", serverNickname);
            return FALSE;
        }
        if (!routing.AcceptsImage(server, dataset)) {
            SetLastErrorWithName("The selected server '%s' does not accept this image due to its Image Routing rules.",
                                 serverNickname);
            return FALSE;
        }
        KRMSetFieldText(entry.serverNickname, serverNickname);
        return AddRecord(&entry);
    }

    // One image may give several records. With forwarding servers A, B and C, where A is excluded
    // and B's rules refuse the image, only C gets a record and anyAdded becomes TRUE.
    BOOL result = TRUE;
    BOOL anyAdded = FALSE;
    for (const CDicomServerDefinition& server : servers.GetDefinitions()) {
        if (!server.forwarding)
            continue;
        if (excludedNickname != nullptr && server.name == excludedNickname)
            continue;
        if (!routing.AcceptsImage(server, dataset))
            continue;
        KRMSetFieldText(entry.serverNickname, server.name);
        // A failed add does not end the loop, so the remaining servers still get their records
        // while the result reports the failure.
        if (AddRecord(&entry))
            anyAdded = TRUE;
        else
            result = FALSE;
    }
    // Without a record for a real server the image is queued under the marker kNoApplicableServer,
    // so that it still leaves a trace in the queue.
    if (!anyAdded) {
        KRMSetFieldText(entry.serverNickname, kNoApplicableServer);
        if (!AddRecord(&entry))
            result = FALSE;
    }
    return result;
}

// There is no dataset here, so the routing rules are not asked, and a given nickname is stored
// without being looked up in the server list. The loop tests for a storage server itself. The
// lock, the excluded server and the marker record work as in QueueImage.
BOOL CKRMDatabaseToStore::QueueImageBySopUid(const char* uid, const char* serverNickname,
                                             const char* excludedNickname, uint16_t attempts)
{
    COSPCriticalSectionLock lock(this);
    if (uid == nullptr || *uid == 0)
        return FALSE;
    _KRMToStoreEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    KRMSetUidField(entry.sopInstanceUid, uid);
    entry.submissionAttempts = attempts;
    if (serverNickname != nullptr && *serverNickname != 0) {
        KRMSetFieldText(entry.serverNickname, serverNickname);
        return AddRecord(&entry);
    }
    BOOL result = TRUE;
    BOOL anyAdded = FALSE;
    for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions()) {
        if (!server.IsStorageServer() || !server.forwarding)
            continue;
        if (excludedNickname != nullptr && server.name == excludedNickname)
            continue;
        KRMSetFieldText(entry.serverNickname, server.name);
        if (AddRecord(&entry))
            anyAdded = TRUE;
        else
            result = FALSE;
    }
    if (!anyAdded) {
        KRMSetFieldText(entry.serverNickname, kNoApplicableServer);
        if (!AddRecord(&entry))
            result = FALSE;
    }
    return result;
}

BOOL CKRMDatabaseToStore::ExportCsv(const char* path)
{
    return WriteCsv(path, "Image UID, Server Nickname, Submission Attempts\n",
                    [](COSPBufferedFile& file, const _KRMToStoreRecord& record) {
                        CString nickname = KRMFieldText(record.entry.serverNickname);
                        // A blank nickname is a valid stored value, so the export spells out its
                        // meaning and does not leave the column empty.
                        if (nickname.IsEmpty())
                            nickname = "<All>";
                        file.WriteFormatted("%s, %s, %lu\n",
                                            KRMCsvValue(KRMFieldText(record.entry.sopInstanceUid)).GetString(),
                                            KRMCsvValue(nickname).GetString(),
                                            static_cast<unsigned long>(record.entry.submissionAttempts));
                    });
}
