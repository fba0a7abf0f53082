/*
 * Moves images out of the main image database into a configured target folder, either as plain
 * files or as entries of a second database in a dated subfolder. CleanDatabase drives the run: it
 * collects the image uids, asks for consent with their number, checks the target and its free
 * space, then starts one of two movers, which work from that one list. An existing image file is
 * copied and flushed before its entry and queue entries are removed, so an interruption leaves the
 * image in both places rather than in neither. A failed copy ends the run, and images already
 * moved stay moved.
 */
#include "databases/database_cleaning.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/data_folders.h"
#include "platform/file_system.h"
#include "platform/ole_date_time.h"
#include "platform/win_error.h"
#include "utility/byte_size_text.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/number_text.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace {

constexpr const char* kCaption = "Clean Database";

// Holds a progress level open for the lifetime of the object, so the early returns in the
// functions below still end it. Positions run from 0.0 to 1.0.
class Level {
public:
    explicit Level(const char* caption) : m_level(COSPStatus::Global().BeginLevel(OSPTranslate(caption), 1.0, 0)) {}
    ~Level() { COSPStatus::Global().EndLevel(m_level); }
    void Position(double position) { COSPStatus::Global().SetPosition(m_level, position); }

private:
    UINT m_level;
};

// The configured text is used as a folder path. It may be empty or name a folder that is gone;
// CheckCleaningSpace turns both down before a move starts.
CString TargetFolder()
{
    return theConfiguration.m_databaseClearingText;
}

// When set, GetImagesToClean leaves out images that still have an entry in the to-store or
// failed-store queue.
BOOL ForwardedOnly()
{
    return theConfiguration.m_databaseClearingOption1 != 0;
}

// Chooses the mover in MoveCleanedImages: set means a second database, clear means plain files.
BOOL AsDatabase()
{
    return theConfiguration.m_databaseClearingOption2 != 0;
}

CString FileNameOf(const CString& path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    return fileName;
}

void CopyFailed(const CString& source, const CString& target)
{
    CString text;
    text.Format(OSPTranslateFormat("One or more files could not be moved to the target cleaning directory!  The file "
                                   "'%s' could not be copied to '%s")
                    .GetString(),
                source.GetString(), target.GetString());
    OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
}

// Must come last for an image, since the movers still need its path and entry from the main
// database before this. The queues are cleared as well because, without the forwarded-only option,
// a moved image may still be waiting in one of them.
void RemoveFromMain(CKRMDatabase& database, const CString& uid)
{
    database.DeleteImage(uid, FALSE);
    theToStoreDatabase.DeleteImage(uid);
    theFailedStoresDatabase.DeleteImage(uid);
}

}  // namespace

// TRUE means that the content was written, synced and closed without an error; the movers take an
// image out of the main database on that answer. On failure no partial target is meant to remain,
// so the file is unlinked again.
BOOL CopyFileFlushed(const char* source, const char* target)
{
    // The image moved out is the database's own file, never a link or another user's.
    const int in = qm::platform::OpenDataFile(source, O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    // A file of the same name in the target folder is emptied and written anew.
    const int out = open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        close(in);
        return FALSE;
    }
    // One mebibyte per read: a file of 2,621,440 bytes takes at least three reads, and a further
    // one that returns 0 ends the loop.
    std::vector<char> buffer(1 << 20);
    BOOL ok = TRUE;
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ok = FALSE;
            break;
        }
        // A write may accept less than it was given. With got = 1000 and a first put of 600, done
        // becomes 600 and the next pass writes the remaining 400.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                ok = FALSE;
                break;
            }
            done += put;
        }
        // The break in the write loop leaves only that inner loop; this one stops the reading too.
        if (!ok)
            break;
    }
    // Without the sync, the data could still be only in the page cache when the caller removes the
    // original's entry.
    if (ok && fsync(out) != 0)
        ok = FALSE;
    if (!ok)
        qm::platform::SetLastErrorFromErrno(errno);
    close(in);
    // Closing can report a delayed write error, so its result counts as well.
    if (close(out) != 0)
        ok = FALSE;
    if (!ok)
        unlink(target);
    return ok;
}

// Fills uids from scratch with the images to move. It stays empty when the database is not open,
// which CleanDatabase then treats as nothing to clean.
void GetImagesToClean(CKRMDatabase& database, CStringArray& uids)
{
    Level level("Getting List Of Images");
    uids.RemoveAll();
    if (!database.IsOpen()) {
        OSPMessageBoxWarning(
            OSPTranslate("Invalid Database Access"), "%s",
            OSPTranslate("Currently there is not valid access to the database.  Please check the database path in "
                         "the preferences, check to be sure you have valid permissions to access the target database "
                         "and possibily close and restart the application before continuing.")
                .GetString());
        return;
    }
    const LONG total = database.GetNumberOfRecords();
    LONG cursor = -1;
    LONG seen = 0;
    if (!database.GetFirst(cursor))
        return;
    _KRMImageRecord record;
    while (database.GetNext(cursor, &record)) {
        ++seen;
        // The total is taken before the scan, so images added meanwhile can push seen past it: 105
        // of 100 would give 1.05 and is held at 1.0. A total of 0 skips the division.
        if (total > 0)
            level.Position(std::min(1.0, static_cast<double>(seen) / total));
        const CString uid = KRMFieldText(record.entry.sopInstanceUid);
        // FindRecord answers -1 when a queue has no entry; a hit in either queue keeps the image
        // in the main database.
        if (ForwardedOnly() &&
            (theToStoreDatabase.FindRecord(uid) != -1 || theFailedStoresDatabase.FindRecord(uid) != -1))
            continue;
        uids.Add(uid);
    }
}

bool CheckCleaningSpace(CKRMDatabase& database, const CStringArray& uids)
{
    const CString target = TargetFolder();
    if (target.IsEmpty() || !OSPFolderExists(target)) {
        CString text;
        text.Format(OSPTranslateFormat("An invalid target path was specified for the cleaned files to be moved to.  "
                                       "Please check the path and then retry the operation.\n\n%s")
                        .GetString(),
                    target.GetString());
        OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
        return false;
    }
    // On the volume that holds the database folder the check ends here and no sizes are added up.
    if (OSPIsSameVolume(target, theConfiguration.GetDatabaseFolder(TRUE)))
        return true;
    Level level("Calculating Space Required");
    uint64_t needed = 0;
    for (INT_PTR i = 0; i < uids.GetSize(); ++i) {
        const CString path = CKRMDatabase::GetImageFilePath(database.GetLocalImages(), uids[i]);
        // A missing file adds nothing, which matches the movers: they skip the copy for it but
        // still remove its entry.
        if (OSPFileExists(path))
            needed += OSPGetFileSize(path);
        level.Position(static_cast<double>(i + 1) / static_cast<double>(uids.GetSize()));
    }
    uint64_t free = 0, total = 0, totalFree = 0;
    // If the free space cannot be determined, the largest value lets the comparison below pass,
    // and a full drive then shows up as a failed copy.
    if (!GetDiskFreeSpaceEx(target, &free, &total, &totalFree))
        free = UINT64_MAX;
    // The comparison is strict: files that would fill the drive to the last byte are refused. The
    // first value from GetDiskFreeSpaceEx is used, the space available to this user, which quotas
    // can make smaller than the total free space.
    if (needed < free)
        return true;
    CString text;
    text.Format(OSPTranslateFormat("Error! There is not enough space left on the target drive '%s' to copy all of the "
                                   "images!\n\nSpace Left = %s\nSpace Needed = %s")
                    .GetString(),
                target.GetString(), OSPFormatByteSize64(free, FALSE).GetString(),
                OSPFormatByteSize64(needed, FALSE).GetString());
    OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
    return false;
}

// Copies and removes one image at a time. If the third of five copies fails, the first two are
// already moved and the last three are untouched, so a later run can pick up the rest.
void MoveCleanedImageFiles(CKRMDatabase& database, const CStringArray& uids)
{
    Level level("Moving Files");
    const CString folder = TargetFolder();
    for (INT_PTR i = 0; i < uids.GetSize(); ++i) {
        level.Position(static_cast<double>(i) / static_cast<double>(uids.GetSize()));
        const CString source = CKRMDatabase::GetImageFilePath(database.GetLocalImages(), uids[i]);
        CString target;
        target.Format("%s/%s", folder.GetString(), FileNameOf(source).GetString());
        if (OSPFileExists(source) && !CopyFileFlushed(source, target)) {
            CopyFailed(source, target);
            return;
        }
        RemoveFromMain(database, uids[i]);
    }
}

// The name holds the day but no time, so runs on the same day share one folder and add to the same
// database. An empty result means that the folder could not be created and the user was told.
CString GetCleaningDatabaseFolder()
{
    CString folder;
    folder.Format("%s/Database %s", TargetFolder().GetString(),
                  COleDateTime::GetCurrentTime().Format("%Y-%m-%d").GetString());
    if (OSPFolderExists(folder) || OSPCreateFolderPath(folder))
        return folder;
    CString text;
    text.Format(OSPTranslateFormat("Unable to create the target path for the cleaning database: '%s'").GetString(),
                folder.GetString());
    OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
    return CString();
}

// Works like MoveCleanedImageFiles, with one more step between copy and removal: the image's entry
// is carried over to the second database. That database must be mounted first, as it supplies the
// images folder for the copies.
void MoveCleanedImagesToDatabase(CKRMDatabase& database, const CStringArray& uids)
{
    const CString folder = GetCleaningDatabaseFolder();
    if (folder.IsEmpty())
        return;
    CKRMDatabase cleaned;
    if (!cleaned.Mount(folder))
        return;
    Level level("Moving Files");
    const CString images = cleaned.GetImagesFolder();
    if (!OSPFolderExists(images) && !OSPCreateFolderPath(images))
        return;
    for (INT_PTR i = 0; i < uids.GetSize(); ++i) {
        level.Position(static_cast<double>(i) / static_cast<double>(uids.GetSize()));
        const CString source = CKRMDatabase::GetImageFilePath(database.GetLocalImages(), uids[i]);
        CString target;
        target.Format("%s/%s", images.GetString(), FileNameOf(source).GetString());
        _KRMImageRecord record;
        // The entry is read afresh, because the list holds only uids. An image that has left the
        // main database since the list was made is skipped.
        if (!database.FindImage(uids[i], &record))
            continue;
        if (OSPFileExists(source) && !CopyFileFlushed(source, target)) {
            CopyFailed(source, target);
            return;
        }
        // The image stays where it is unless its entry reached the new database.
        if (!cleaned.AddImageEntry(&record.entry) && !cleaned.FindImage(uids[i], nullptr)) {
            CString text;
            text.Format(OSPTranslateFormat("The image '%s' could not be entered into the cleaning database.  %s")
                            .GetString(),
                        uids[i].GetString(), OSPLastError.GetString());
            OSPMessageBoxWarning(OSPTranslate(kCaption), "%s", text.GetString());
            return;
        }
        RemoveFromMain(database, uids[i]);
    }
}

void MoveCleanedImages(CKRMDatabase& database, const CStringArray& uids)
{
    if (AsDatabase())
        MoveCleanedImagesToDatabase(database, uids);
    else
        MoveCleanedImageFiles(database, uids);
}

void CleanDatabase()
{
    if (!theConfiguration.m_enableDatabaseClearing)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate(kCaption), "%s",
                            OSPTranslate("Are you sure that you want to clean the database?").GetString()))
        return;
    // The list is gathered before the second question so that the question can give the real
    // number. Images stored after this point are not touched by the run.
    CStringArray uids;
    GetImagesToClean(theImageDatabase, uids);
    if (uids.GetSize() == 0) {
        OSPMessageBoxInfo(OSPTranslate(kCaption), "%s",
                          OSPTranslate("There are currently no image files to clean.").GetString());
        return;
    }
    CString question;
    question.Format(OSPTranslateFormat("%s file(s) will be cleaned from the database.  Do you want to proceed?")
                        .GetString(),
                    OSPFormatThousands(static_cast<DWORD>(uids.GetSize())).GetString());
    if (!OSPMessageBoxYesNo(OSPTranslate(kCaption), "%s", question.GetString()))
        return;
    if (CheckCleaningSpace(theImageDatabase, uids))
        MoveCleanedImages(theImageDatabase, uids);
}
