#include "databases/image_store_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <thread>

#include "databases/image_store.h"
#include "databases/images_database.h"
#include "databases/record_text.h"
#include "utility/file_operations.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

BOOL SameOptions(const ImageStoreNote& a, const ImageStoreNote& b)
{
    return a.queueForForwarding == b.queueForForwarding && a.servers == b.servers && a.recycle == b.recycle;
}

// The fields of an image entry that the patients database takes.
std::string PatientOf(const _KRMImageEntry& entry)
{
    std::string key;
    for (const CString& field :
         {KRMFieldText(entry.patientId), KRMFieldText(entry.patientName), KRMFieldText(entry.patientSex),
          KRMFieldText(entry.otherPatientIds), KRMFieldText(entry.speciesDescription),
          KRMFieldText(entry.breedDescription)}) {
        key += field.GetString();
        key += '\n';
    }
    key.append(reinterpret_cast<const char*>(&entry.patientBirthDate), sizeof entry.patientBirthDate);
    return key;
}

// A name no other run of this or another process gives its note.
CString RunNotePath(const CString& notesFolder)
{
    static std::atomic<unsigned> runs{0};
    CString path;
    path.Format("%s/run-%ld-%lld-%u.INTAKE", notesFolder.GetString(), static_cast<long>(getpid()),
                static_cast<long long>(std::time(nullptr)), ++runs);
    return path;
}

// A file of the run: TRUE when it is there (a stamp may not have come
// about; an image file must be there), with its descriptor, -1 when not.
BOOL OpenRunFile(const CString& path, int& descriptor)
{
    descriptor = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return descriptor >= 0 || (errno == ENOENT && path.Right(6).CompareNoCase(".STAMP") == 0);
}

// Each file flushed, a share of them on each of a few threads: the disk
// takes the cache flushes that meet in one, which one thread's flushes one
// after the other never do.
BOOL FlushEachFile(const std::vector<CString>& paths)
{
    constexpr size_t kFlushers = 4;
    std::atomic<bool> flushed{true};
    auto flush = [&](size_t first) {
        for (size_t n = first; n < paths.size(); n += kFlushers) {
            int descriptor = -1;
            bool done = OpenRunFile(paths[n], descriptor) != FALSE;
            if (descriptor >= 0) {
                done = fsync(descriptor) == 0;
                close(descriptor);
            }
            if (!done)
                flushed = false;
        }
    };
    std::vector<std::thread> flushers;
    for (size_t first = 1; first < std::min(kFlushers, paths.size()); ++first)
        flushers.emplace_back(flush, first);
    flush(0);
    for (std::thread& flusher : flushers)
        flusher.join();
    return flushed ? TRUE : FALSE;
}

// Each file written back and waited for, then one flush (of the last) that
// the journal's commit makes durable for them all, where the record engine
// finds the journal carries flushes and the files lie on the database's file
// system; else each file flushed. The folders' new entries come with them.
BOOL FlushFiles(const std::vector<CString>& paths, BOOL carried, dev_t device)
{
    if (!carried)
        return FlushEachFile(paths);
    BOOL flushed = TRUE;
    std::vector<CString> elsewhere;
    int last = -1;
    for (const CString& path : paths) {
        int descriptor = -1;
        if (!OpenRunFile(path, descriptor))
            flushed = FALSE;
        if (descriptor < 0)
            continue;
        struct stat info {};
        const BOOL written = fstat(descriptor, &info) == 0 && info.st_dev == device &&
                             sync_file_range(descriptor, 0, 0,
                                             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                                 SYNC_FILE_RANGE_WAIT_AFTER) == 0;
        if (!written) {
            elsewhere.push_back(path);
            close(descriptor);
            continue;
        }
        if (last >= 0)
            close(last);
        last = descriptor;
    }
    if (last >= 0) {
        flushed = fsync(last) == 0 && flushed;
        close(last);
    }
    return FlushEachFile(elsewhere) && flushed;
}

}  // namespace

BOOL ImageStoreBatch::Enter(CKRMDatabaseImages& images, const char* sopInstanceUid, const ImageStoreNote& options,
                            BOOL* refused)
{
    *refused = FALSE;
    if (m_images == nullptr) {
        const CString path = RunNotePath(ImageStoreNotesFolder(images.GetDatabaseFolder()));
        if (!WriteImageStoreNote(path, options))
            return FALSE;
        const int descriptor = open(path, O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (descriptor < 0) {
            OSPSetLastErrorFormatted("The note '%s' could not be written (errno %d).", path.GetString(), errno);
            OSPDeleteFile(path);
            return FALSE;
        }
        m_images = &images;
        m_notePath = path;
        m_options = options;
        m_descriptor = descriptor;
        images.HoldOwnAddRereads(TRUE);
    } else if (m_images != &images || !SameOptions(m_options, options)) {
        *refused = TRUE;
        return FALSE;
    }
    return AppendImageToStoreNote(m_descriptor, m_notePath, sopInstanceUid);
}

void ImageStoreBatch::Stored(BOOL entryFlushCarried)
{
    m_flushCarried = m_flushCarried || entryFlushCarried;
}

BOOL ImageStoreBatch::IsPatientRecorded(const _KRMImageEntry& entry, uint32_t patientsCounter) const
{
    return !m_recordedPatient.empty() && patientsCounter == m_recordedPatientsCounter &&
           m_recordedPatient == PatientOf(entry);
}

void ImageStoreBatch::PatientRecorded(const _KRMImageEntry& entry, uint32_t patientsCounterBeforeLookup)
{
    m_recordedPatient = PatientOf(entry);
    m_recordedPatientsCounter = patientsCounterBeforeLookup;
}

BOOL ImageStoreBatch::FlushRun()
{
    struct stat database {};
    const BOOL carried =
        m_images->CanCarryFlushes() && stat(m_images->GetDatabaseFolder(), &database) == 0;
    const BOOL files = FlushFiles(m_unflushed, carried, database.st_dev);
    m_unflushed.clear();
    // The patients database's record of the run's patient was flushed as
    // its store made it; the entries' flushes were left pending.
    return m_images->FlushPendingNow() && files;
}

void ImageStoreBatch::Finish()
{
    if (m_images == nullptr)
        return;
    AnnounceImageStoreStep(image_store_step::kRunDone, "");
    close(m_descriptor);
    m_descriptor = -1;
    m_images->HoldOwnAddRereads(FALSE);
    if (m_flushesAtEnd) {
        // A flush that failed leaves the note to the start-up after this
        // program, which finishes or undoes each image it lists.
        if (FlushRun())
            OSPDeleteFile(m_notePath);
    } else if (m_flushCarried) {
        // An entry whose flush was left to a later flush may still wait for
        // it (the last one's always does): the note stands until the next
        // flush.
        m_images->KeepUntilFlushed(m_notePath);
    } else {
        OSPDeleteFile(m_notePath);
    }
    m_images = nullptr;
    m_notePath.Empty();
    m_flushCarried = FALSE;
}
