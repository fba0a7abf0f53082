/*
 * Builds the DICOMDIR of a folder and looks up records and instance UIDs in such a directory. The
 * writer goes through the sorted files, adds each distinct DICOM instance to a directory object
 * and queues its file for flushing in the same pass. After the loop it completes the records and
 * the file-set attributes, waits for the flushes and writes the DICOMDIR last. The lookups walk
 * the record tree from patient to study and hand each series to the helpers in directory_records.
 */
#include "dicom_adapters/dicomdir_writing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/directory_records.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/uid_generation.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::DirectoryRecord;

// Tags are packed with the group in the high 16 bits and the element in the low 16, so 0x00080018
// is (0008,0018).
constexpr uint32_t kSopInstanceUid = 0x00080018, kTransferSyntax = 0x00020010;
constexpr uint32_t kMediaInstanceUid = 0x00020003, kImplementationClassUid = 0x00020012;
constexpr uint32_t kFileSetId = 0x00041130;
constexpr uint32_t kReferencedInstanceUid = 0x00041511, kReferencedTransferSyntax = 0x00041512;
constexpr int kMaximumFileIdLength = 8;

// Both separators count and the later one wins. Without any, both searches give -1, so Mid starts
// at 0 and returns the whole path.
CString NamePart(const CString& path)
{
    return path.Mid(std::max(path.ReverseFind('/'), path.ReverseFind('\\')) + 1);
}

// Trims first because DICOM pads text of odd length with a space: the seven letters of "PATIENT"
// may be stored as eight characters. A null record matches no type.
bool IsRecordOfType(const DirectoryRecord& record, const char* type)
{
    return !!record && qm::dicom::ToCString(record.GetRecordType()).Trim().CompareNoCase(type) == 0;
}

bool HoldsText(const DirectoryRecord& record, uint32_t tag, const char* value)
{
    return !!FindDicomElementWithText(record.GetDataset(), tag, value);
}

// Returns the first match in record order, which is either a series or one of its direct children;
// a null record means that nothing matched.
DirectoryRecord FindInStudy(const DirectoryRecord& study, uint32_t tag, const char* value)
{
    for (UINT s = 0; s < study.GetCount(); ++s) {
        const DirectoryRecord series = study.GetAt(s);
        if (!IsRecordOfType(series, "SERIES"))
            continue;
        const DirectoryRecord found = FindSeriesRecordWithText(series, tag, value);
        if (!!found)
            return found;
    }
    return DirectoryRecord();
}

// Fills in only what is missing: a syntax already in a record is kept, and a record whose UID is
// not in the map is left as it is.
void FillReferencedTransferSyntaxes(const Ko::Dicom::Directory& directory,
                                   const std::unordered_map<std::string, CString>& syntaxes)
{
    for (UINT p = 0; p < directory.GetCount(); ++p) {
        const DirectoryRecord patient = directory.GetAt(p);
        if (!IsRecordOfType(patient, "PATIENT"))
            continue;
        for (UINT s = 0; s < patient.GetCount(); ++s) {
            const DirectoryRecord study = patient.GetAt(s);
            if (!IsRecordOfType(study, "STUDY"))
                continue;
            for (UINT r = 0; r < study.GetCount(); ++r) {
                const DirectoryRecord series = study.GetAt(r);
                if (!IsRecordOfType(series, "SERIES"))
                    continue;
                for (UINT i = 0; i < series.GetCount(); ++i) {
                    const Ko::Dicom::Dataset record = series.GetAt(i).GetDataset();
                    if (!GetDicomString(record, kReferencedTransferSyntax).IsEmpty())
                        continue;
                    const auto found = syntaxes.find(GetDicomString(record, kReferencedInstanceUid).GetString());
                    if (found != syntaxes.end())
                        SetDicomString(record, kReferencedTransferSyntax, found->second, TRUE);
                }
            }
        }
    }
}

// The listed files' bytes on the disk: a DICOMDIR never lists a file that
// a crash could still take, whoever wrote the file and however (the media
// export writes its files unflushed, so that the disk takes them in one go).
// The flushes run on worker threads while the directory is being built:
// flushes that wait at the same time share the disk's cache flushes, which
// one after the other cost most of a medium's writing.
class ListedFileFlushes {
public:
    // The threads start in the constructor body, when the lock, the queue and the counters they
    // use are already initialised.
    ListedFileFlushes()
    {
        for (unsigned i = 0; i < kWorkers; ++i)
            m_workers.emplace_back([this] { Work(); });
    }
    // Waits until the queue is drained, so leaving the scope early still flushes every file that
    // was added.
    ~ListedFileFlushes() { Join(); }
    ListedFileFlushes(const ListedFileFlushes&) = delete;
    ListedFileFlushes& operator=(const ListedFileFlushes&) = delete;

    void Add(const CString& path)
    {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_queue.emplace_back(path.GetString());
        }
        m_queued.notify_one();
    }
    // Once every file was flushed: TRUE, else FALSE with the first file
    // (in list order) that could not be.
    BOOL Finish(CString& failed)
    {
        // After the join no worker is left, so the failures can be read without the lock.
        Join();
        if (m_failures.empty())
            return TRUE;
        // The map is ordered by queue index, not by the time of failure: if file 7 fails before
        // file 3, file 3 is the one reported.
        failed = m_failures.begin()->second.c_str();
        return FALSE;
    }

private:
    static constexpr unsigned kWorkers = 16;

    void Work()
    {
        std::unique_lock<std::mutex> held(m_lock);
        for (;;) {
            // Closing alone does not end a worker: it stops only when closing is set and no entry
            // is left, so entries queued before the close are still handled.
            m_queued.wait(held, [this] { return m_next < m_queue.size() || m_closing; });
            if (m_next == m_queue.size())
                return;
            // Taking the index under the lock gives each entry to exactly one worker. The path is
            // copied because it is used after the lock is released.
            const size_t index = m_next++;
            const std::string path = m_queue[index];
            // The lock is dropped for the slow disk work; held through it, the workers would flush
            // one after the other and Add would block.
            held.unlock();
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool flushed = fd >= 0 && fdatasync(fd) == 0;
            if (fd >= 0)
                close(fd);
            held.lock();
            if (!flushed)
                m_failures.emplace(index, path);
        }
    }
    // Can be called twice, as happens when Finish is followed by the destructor: the list of
    // threads is empty by then, and no thread is joined again.
    void Join()
    {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_closing = true;
        }
        m_queued.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
        m_workers.clear();
    }

    std::mutex m_lock;
    std::condition_variable m_queued;
    std::deque<std::string> m_queue;
    size_t m_next = 0;
    bool m_closing = false;
    std::map<size_t, std::string> m_failures;
    std::vector<std::thread> m_workers;
};

}  // namespace

// Accepts one to eight characters out of A-Z, 0-9 and underscore. "IMAGE001" passes; "IMAGE0001"
// fails at its ninth character, "image1" at its first, and "IM1.DCM" at the dot.
BOOL IsConformingFileId(const char* name)
{
    if (!name || !*name)
        return FALSE;
    int length = 0;
    for (const char* c = name; *c; ++c, ++length) {
        const bool allowed = (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_';
        if (!allowed || length >= kMaximumFileIdLength)
            return FALSE;
    }
    return TRUE;
}

// Returns FALSE for a null or missing folder, a directory object that cannot be created, a failed
// flush or a failed write. namesChanged is set only once the directory object exists; before that
// the caller's value stays untouched.
BOOL WriteDicomDirectory(const char* folder, BOOL& namesChanged, OSPPositionCallback progress)
{
    if (!folder)
        return FALSE;
    if (!OSPFolderExists(folder)) {
        CString message;
        message.Format(OSPTranslate("Invalid directory '%s' specified"), folder);
        OSPLastError = message;
        return FALSE;
    }
    CStringArray files;
    OSPFindFiles(folder, "*.*", files, FALSE, TRUE);
    // The order decides which of several files with the same UID is taken and which failed flush
    // is reported, so sorting makes both independent of the order in which the files were found.
    OSPSortStringArray(files);
    const Ko::Dicom::Directory directory = Ko::Dicom::Directory::Create(Ko::Path(folder));
    if (!directory)
        return FALSE;
    // Stays null when the directory object does not offer this interface; every file then goes
    // through the other AddFile below and namesChanged becomes TRUE.
    Ko::Handle<Ko::Dicom::IDirectory2> inPlace;
    directory->QueryInterface(Ko::Dicom::IDirectory2::IID, reinterpret_cast<void**>(inPlace.ReleaseAndGetAddressOf()));
    namesChanged = FALSE;
    // Each added instance's transfer syntax, by SOP Instance UID; also the
    // instances already taken.
    std::unordered_map<std::string, CString> syntaxes;
    ListedFileFlushes flushes;
    const INT_PTR count = files.GetSize();
    for (INT_PTR i = 0; i < count; ++i) {
        // Runs for skipped files too and stays below 1: four files report 0, 0.25, 0.5 and 0.75.
        if (progress)
            progress(static_cast<double>(i) / static_cast<double>(count));
        const CString& path = files[i];
        const CString name = NamePart(path);
        if (!IsDicomFile(path) || name.CompareNoCase("DICOMDIR") == 0)
            continue;
        const Ko::Dicom::Dataset dataset{Ko::Path(path.GetString())};
        if (!dataset)
            continue;
        const CString uid = GetDicomString(dataset, kSopInstanceUid);
        // The emplace both records the syntax and detects duplicates: it fails when the UID is
        // already a key, and the later file is then neither flushed nor added.
        if (!syntaxes.emplace(uid.GetString(), GetDicomString(dataset, kTransferSyntax)).second)
            continue;
        flushes.Add(path);
        // Lower-case or punctuated names are no valid file IDs: such files
        // are copied under the directory's own IDs, as long names are.
        if (inPlace.Get() && IsConformingFileId(name)) {
            inPlace->AddFile(dataset.Get());
        } else {
            namesChanged = TRUE;
            directory.AddFile(dataset, true);
        }
    }
    // Media readers need each file's transfer syntax in its record; one walk
    // over the records, as a search per file would grow with the square of
    // the files.
    FillReferencedTransferSyntaxes(directory, syntaxes);
    // The file-set identification and the DICOMDIR's own meta information.
    const Ko::Dicom::Dataset fileSet = directory.GetDataset();
    // Values that are already present are kept. The implementation class UID is set only when an
    // organisation root is available, and the file-set ID is added only when the element is
    // absent, so an existing empty one stays.
    if (GetDicomString(fileSet, kMediaInstanceUid).IsEmpty())
        SetDicomString(fileSet, kMediaInstanceUid, GenerateUid(), TRUE);
    if (GetDicomString(fileSet, kImplementationClassUid).IsEmpty() && !GetOrganisationUidRoot().IsEmpty())
        SetDicomString(fileSet, kImplementationClassUid, GetOrganisationUidRoot(), TRUE);
    if (!fileSet.GetElement(kFileSetId))
        SetDicomString(fileSet, kFileSetId, "", TRUE);
    CString unflushed;
    // Must come before the DICOMDIR is written: on a failed flush the function returns without
    // writing it.
    if (!flushes.Finish(unflushed)) {
        OSPSetLastErrorFormatted("The file '%s' could not be written to the disk.", unflushed.GetString());
        return FALSE;
    }
    CString target(folder);
    target += "/DICOMDIR";
    return WriteDicomDirectoryFile(target, directory);
}

// Searches depth first and returns the highest matching level: a patient is tested before its
// studies, and a study before its series. The first match in record order wins, and a null record
// means none.
DirectoryRecord FindDirectoryRecord(const Ko::Dicom::Directory& directory, uint32_t tag, const char* value)
{
    for (UINT p = 0; p < directory.GetCount(); ++p) {
        const DirectoryRecord patient = directory.GetAt(p);
        if (!IsRecordOfType(patient, "PATIENT"))
            continue;
        if (HoldsText(patient, tag, value))
            return patient;
        for (UINT s = 0; s < patient.GetCount(); ++s) {
            const DirectoryRecord study = patient.GetAt(s);
            if (!IsRecordOfType(study, "STUDY"))
                continue;
            if (HoldsText(study, tag, value))
                return study;
            const DirectoryRecord found = FindInStudy(study, tag, value);
            if (!!found)
                return found;
        }
    }
    return DirectoryRecord();
}

// Appends to the array without clearing it and returns its total size: with 2 entries there before
// and 5 found, the result is 7.
INT_PTR CollectDirectoryInstanceUids(const Ko::Dicom::Directory& directory, CStringArray& uids)
{
    for (UINT p = 0; p < directory.GetCount(); ++p) {
        const DirectoryRecord patient = directory.GetAt(p);
        if (!IsRecordOfType(patient, "PATIENT"))
            continue;
        for (UINT s = 0; s < patient.GetCount(); ++s) {
            const DirectoryRecord study = patient.GetAt(s);
            if (!IsRecordOfType(study, "STUDY"))
                continue;
            for (UINT r = 0; r < study.GetCount(); ++r)
                GetSeriesRecordInstanceUids(study.GetAt(r), uids);
        }
    }
    return uids.GetSize();
}

// Collects the whole directory's UIDs on each call; for many lookups, collect the list once and
// search that.
BOOL IsInstanceInDirectory(const Ko::Dicom::Directory& directory, const char* sopInstanceUid)
{
    if (!directory)
        return FALSE;
    CStringArray uids;
    CollectDirectoryInstanceUids(directory, uids);
    return OSPFindString(sopInstanceUid, uids) >= 0;
}
