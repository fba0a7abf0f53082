#include "databases/image_store_repair.h"

#include <set>
#include <string>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/image_store_notes.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/stamp_images.h"
#include "platform/data_folders.h"
#include "utility/file_operations.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/translator.h"
#include "utility/logging.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

CString UidOfNote(const CString& notePath)
{
    CString folder, base, extension;
    OSPSplitPathParts(notePath, folder, base, extension);
    return base;
}

// The writer's temporary files of an interrupted file write
// (".<name>.<process>-<n>.tmp" beside the target).
void RemoveTemporaryFiles(const CString& imagesFolder, const CString& uid)
{
    CStringArray leftovers;
    OSPFindFiles(imagesFolder, "." + uid + ".DIC.*.tmp", leftovers, FALSE, TRUE);
    for (INT_PTR i = 0; i < leftovers.GetSize(); ++i)
        OSPDeleteFile(leftovers[i]);
}

void Say(ImageStoreRepairReport& report, const char* format, const char* uid, const char* more = "")
{
    CString line;
    line.Format(format, uid, more);
    report.lines.push_back(line);
}

}  // namespace

BOOL CKRMDatabase::FinishInterruptedIntake(const ImageStoreContext& store, const CString& uid,
                                           const ImageStoreNote& note, ImageStoreRepairReport& report)
{
    const CString folder = m_Images.GetImagesFolder();
    RemoveTemporaryFiles(folder, uid);
    const CString path = m_Images.GetImagePath(uid);
    // A link or another user's file in the image's place is not the image.
    const bool readable = OSPFileExists(path) && qm::platform::DataFileRefusal(path).empty();
    const Ko::Dicom::Dataset dataset = readable ? Ko::Dicom::Dataset(Ko::Path(path)) : Ko::Dicom::Dataset(nullptr);
    _KRMImageEntry entry;
    if (!dataset || !BuildImageEntryFromDataset(dataset, &entry) ||
        KRMFieldText(entry.sopInstanceUid).CompareNoCase(uid) != 0) {
        // The file was never written (or is not this image's): the old
        // state stands. But a run that flushes at its end enters each image
        // before its file is durable, so a power loss can leave an entry
        // whose new file is missing or empty: that entry names no image and
        // goes, with what is left of its file and stamp.
        if (!dataset && LocalOn() && m_Images.GetImageEntry_ByImageUID(uid, nullptr, TRUE) != -1 &&
            m_Images.DeleteImage(uid, FALSE)) {
            ++report.intakesUndone;
            Say(report, "%s: the interrupted store's file did not reach the disk; its entry was removed.", uid);
            return TRUE;
        }
        ++report.intakesUndone;
        Say(report, "%s: the interrupted store had not written the image; nothing was kept of it.", uid);
        return TRUE;
    }
    // Drawn again: a run stopped between the file and its stamp left the
    // stamp of the image's earlier version, or none.
    OSPDeleteFile(GetStampImagePath(path));
    SaveStampImage(dataset, GetStampImagePath(path), 192);
    BOOL replaced = FALSE;
    if (LocalOn() && m_Images.EnterEntry(entry, &replaced) == -1) {
        Say(report, "%s: the interrupted store's entry could not be written: %s", uid, OSPLastError.GetString());
        return FALSE;
    }
    // As the store records it: once an engine holds the image.
    if (LocalOn())
        store.patients.AddOrUpdateFromImageEntry(&entry);
    if (SqlOn()) {
        if (!LocalOn())
            replaced = m_SQL.GetImageEntryByImageUID(uid, nullptr, 0);
        if (!(replaced ? m_SQL.UpdateImageEntry(uid, path) : m_SQL.AddToDatabase(uid, path))) {
            Say(report, "%s: the interrupted store's SQL entry could not be written: %s", uid,
                OSPLastError.GetString());
            return FALSE;
        }
        if (!LocalOn())
            store.patients.AddOrUpdateFromImageEntry(&entry);
    }
    if (note.queueForForwarding && !store.forwardingQueue.IsImageQueued(uid))
        store.forwardingQueue.QueueImage(dataset, nullptr, nullptr, 0);
    for (const CString& server : note.servers)
        if (store.forwardingQueue.FindRecord(uid, server) == -1)
            store.forwardingQueue.QueueImage(dataset, server, "", 0);
    ++report.intakesFinished;
    Say(report, "%s: the interrupted store was finished (entry and forwarding queue).", uid);
    return TRUE;
}

ImageStoreRepairReport CKRMDatabase::FinishInterruptedWork(const ImageStoreContext& store)
{
    ImageStoreRepairReport report;
    const CString notesFolder = ImageStoreNotesFolder(m_Images.GetDatabaseFolder());
    if (m_Images.GetDatabaseFolder().IsEmpty() || !OSPFolderExists(m_Images.GetDatabaseFolder()))
        return report;
    if (LocalOn() && !m_Images.IsOpen())
        return report;

    RemoveDeadSpareNotes(notesFolder);
    CStringArray notes;
    OSPFindFiles(notesFolder, "*.INTAKE", notes, FALSE, TRUE);
    for (INT_PTR i = 0; i < notes.GetSize(); ++i) {
        ImageStoreNote note;
        if (!ReadImageStoreNote(notes[i], note) || IsImageStoreNoteLive(notes[i], note, kImageStoreNoteLiveSeconds))
            continue;
        // A run's note lists its images; a single store's note is named
        // after its image.
        std::vector<CString> uids = note.images;
        if (uids.empty())
            uids.push_back(UidOfNote(notes[i]));
        BOOL allDone = TRUE;
        for (const CString& uid : uids)
            allDone = FinishInterruptedIntake(store, uid, note, report) && allDone;
        // A step that failed keeps the note for the next start.
        if (allDone)
            OSPDeleteFile(notes[i]);
    }

    OSPFindFiles(notesFolder, "*.DELETE", notes, FALSE, TRUE);
    for (INT_PTR i = 0; i < notes.GetSize(); ++i) {
        ImageStoreNote note;
        if (!ReadImageStoreNote(notes[i], note) || IsImageStoreNoteLive(notes[i], note, kImageStoreNoteLiveSeconds))
            continue;
        const CString uid = UidOfNote(notes[i]);
        if (LocalOn() && m_Images.GetImageEntry_ByImageUID(uid, nullptr, TRUE) != -1) {
            OSPDeleteFile(notes[i]);
            ++report.deletionsUndone;
            Say(report, "%s: the interrupted deletion had not removed the entry; the image stays.", uid);
            continue;
        }
        const CString path = m_Images.GetImagePath(uid);
        if (OSPFileExists(path)) {
            if (note.recycle)
                OSPRecycleFile(path, nullptr);
            else
                OSPDeleteFile(path);
        }
        OSPDeleteFile(GetStampImagePath(path));
        if (SqlOn())
            m_SQL.DeleteImage(uid, note.recycle);
        store.forwardingQueue.DeleteImage(uid);
        theFailedStoresDatabase.DeleteImage(uid);
        OSPDeleteFile(notes[i]);
        ++report.deletionsFinished;
        Say(report, "%s: the interrupted deletion was finished (file and queue records removed).", uid);
    }

    // Forwarding records of images that are neither entered nor on disk
    // would be tried, and fail, for ever.
    if (store.forwardingQueue.IsOpen()) {
        std::set<std::string> missing;
        LONG cursor = -1;
        _KRMToStoreRecord record;
        const BOOL any = store.forwardingQueue.GetFirst(cursor);
        while (any && store.forwardingQueue.GetNextRecord(cursor, &record)) {
            const CString uid = KRMFieldText(record.entry.sopInstanceUid);
            if (missing.count(uid.GetString()) != 0 || uid.IsEmpty())
                continue;
            if (FindImage(uid, nullptr) || OSPFileExists(m_Images.GetImagePath(uid)))
                continue;
            missing.insert(uid.GetString());
        }
        for (const std::string& uid : missing) {
            std::vector<LONG> records;
            const int count = store.forwardingQueue.FindRecordsOfImage(uid.c_str(), records);
            store.forwardingQueue.DeleteImage(uid.c_str());
            report.queueRecordsDropped += count;
            CString more;
            more.Format("%d", count);
            Say(report, "%s: %s forwarding queue record(s) of an image that is not stored were dropped.", uid.c_str(),
                more);
        }
    }

    if (!report.lines.empty()) {
        COSPLogging log;
        OSPStartLogFile(&log, "", store.settings.GetLogsFolder(), "ImageDatabaseRepairLOG", "LOG", TRUE, 10, TRUE,
                        TRUE, TRUE);
        for (const CString& line : report.lines)
            log.Log("%s", line.GetString());
        log.Close();
    }
    return report;
}
