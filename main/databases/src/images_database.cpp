/*
 * Keeps the local image index, a file of fixed-size records found by SOP Instance UID, beside a
 * folder of image files named after those UIDs. Lookups take candidate slots from indexes in
 * memory and read them back from the file before trusting them. Entering an image runs under the
 * object's lock and a find-or-add step: look the UID up, write the record, then bring the patient
 * keys into line. Mounting checks the file's condition and record size before opening it, and may
 * offer to convert it or rebuild it from the image files. Deleting takes the record away before
 * the image file, an order the start-up repair depends on.
 */
#include "databases/images_database.h"

#include "databases/image_store_notes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/image_entry_builder.h"
#include "databases/image_store.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/stamp_images.h"
#include "platform/file_system.h"
#include "utility/file_names.h"
#include "utility/file_operations.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/string_functions_replace.h"
#include "utility/string_functions_search.h"
#include "utility/translator.h"
#include "Ko/DicomFile.h"
#include "dicom_adapters/ko_error_text.h"
#include "platform/file_system.h"

namespace {

// Patient keys compare without regard to case, like the IDs they come from.
CString PatientKey(const char* text)
{
    CString key(text ? text : "");
    OSPKeepAlphanumeric(key);
    // With punctuation dropped and letters raised, "ab-12" and "AB12" give the same key. A null
    // text gives an empty key, which PatientKeysOf leaves out.
    key.MakeUpper();
    return key;
}

CString SopKeyOf(const _KRMImageEntry& entry)
{
    return KRMFieldText(entry.sopInstanceUid);
}

}  // namespace

CKRMDatabaseImages::CKRMDatabaseImages() : m_strServerTitle(kLocalTitle)
{
    // Tells the base class where the UID sits inside the raw record bytes. The values come from
    // the struct itself, so they follow a change of its layout.
    SetKeyField(offsetof(_KRMImageEntry, sopInstanceUid), sizeof(_KRMImageEntry::sopInstanceUid));
}

CKRMDatabaseImages::~CKRMDatabaseImages()
{
    // Closed here, while this class's members and overrides still exist; from the base destructor
    // a virtual call would no longer reach them.
    Close();
}

void CKRMDatabaseImages::SetServerTitle(const char* title)
{
    COSPCriticalSectionLock lock(this);
    m_strServerTitle = title ? title : "";
    // Kind 2 goes with the extended local title, compared without regard to case; other titles
    // give 1.
    m_nKind = m_strServerTitle.CompareNoCase(kLocalTitleEx) == 0 ? 2 : 1;
}

CString CKRMDatabaseImages::GetImagesFolder() const
{
    CString folder;
    folder.Format("%s/Images", m_strFolder.GetString());
    return folder;
}

CString CKRMDatabaseImages::GetImagePath(const char* sopInstanceUid) const
{
    CString path;
    // With the folder "/data" and the UID "1.2.3" this gives "/data/Images/1.2.3.DIC". The
    // start-up repair and DeleteRecord build the path the same way, so a new naming scheme must
    // start here.
    path.Format("%s/%s.DIC", GetImagesFolder().GetString(), sopInstanceUid ? sopInstanceUid : "");
    return path;
}

void CKRMDatabaseImages::ListImageFiles(CStringArray& paths) const
{
    paths.RemoveAll();
    OSPFindFilesRecursive(GetImagesFolder(), "*.DIC", paths, FALSE, TRUE);
    // A link is none of the database's files, whatever it names: it is
    // neither counted nor read into an entry.
    for (INT_PTR i = paths.GetSize() - 1; i >= 0; --i) {
        // The loop runs from the end so that RemoveAt does not shift the indexes still to be
        // visited. A file whose status cannot be read stays in the list.
        qm::platform::FileStatus status;
        if (qm::platform::GetLinkStatus(paths[i], status) && status.isLink)
            paths.RemoveAt(i);
    }
}

// TRUE asks for own adds to be followed by a full read later. FALSE needs both conditions: with
// access scheme 1 the answer is TRUE even when the exclusive setting is on.
BOOL CKRMDatabaseImages::AddRefreshFlag()
{
    // Only a workstation told that it alone writes the images database may
    // trust the indexes it updated in place; cached access always reads the
    // file's copy again.
    return theConfiguration.m_databaseAccessScheme != 1 && theConfiguration.m_exclusiveImagesDatabase ? FALSE : TRUE;
}

LONG CKRMDatabaseImages::AddOwnRecord(const _KRMImageEntry& entry)
{
    // The engine always takes our own step of the change counter as seen: it
    // forgets the counter whenever another writer stepped it first, so every
    // change the counter shows is still read. Without exclusive access a
    // lookup reads the whole file again as well, which finds what the counter
    // cannot show (a record another workstation wrote before it failed to
    // step the counter): the first lookup after the own adds reach a share of
    // the file's records (kOwnAddsRereadShare), so that a run of adds stays
    // linear.
    const LONG slot = AddFileRecord(&entry, FALSE);
    // A failed add (-1) wrote nothing and must not count towards the next full read.
    if (slot != -1 && AddRefreshFlag()) {
        m_ownAddsUnread = TRUE;
        ++m_ownAddsSinceReread;
    }
    return slot;
}

void CKRMDatabaseImages::WarnOffline(BOOL setLastError)
{
    // The message box appears either way. Methods that must not stop for a dialog, such as
    // EnterEntry, set the last error themselves instead of calling this.
    if (setLastError)
        OSPLastError = OSPTranslate(kOfflineText);
    OSPMessageBoxWarning(OSPTranslate(kVersionCaption), "%s", OSPTranslate(kOfflineText).GetString());
}

// Returns FALSE when the file is refused, the user declines a question, or a conversion or the
// opening fails. The object then stays on the new folder with its indexes empty.
BOOL CKRMDatabaseImages::MountDB(const char* folder, int, BOOL localEngine)
{
    COSPCriticalSectionLock lock(this);
    m_strFolder = folder ? folder : "";
    Close();
    // The indexes, folds and names refer to slot numbers of the previously mounted file. Kept
    // across a mount, they would point at unrelated records of the new one.
    m_nRecordCount = 0;
    m_KeyIndex.RemoveAll();
    m_PatientIndex.RemoveAll();
    m_patientFolds.clear();
    m_patientNames.Clear();
    m_bOpen = FALSE;
    m_bFlatImages = TRUE;

    CString path;
    path.Format("%s/%s", m_strFolder.GetString(), kFileName);
    // Inspected by path before OpenFile, because the conversion and the setting aside of a damaged
    // file below both replace or move the file.
    const tagDbyteFileCondition condition = CDbyteFile::InspectFile(path);
    BOOL rebuild = FALSE;
    if (condition.IsUnreadable()) {
        // Without the local engine an unreadable file fails the mount with no question asked.
        if (!localEngine || !OfferRebuildOfDamagedFile(path, condition))
            return FALSE;
        // Reached only after the damaged file was moved away, so OpenFile below finds the path
        // free and the rebuild fills a new file.
        rebuild = TRUE;
    } else if (condition.fileSize != 0) {
        // A file of no bytes is one another workstation is creating now.
        const uint32_t size = condition.recordSize;
        // A larger record means a newer layout, which cannot be cut down to this one without
        // losing fields, so no conversion is offered.
        if (size > kRecordSize) {
            OSPLastError = OSPTranslate(
                "A new, unsupported version of the database was detected.  Please update this application to the new "
                "release.");
            OSPMessageBoxInfo(OSPTranslate(kVersionCaption), "%s", OSPLastError.GetString());
            return FALSE;
        }
        // Only smaller, older records are left here. Declining leaves the file as it was and
        // unmounted, since reading it with the wrong record size would misplace every record after
        // the first.
        if (size != kRecordSize) {
            const CString question = OSPTranslate(kOfflineText) + OSPTranslate("\n\nDid you want to update the database now?");
            if (!OSPMessageBoxYesNo(OSPTranslate(kVersionCaption), "%s", question.GetString()))
                return FALSE;
            if (!UpdateImagesDatabaseFile(m_strFolder))
                return FALSE;
        }
    }
    if (HasLegacyImagesPathIni(m_strFolder)) {
        if (!OSPMessageBoxYesNo(
                OSPTranslate("Legacy Image Path INI Specified"), "%s",
                OSPTranslate("Warning! Due to new database specification options in the preferences, this software no "
                             "longer supports INI redirected image paths.\n\nDid you want to continue opening the "
                             "database even though path redirection may specify an alternate image directory?")
                    .GetString()))
            return FALSE;
    }
    // Without the local engine the mount ends with the checks passed and the local file not
    // opened.
    if (!localEngine)
        return TRUE;
    tagKRMDatabaseOpenOptions options;
    options.growth = TRUE;
    const BOOL open = OpenFile(path, kRecordSize, options);
    m_File.SetPreallocation(TRUE, kGrowthSlots);
    // After a damaged file the user has already agreed to the rebuild, so it runs at once. Going
    // through the comparison instead would ask a second time.
    if (open && rebuild)
        UpdateDatabase();
    else if (open)
        OfferRebuildWhenFilesDisagree();
    return open;
}

// Returns TRUE only when the user agreed and the damaged file now has its new name; MountDB relies
// on that to start a fresh file at the old path.
BOOL CKRMDatabaseImages::OfferRebuildOfDamagedFile(const char* path, const tagDbyteFileCondition& condition)
{
    CStringArray files;
    ListImageFiles(files);
    CString base = kFileName;
    base = base.Left(base.ReverseFind('.'));
    // A unique name keeps an earlier damaged file from being overwritten. It is chosen before the
    // question so that the text can name it.
    const CString kept = OSPMakeUniqueFilePath(m_strFolder, base, "KRMDBDAMAGED");
    CString text;
    text.Format(OSPTranslateFormat("The image database file '%s' is damaged: %s. None of its entries could be read. "
                                   "The %ld image files in '%s' are untouched.\n\nDid you want to rebuild the image "
                                   "database from the image files now? The damaged file is kept as '%s'. Otherwise the "
                                   "database stays off-line and nothing is changed.")
                    .GetString(),
                path, KRMDamagedFileReason(condition).GetString(), static_cast<long>(files.GetSize()),
                GetImagesFolder().GetString(), kept.GetString());
    // Set before asking, so that the reason is there for the caller when the user declines.
    OSPLastError = text;
    if (!OSPMessageBoxYesNoDefaultNo(OSPTranslate(CKRMDatabaseFile::kDamagedCaption), "%s", text.GetString()))
        return FALSE;
    // Moved rather than copied, because the original path has to be free for the new file. If the
    // move fails, the mount is given up with the damaged file still in place.
    if (!MoveFile(path, kept)) {
        OSPSetLastErrorFormatted("The damaged image database file could not be kept as '%s'.", kept.GetString());
        OSPMessageBoxWarning(OSPTranslate(CKRMDatabaseFile::kDamagedCaption), "%s", OSPLastError.GetString());
        return FALSE;
    }
    return TRUE;
}

void CKRMDatabaseImages::OfferRebuildWhenFilesDisagree()
{
    CStringArray files;
    ListImageFiles(files);
    const LONG entries = RefreshIndex();
    // A cheap test before the lookup of each file: 120 files against 100 entries go on to the
    // search below, while 100 against 100 end here.
    if (files.GetSize() <= entries)
        return;
    // Image files that no entry names: images the index lost (a file cut
    // short, a kill between file and entry), hidden until a rebuild.
    // A file whose store left its note is the start-up repair's to enter
    // (FinishInterruptedWork), not lost.
    const CString notes = ImageStoreNotesFolder(GetDatabaseFolder());
    LONG withoutEntry = 0;
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        CString folder, uid, extension;
        OSPSplitPathParts(files[i], folder, uid, extension);
        // The index was refreshed just above, so the lookup passes FALSE; refreshing again for
        // each file would repeat that work thousands of times in a large folder.
        if (GetImageEntry_ByImageUID(uid, nullptr, FALSE) == -1 && !OSPFileExists(ImageIntakeNotePath(notes, uid)))
            ++withoutEntry;
    }
    if (withoutEntry == 0)
        return;
    CString text;
    text.Format(OSPTranslateFormat("The image database '%s' and its image files disagree: %ld of the %ld image files "
                                   "in '%s' have no entry and cannot be found.\n\nDid you want to update the image "
                                   "database from the image files now?")
                    .GetString(),
                GetPath().GetString(), static_cast<long>(withoutEntry), static_cast<long>(files.GetSize()),
                GetImagesFolder().GetString());
    OSPLastError = text;
    if (OSPMessageBoxYesNoDefaultNo(OSPTranslate("Update Image Database"), "%s", text.GetString()))
        UpdateDatabase();
}

BOOL HasLegacyImagesPathIni(const char* folder)
{
    return OSPFileExistsIn(folder, CKRMDatabaseImages::kLegacyIniName);
}

// Converts the file in place, after a backup under a unique name. Without the backup the
// conversion is not started, and the original stays untouched.
BOOL UpdateImagesDatabaseFile(const char* folder)
{
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Updating Database"), 1.0, 0);
    CString path;
    path.Format("%s/%s", folder, CKRMDatabaseImages::kFileName);
    CString base = CKRMDatabaseImages::kFileName;
    base = base.Left(base.ReverseFind('.'));
    const CString backup = OSPMakeUniqueFilePath(folder, base, "KRMDBBAK");
    // Static storage lets the lambda below use the callback without capturing it, so the lambda
    // can still serve as a plain function pointer. Being per thread, it keeps the progress of two
    // threads apart.
    static thread_local OSPPositionCallback s_position = nullptr;
    s_position = COSPStatus::GetPositionCallback(level);
    // The TRUE makes the copy fail rather than overwrite a file that has taken the backup's name
    // in the meantime.
    BOOL ok = CopyFile(path, backup, TRUE);
    if (!ok)
        OSPSetLastErrorFormatted("The database backup '%s' could not be written.", backup.GetString());
    else
        ok = CDbyteFile::ConvertRecordSize(path, CKRMDatabaseImages::kRecordSize, 2, [](double fraction) {
            if (s_position != nullptr)
                s_position(fraction);
        });
    if (!ok)
        OSPMessageBoxWarning(OSPTranslate("Images Database"), "%s\n\n%s",
                             OSPTranslate("Updating the database to the new version failed.").GetString(),
                             OSPLastError.GetString());
    // Reached on success and failure alike; an early return above it would leave the status level
    // open.
    status.EndLevel(level);
    return ok;
}

BOOL CKRMDatabaseImages::IsRecordSound(const BYTE* storedRecord) const
{
    // The raw bytes are read in place as an entry. This holds because a record is exactly one
    // struct long, which EnterNewEntries asserts.
    const _KRMImageEntry& e = *reinterpret_cast<const _KRMImageEntry*>(storedRecord);
    // The SOP Instance UID names the image's file: an entry whose UID is not
    // one would hand out a path that is not the image's.
    return KRMFieldIsSoundUid(e.sopInstanceUid, FALSE) && KRMFieldIsSoundUid(e.studyInstanceUid, FALSE) &&
           KRMFieldIsSoundUid(e.seriesInstanceUid, FALSE) && KRMFieldIsSoundUid(e.sopClassUid, FALSE) &&
           KRMFieldIsSoundText(e.patientId) && KRMFieldIsSoundText(e.patientSex) &&
           KRMFieldIsSoundText(e.modality) && KRMDateIsSound(e.patientBirthDate) &&
           KRMDateIsSound(e.studyDateTime) && KRMDateIsSound(e.seriesDateTime) &&
           KRMDateIsSound(e.acquisitionDateTime) && KRMDateIsSound(e.contentDateTime);
}

void CKRMDatabaseImages::OnIndexesCleared()
{
    // These three go together: each is tied to slot numbers, and a leftover fold could rule out a
    // slot that now holds another patient.
    m_PatientIndex.RemoveAll();
    m_patientFolds.clear();
    m_patientNames.Clear();
}

void CKRMDatabaseImages::OnRecordIndexed(LONG recordNumber, const BYTE* storedRecord)
{
    const _KRMImageEntry& entry = *reinterpret_cast<const _KRMImageEntry*>(storedRecord);
    for (const CString& key : PatientKeysOf(entry))
        m_PatientIndex.Add(key, static_cast<DWORD>(recordNumber));
    // The fold must cover the same keys that were just added to the index, or MayHoldPatientKey
    // would turn away a slot that does hold the patient.
    RememberPatientKeys(entry, recordNumber);
    m_patientNames.Indexed(recordNumber, entry.patientName, sizeof(entry.patientName));
}

void CKRMDatabaseImages::OnIndexesRebuilt(LONG slotCount) { m_patientNames.Rebuilt(slotCount); }

void CKRMDatabaseImages::OnRecordWritten(LONG recordNumber, const BYTE* storedRecord)
{
    // Names are updated with the write itself, whereas the patient keys of a new or replaced entry
    // come through AddIndexKeys. A new way of writing entries therefore has to call that as well.
    const char* name = reinterpret_cast<const char*>(storedRecord) + offsetof(_KRMImageEntry, patientName);
    m_patientNames.Wrote(recordNumber, name, sizeof(_KRMImageEntry::patientName));
}

void CKRMDatabaseImages::OnRecordChanging(LONG recordNumber) { m_patientNames.Forget(recordNumber); }

// Turns a key into a 64-bit mask with one or two bits set, picked by bits 0-5 and 6-11 of its
// hash. The key "A" hashes to 0xC40BF6CC and sets bits 12 and 27. The mask is never 0, which
// leaves 0 free to mean that nothing is known of a slot.
uint64_t CKRMDatabaseImages::PatientFold(const CString& key)
{
    uint32_t hash = 2166136261u;  // FNV-1a
    for (int i = 0; i < key.GetLength(); ++i)
        hash = (hash ^ static_cast<unsigned char>(key[i])) * 16777619u;
    return (uint64_t(1) << (hash & 63)) | (uint64_t(1) << ((hash >> 6) & 63));
}

void CKRMDatabaseImages::RememberPatientKeys(const _KRMImageEntry& entry, LONG slot)
{
    if (slot < 0)
        return;
    uint64_t fold = 0;
    // One mask holds the bits of all the entry's keys together, so a search by any of its patient
    // IDs can match.
    for (const CString& key : PatientKeysOf(entry))
        fold |= PatientFold(key);
    // Slots passed over by the resize get 0, so they are still looked at rather than skipped.
    if (static_cast<size_t>(slot) >= m_patientFolds.size())
        m_patientFolds.resize(static_cast<size_t>(slot) + 1, 0);
    m_patientFolds[static_cast<size_t>(slot)] = fold;
}

BOOL CKRMDatabaseImages::MayHoldPatientKey(DWORD slot, uint64_t fold) const
{
    // An unknown slot, or one whose entry has no patient key, has to be read to find out.
    if (slot >= m_patientFolds.size() || m_patientFolds[slot] == 0)
        return TRUE;
    // FALSE is certain, TRUE only a maybe, since different keys can share bits. If a slot has bits
    // 12 and 27, a key with bits 12 and 40 is ruled out because bit 40 is missing.
    return (m_patientFolds[slot] & fold) == fold;
}

// The patient ID "ab 1" with the other IDs "X-2;y3" gives AB1, X2 and Y3 when other IDs are
// searched, and AB1 alone when they are not. An entry without usable IDs gives an empty list.
std::vector<CString> CKRMDatabaseImages::PatientKeysOf(const _KRMImageEntry& entry)
{
    std::vector<CString> keys;
    const CString id = PatientKey(KRMFieldText(entry.patientId));
    if (!id.IsEmpty())
        keys.push_back(id);
    if (theConfiguration.m_searchOtherPatientIds) {
        CStringArray parts;
        OSPSplitString(KRMFieldText(entry.otherPatientIds), parts, ",;\t/\\", TRUE, TRUE);
        for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
            const CString key = PatientKey(parts[i]);
            if (!key.IsEmpty())
                keys.push_back(key);
        }
    }
    return keys;
}

// Called after the record is written, so a failed write leaves no key pointing at its slot. The
// callers already hold the lock, which the same thread may enter again.
void CKRMDatabaseImages::AddIndexKeys(const _KRMImageEntry& entry, LONG slot)
{
    COSPCriticalSectionLock lock(this);
    for (const CString& key : PatientKeysOf(entry))
        m_PatientIndex.Add(key, static_cast<DWORD>(slot));
    RememberPatientKeys(entry, slot);
}

// Needs the entry as it was stored before the change, because the keys to remove are worked out
// from its text.
void CKRMDatabaseImages::RemoveIndexKeys(const _KRMImageEntry& entry, LONG slot)
{
    COSPCriticalSectionLock lock(this);
    for (const CString& key : PatientKeysOf(entry))
        m_PatientIndex.Remove(key, static_cast<DWORD>(slot));
    // 0 makes the slot unknown again, so a later search reads it instead of relying on the old
    // patient's bits.
    if (slot >= 0 && static_cast<size_t>(slot) < m_patientFolds.size())
        m_patientFolds[static_cast<size_t>(slot)] = 0;
}

LONG CKRMDatabaseImages::RefreshIndex()
{
    COSPCriticalSectionLock lock(this);
    // A closed database shows the warning and counts 0 records. Callers that should stay quiet
    // test m_bOpen first, as GetFirst does.
    if (!m_bOpen) {
        WarnOffline(TRUE);
        return 0;
    }
    // The full read waits until the own adds reach their share of the file. In a file with fewer
    // records than the divisor the quotient is 0, and max makes a single add enough. While a hold
    // is on, the mark and the count stay, so the read is put off and not lost.
    if (m_ownAddsUnread && !m_holdOwnAddRereads && m_ownAddRereadHolds == 0 &&
        m_ownAddsSinceReread >= std::max<LONG>(1, m_nRecordCount / kOwnAddsRereadShare)) {
        m_ownAddsUnread = FALSE;
        m_ownAddsSinceReread = 0;
        // With the counter forgotten, the base refresh below takes the file as changed and reads
        // it again. This must therefore come before that call.
        m_File.ForgetLastSeenCounter();
    }
    return CKRMDatabaseFile::RefreshIndex();
}

// Holds are counted, so they can be nested: after two holds the full reads resume only with the
// second release. A release without a hold is ignored and cannot push the count below zero.
void CKRMDatabaseImages::HoldOwnAddRereads(BOOL hold)
{
    COSPCriticalSectionLock lock(this);
    if (hold)
        ++m_ownAddRereadHolds;
    else if (m_ownAddRereadHolds > 0)
        --m_ownAddRereadHolds;
}

void CKRMDatabaseImages::ForceRebuildOnNextRefresh()
{
    COSPCriticalSectionLock lock(this);
    // Nothing is read here; the cost falls on the next refresh.
    m_File.ForgetLastSeenCounter();
}

LONG CKRMDatabaseImages::GetNumberOfRecords()
{
    COSPCriticalSectionLock lock(this);
    return RefreshIndex();
}

BOOL CKRMDatabaseImages::GetFirst(LONG& cursor)
{
    COSPCriticalSectionLock lock(this);
    // Skipped when closed, because RefreshIndex would put up its off-line warning.
    if (m_bOpen)
        RefreshIndex();
    return CKRMDatabaseFile::GetFirst(cursor);
}

// Returns the slot number, or -1 when the image is unknown, the UID is null or the database is
// closed. The record is filled only on a match. With refresh FALSE the search uses the indexes as
// they stand.
LONG CKRMDatabaseImages::GetImageEntry_ByImageUID(const char* uid, _KRMImageRecord* record, BOOL refresh)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || uid == nullptr)
        return -1;
    if (refresh)
        GetNumberOfRecords();
    // Fetched after the refresh, which may rebuild the index these candidates come from.
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        // A test in memory that spares a file read for candidates that cannot match.
        if (!MayHoldKey(number, uid))
            continue;
        _KRMImageRecord candidate;
        BOOL empty = FALSE;
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        // The full comparison decides, since candidates can share a bucket without sharing the
        // UID.
        if (!KRMFieldEqualsNoCase(candidate.entry.sopInstanceUid, sizeof(candidate.entry.sopInstanceUid), uid))
            continue;
        if (record != nullptr) {
            candidate.recordNumber = number;
            candidate.reserved = 0;
            *record = candidate;
        }
        return number;
    }
    return -1;
}

// Adds the entry, or overwrites the one with the same UID in its slot, and returns the slot or -1.
// The replaced flag turns TRUE only after a successful overwrite; the start-up repair uses it to
// choose between an SQL update and an add.
LONG CKRMDatabaseImages::EnterEntry(const _KRMImageEntry& entry, BOOL* replaced)
{
    COSPCriticalSectionLock lock(this);
    if (replaced != nullptr)
        *replaced = FALSE;
    if (!m_bOpen) {
        OSPLastError = OSPTranslate(kOfflineText);
        return -1;
    }
    // Two workstations storing the same image at once must not both find
    // no entry and both add one.
    FindOrAddStep step(*this);
    if (!step.IsHeld())
        return -1;
    // The old entry is kept for its patient keys, which may differ from the new ones, for example
    // after a corrected patient ID.
    _KRMImageRecord old;
    const LONG known = GetImageEntry_ByImageUID(SopKeyOf(entry), &old, FALSE);
    if (known == -1) {
        const LONG slot = AddOwnRecord(entry);
        if (slot != -1)
            AddIndexKeys(entry, slot);
        return slot;
    }
    if (!WriteFileRecord(known, &entry, FALSE))
        return -1;
    // Remove first, then add. The other way round, keys common to both entries would be taken out
    // again and the new fold set to 0. Both wait for the write, so a failed one leaves the index
    // matching the old record.
    RemoveIndexKeys(old.entry, known);
    AddIndexKeys(entry, known);
    if (replaced != nullptr)
        *replaced = TRUE;
    return known;
}

// Returns how many entries were added; 0 stands for a failure as well as for nothing new. The list
// should name each UID once, since entries are compared with the stored ones and not with each
// other.
LONG CKRMDatabaseImages::EnterNewEntries(const std::vector<_KRMImageEntry>& entries)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen) {
        OSPLastError = OSPTranslate(kOfflineText);
        return 0;
    }
    if (entries.empty())
        return 0;
    FindOrAddStep step(*this);
    if (!step.IsHeld())
        return 0;
    // The caller looked the entries up before this step: another
    // workstation may have entered some of these images since, and its
    // entry stands.
    std::vector<_KRMImageEntry> unknown;
    unknown.reserve(entries.size());
    for (const _KRMImageEntry& entry : entries)
        if (GetImageEntry_ByImageUID(SopKeyOf(entry), nullptr, FALSE) == -1)
            unknown.push_back(entry);
    if (unknown.empty())
        return 0;
    // The vector's memory is handed over as one run of records, which is right only if struct and
    // record have the same size.
    static_assert(sizeof(_KRMImageEntry) == kRecordSize);
    std::vector<LONG> slots;
    slots.reserve(unknown.size());
    const LONG added = AddFileRecords(reinterpret_cast<const BYTE*>(unknown.data()),
                                      static_cast<LONG>(unknown.size()), slots, FALSE);
    if (added > 0 && AddRefreshFlag()) {
        m_ownAddsUnread = TRUE;
        m_ownAddsSinceReread += added;
    }
    // Fewer records may be added than were asked for. Only the first of them, up to that number,
    // have a slot, so entries and slots are walked together to that point.
    for (LONG i = 0; i < added; ++i)
        AddIndexKeys(unknown[static_cast<size_t>(i)], slots[static_cast<size_t>(i)]);
    return added;
}

// Runs the whole store, image file included, through StoreImageInEngines. AddToDatabase below
// writes the entry and the patient record but no image file.
BOOL CKRMDatabaseImages::AddImage(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    const ImageStoreResult result = StoreImageInEngines(InstalledImageStoreContext(), *this, TRUE, nullptr, request,
                                                        wordA, wordB);
    // The shorthand answers TRUE or FALSE; the reason is left as the last error.
    if (!result.Stored())
        OSPLastError = result.message;
    return result.Stored();
}

BOOL CKRMDatabaseImages::UpdateImage(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB)
{
    // Unlike UpdateImageEntry, this does not require the image to be present already.
    return AddImage(dataset, wordA, wordB);
}

BOOL CKRMDatabaseImages::EnterDataset(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB,
                                      BOOL mustExist)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen) {
        WarnOffline(TRUE);
        return FALSE;
    }
    _KRMImageEntry entry;
    if (!dataset || !BuildImageEntryFromDataset(dataset, &entry))
        return FALSE;
    // Set after the entry is built, so that the builder cannot overwrite the caller's two words.
    entry.reservedA = wordA;
    entry.reservedB = wordB;
    // Only an update insists on an existing entry; an add goes on and may replace one.
    if (mustExist && GetImageEntry_ByImageUID(SopKeyOf(entry), nullptr, TRUE) == -1)
        return FALSE;
    if (EnterEntry(entry, nullptr) == -1)
        return FALSE;
    // Comes last, so that no patient is recorded for an image whose entry failed.
    thePatientsDatabase.AddOrUpdateFromImageEntry(&entry);
    return TRUE;
}

BOOL CKRMDatabaseImages::AddToDatabase(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB)
{
    return EnterDataset(dataset, wordA, wordB, FALSE);
}

BOOL CKRMDatabaseImages::UpdateImageEntry(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB)
{
    return EnterDataset(dataset, wordA, wordB, TRUE);
}

BOOL CKRMDatabaseImages::AddImageEntry(const _KRMImageEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (!m_bOpen) {
        WarnOffline(TRUE);
        return FALSE;
    }
    FindOrAddStep step(*this);
    if (!step.IsHeld())
        return FALSE;
    // Here an existing entry stands and the answer is FALSE, where EnterEntry would overwrite it.
    // The check and the add share one step, so no other writer can enter the same image between
    // them.
    if (GetImageEntry_ByImageUID(SopKeyOf(*entry), nullptr, FALSE) != -1)
        return FALSE;
    const LONG slot = AddOwnRecord(*entry);
    if (slot == -1)
        return FALSE;
    AddIndexKeys(*entry, slot);
    return TRUE;
}

// Removes the record, then the image file, then its stamp. If the record cannot be removed, the
// files are left alone.
BOOL CKRMDatabaseImages::DeleteRecord(LONG slot, BOOL recycle)
{
    COSPCriticalSectionLock lock(this);
    if (slot == -1) {
        OSPLastError = OSPTranslate("The specified image does not exist");
        return FALSE;
    }
    if (!m_bOpen) {
        OSPLastError = OSPTranslate("The target database contained an unsupported version");
        return FALSE;
    }
    RefreshIndex();
    // Read before the record goes, because the file's path and the patient keys come from its
    // contents.
    _KRMImageEntry entry;
    BOOL empty = FALSE;
    if (!m_File.ReadRecord(slot, &entry, &empty) || empty) {
        OSPLastError = OSPTranslate("The specified image does not exist");
        return FALSE;
    }
    // The record goes first because the start-up repair decides by it: if the entry is still there
    // the image stays, and if it is gone the repair removes the remaining file.
    if (!DeleteFileRecord(slot, FALSE)) {
        OSPLastError = OSPTranslate("The record could not be deleted from the database");
        return FALSE;
    }
    const CString path = GetImagePath(SopKeyOf(entry));
    AnnounceImageStoreStep(image_store_step::kDeleteFile, SopKeyOf(entry));
    if (recycle)
        OSPRecycleFile(path, nullptr);
    else
        OSPDeleteFile(path);
    // The stamp is deleted outright even when the image is recycled, since it can be drawn again
    // from the image.
    OSPDeleteFile(GetStampImagePath(path));
    RemoveIndexKeys(entry, slot);
    return TRUE;
}

BOOL CKRMDatabaseImages::DeleteImage(const char* uid, BOOL recycle)
{
    COSPCriticalSectionLock lock(this);
    // The lock covers both the lookup and the deletion, so no other thread can change what the
    // slot holds in between. An unknown UID arrives as -1, for which DeleteRecord sets the error
    // text.
    return DeleteRecord(GetImageEntry_ByImageUID(uid, nullptr, TRUE), recycle);
}
