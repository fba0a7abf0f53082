// The one intake of images: every step in its fixed order, each announced
// to the test hook before it runs.
#include "databases/image_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/image_file_saving.h"
#include "databases/image_store_batch.h"
#include "databases/image_store_notes.h"
#include "databases/image_store_context.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/apply_image_compression.h"
#include "dicom_adapters/stamp_images.h"
#include "platform/data_folders.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

namespace {

std::atomic<ImageStoreStepHook> g_stepHook{nullptr};

constexpr UINT kStampSide = 192;

// The result says why itself: a step below the store that failed left its
// reason in the last error, which the store takes at once, before anything
// else it does can change it.
ImageStoreResult StoreRefused(ImageStoreResult result, const CString& why)
{
    result.status = ImageStoreStatus::Refused;
    result.message = why;
    return result;
}

ImageStoreResult StoreFailed(ImageStoreResult result, const CString& why)
{
    result.status = ImageStoreStatus::Failed;
    result.message = why;
    return result;
}

// Empty when the folder of `path` is there or was made; else why not.
CString EnsureImageFolderOf(const char* path)
{
    CString fileName, folder, why;
    OSPSplitPath(path, fileName, folder);
    if (!OSPFolderExists(folder) && !OSPCreateFolderPath(folder))
        why.Format("Unable to create target image path %s", folder.GetString());
    return why;
}

constexpr uint32_t kPixelDataTag = 0x7FE00010;

// The tags whose elements differ between the two datasets (present in one
// only, or with other values), in rising order.
std::vector<uint32_t> DifferingTags(const Ko::Dicom::Dataset& a, const Ko::Dicom::Dataset& b)
{
    std::vector<uint32_t> tags;
    const UINT countA = a.GetCount(), countB = b.GetCount();
    UINT i = 0, j = 0;
    while (i < countA || j < countB) {
        const Ko::Dicom::Element x = i < countA ? a.GetAt(i) : Ko::Dicom::Element();
        const Ko::Dicom::Element y = j < countB ? b.GetAt(j) : Ko::Dicom::Element();
        if (!y || (!!x && x.GetTag() < y.GetTag())) {
            tags.push_back(x.GetTag());
            ++i;
        } else if (!x || y.GetTag() < x.GetTag()) {
            tags.push_back(y.GetTag());
            ++j;
        } else {
            if (!x.Equals(y))
                tags.push_back(x.GetTag());
            ++i;
            ++j;
        }
    }
    return tags;
}

// A stamp of a few kilobytes read into memory whole: reading it through a
// view of its file, as a file is read, costs more in setting up and tearing
// down the mapping than its bytes do. A larger one is read so all the same.
Ko::Dicom::Dataset ReadStampFile(const CString& path)
{
    constexpr off_t kReadWhole = 4 << 20;
    Ko::Dicom::Dataset stamp(nullptr);
    // A stamp of the database folder is its own file, never a link or another user's.
    const int descriptor = qm::platform::OpenDataFile(path, O_RDONLY | O_CLOEXEC, 0);
    if (descriptor < 0)
        return stamp;
    struct stat info {};
    std::vector<uint8_t> bytes;
    bool whole = fstat(descriptor, &info) == 0 && info.st_size > 0 && info.st_size <= kReadWhole;
    if (whole) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (whole && done < bytes.size()) {
            const ssize_t got = pread(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            whole = got > 0;
            done += got > 0 ? static_cast<size_t>(got) : 0;
        }
    }
    close(descriptor);
    if (whole)
        Ko_ReadDicomDataset(bytes.data(), static_cast<UINT>(bytes.size()), stamp.ReleaseAndGetAddressOf());
    else if (info.st_size > kReadWhole)
        stamp = Ko::Dicom::Dataset{Ko::Path(path.GetString())};
    return stamp;
}

// For an image stored before whose pixels stay the same (a correction of
// its attributes, the same image received again): its stored stamp with
// the attributes the new dataset changes against the stored file, which is
// the stamp drawing one from the new dataset gives, since drawing keeps
// every attribute it does not set itself and only the pixels feed what it
// sets; decoding, resizing and encoding the pixels again is most of a
// rewrite's time. Null when it cannot be had so: no stored file or stamp,
// other pixels, or a changed attribute that the drawing set (or dropped) in
// the stored stamp. Read before the file is replaced.
Ko::Dicom::Dataset CarriedOverStamp(const Ko::Dicom::Dataset& dataset, const CString& path)
{
    const Ko::Dicom::Dataset none(nullptr);
    const CString stampPath = GetStampImagePath(path);
    if (!OSPFileExists(stampPath))
        return none;
    // A dataset loaded from the stored file (a correction's) still lies in
    // that file's view: what the file holds is parsed from it again.
    Ko::Dicom::Dataset previous(nullptr);
    if (!qm::platform::DataFileRefusal(path).empty())
        return none;
    Ko_ReadDicomFileBesides(Ko::Path(path.GetString()).Get(), dataset.Get(), previous.ReleaseAndGetAddressOf());
    if (!previous || !dataset.GetElement(kPixelDataTag))
        return none;
    // The pixels are the same when their element is not among the changed
    // ones (it is in both datasets and equal): compared once, here.
    const std::vector<uint32_t> changed = DifferingTags(previous, dataset);
    if (std::binary_search(changed.begin(), changed.end(), kPixelDataTag))
        return none;
    Ko::Dicom::Dataset stamp = ReadStampFile(stampPath);
    if (!stamp)
        return none;
    const std::vector<uint32_t> drawn = DifferingTags(previous, stamp);
    for (uint32_t tag : changed)
        if (std::binary_search(drawn.begin(), drawn.end(), tag))
            return none;
    for (uint32_t tag : changed) {
        stamp.Remove(tag);
        const Ko::Dicom::Element element = dataset.GetElement(tag);
        if (!!element)
            stamp.Insert(element.Clone());
    }
    // As the drawing leaves them: the changed attributes lose their empty
    // elements as the rest did when the stamp was drawn.
    RemoveEmptyElements(stamp);
    return stamp;
}

// A file written ahead of its step (Ko_WriteUnnamedDicomFile), closed with
// the object unless it is handed on.
class WrittenAhead {
public:
    WrittenAhead() = default;
    // The dataset written into an unnamed file in the folder of `path`;
    // none where that cannot be.
    WrittenAhead(const Ko::Dicom::Dataset& dataset, const CString& path)
    {
        CString fileName, folder;
        OSPSplitPath(path, fileName, folder);
        if (FAILED(Ko_WriteUnnamedDicomFile(dataset.Get(), Ko::Path(folder.GetString()).Get(), &m_fd)))
            m_fd = -1;
    }
    WrittenAhead(WrittenAhead&& other) noexcept : m_fd(other.Release()) {}
    WrittenAhead& operator=(WrittenAhead&& other) noexcept
    {
        if (this != &other) {
            Close();
            m_fd = other.Release();
        }
        return *this;
    }
    WrittenAhead(const WrittenAhead&) = delete;
    WrittenAhead& operator=(const WrittenAhead&) = delete;
    ~WrittenAhead() { Close(); }
    BOOL Holds() const noexcept { return m_fd >= 0; }

    // The descriptor, -1 when none, is the caller's from here on.
    int Release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    void Close() noexcept
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// A stamp of an earlier version of the image never outlives it: when no
// stamp can be made (an image without pixels), none is left. `carried` is
// what CarriedOverStamp gave, or null; `ahead` that stamp written already.
// `batch`, when its run flushes at its end, takes a stamp drawn anew named
// without its flush.
void WriteStampOfDataset(const Ko::Dicom::Dataset& dataset, const Ko::Dicom::Dataset& carried, WrittenAhead ahead,
                         const char* path, ImageStoreBatch* flushingAtEnd)
{
    const CString stamp = GetStampImagePath(path);
    const CString kept = OSPLastError;
    const int written = ahead.Release();
    if (!!carried && written >= 0 && SUCCEEDED(Ko_NameDicomFile(written, Ko::Path(stamp.GetString()).Get()))) {
        OSPLastError = kept;
        return;
    }
    // A carried stamp replaces the old one whole or leaves it; only a stamp
    // drawn anew, which may not come about, goes after the old one is gone.
    if (!carried || Ko_WriteDicomFile(carried.Get(), Ko::Path(stamp.GetString()).Get()) != 0) {
        OSPDeleteFile(stamp);
        if (SaveStampImage(dataset, stamp, kStampSide, flushingAtEnd != nullptr) && flushingAtEnd != nullptr)
            flushingAtEnd->WrittenLeavingFlush(stamp);
    }
    OSPLastError = kept;
}

}  // namespace

void SetImageStoreStepHook(ImageStoreStepHook hook)
{
    g_stepHook.store(hook);
}

void AnnounceImageStoreStep(const char* step, const char* sopInstanceUid)
{
    if (ImageStoreStepHook hook = g_stepHook.load())
        hook(step, sopInstanceUid);
}

namespace {

// What a store works out from its request alone, before it changes
// anything: the entry, the file's place and the stored stamp carried over;
// ahead of a run's store, the new file and stamp written too, without names
// (which only their steps give them).
struct PreparedImageStore {
    BOOL built = FALSE;
    _KRMImageEntry entry{};
    CString error;  // why the entry could not be built
    CString path;
    Ko::Dicom::Dataset carriedStamp{nullptr};
    WrittenAhead file;
    WrittenAhead stamp;
};

PreparedImageStore PrepareImageStore(const CKRMDatabaseImages& images, const Ko::Dicom::Dataset& dataset,
                                     BOOL writeAhead)
{
    PreparedImageStore prepared;
    prepared.built = BuildImageEntryFromDataset(dataset, &prepared.entry);
    if (!prepared.built) {
        prepared.error = OSPLastError;
        return prepared;
    }
    prepared.path = images.GetImagePath(KRMFieldText(prepared.entry.sopInstanceUid));
    prepared.carriedStamp = CarriedOverStamp(dataset, prepared.path);
    if (writeAhead) {
        prepared.file = WrittenAhead(dataset, prepared.path);
        if (!!prepared.carriedStamp)
            prepared.stamp = WrittenAhead(prepared.carriedStamp, GetStampImagePath(prepared.path));
    }
    return prepared;
}

// The image's patient, once the first engine holds the image: a store
// that fails before (a full disk, a refused entry) records no patient, and
// one killed after its entry leaves its note, whose repair records the
// patient of the file it enters.
void RecordPatientOfStoredImage(CKRMDatabasePatients& patients, const _KRMImageEntry& entry, ImageStoreBatch* batch)
{
    AnnounceImageStoreStep(image_store_step::kPatient, KRMFieldText(entry.sopInstanceUid));
    // Read before the lookup: a change by anyone after it moves the counter
    // past this reading, and the run's next store looks the patient up again.
    uint32_t patientsCounter = 0;
    const BOOL counted = batch != nullptr && patients.ReadChangeCounter(patientsCounter);
    if (counted && batch->IsPatientRecorded(entry, patientsCounter))
        return;
    const BOOL recorded = patients.AddOrUpdateFromImageEntry(&entry);
    if (recorded && counted)
        batch->PatientRecorded(entry, patientsCounter);
}

// The store from its entry step on, the request's compression done.
ImageStoreResult StorePreparedImage(const ImageStoreContext& context, CKRMDatabaseImages& images, BOOL localOn,
                                    CSQLInterface* sql, const ImageStoreRequest& request, PreparedImageStore prepared,
                                    uint32_t wordA, uint32_t wordB)
{
    ImageStoreResult result;
    const Ko::Dicom::Dataset& dataset = request.dataset;
    if (!prepared.built)
        return StoreRefused(result, prepared.error);
    _KRMImageEntry& entry = prepared.entry;
    entry.reservedA = wordA;
    entry.reservedB = wordB;
    const CString uid = KRMFieldText(entry.sopInstanceUid);
    result.sopInstanceUid = uid;
    result.studyInstanceUid = KRMFieldText(entry.studyInstanceUid);
    result.seriesInstanceUid = KRMFieldText(entry.seriesInstanceUid);
    result.path = prepared.path;
    if (localOn && !images.IsOpen())
        return StoreFailed(result, OSPTranslate(CKRMDatabaseImages::kOfflineText));
    if (request.mode == ImageStoreMode::ReplaceOnly) {
        const BOOL known = localOn ? images.GetImageEntry_ByImageUID(uid, nullptr, TRUE) != -1
                                   : sql != nullptr && sql->GetImageEntryByImageUID(uid, nullptr, 0);
        if (!known)
            return StoreRefused(result, OSPTranslate("The specified image does not exist"));
    }

    CString notePath = ImageIntakeNotePath(ImageStoreNotesFolder(images.GetDatabaseFolder()), uid);
    for (const CString& path : {result.path, notePath}) {
        const CString why = EnsureImageFolderOf(path);
        if (!why.IsEmpty())
            return StoreFailed(result, why);
    }
    // From here until the queue step is done the note tells a later start
    // what this run still had to do: the image's own, or the line of its
    // image in the note of the run it is part of.
    AnnounceImageStoreStep(image_store_step::kNote, uid);
    ImageStoreNote note = MakeImageStoreNote();
    note.queueForForwarding =
        request.forwarding == ImageForwarding::AsConfigured && context.settings.IsAutoStoreEnabled();
    note.servers = request.extraServers;
    BOOL otherOptions = FALSE;
    ImageStoreBatch* const batch =
        request.batch != nullptr && request.batch->Enter(images, uid, note, &otherOptions) ? request.batch : nullptr;
    if (batch == nullptr && request.batch != nullptr && !otherOptions)
        return StoreFailed(result, OSPLastError);
    if (batch == nullptr && !WriteImageStoreNote(notePath, note))
        return StoreFailed(result, OSPLastError);
    // Called at once after the failed step, whose reason is still the last error.
    auto fail = [&] {
        const CString why = OSPLastError;
        // Nothing after the file: the old file (or none) stands; a written
        // file keeps its note for the start-up to give it its entry. A run's
        // note stands for its other images as well, and the start-up finds
        // no file to keep of this one.
        if (batch == nullptr && !OSPFileExists(result.path))
            RetireImageStoreNote(notePath);
        return StoreFailed(result, why);
    };

    // A run that flushes at its end takes a new file named without its
    // flush, and the flush of the entry (see the record step).
    ImageStoreBatch* const flushingAtEnd =
        batch != nullptr && batch->FlushesAtEnd() && localOn && !prepared.file.Holds() && !OSPFileExists(result.path)
            ? batch
            : nullptr;
    AnnounceImageStoreStep(image_store_step::kFile, uid);
    BOOL saved = FALSE;
    if (flushingAtEnd != nullptr &&
        SUCCEEDED(Ko_WriteDicomFileLeavingFlush(dataset.Get(), Ko::Path(result.path.GetString()).Get()))) {
        flushingAtEnd->WrittenLeavingFlush(result.path);
        saved = TRUE;
    } else {
        // The entries of earlier stores whose flush rides on this file's
        // (see the record step): sent to the disk first, so that the file's
        // flush makes them durable, and their notes go once it is done. The
        // entries pending in a run that flushes at its end wait for it.
        CString imagesFolder, fileName;
        OSPSplitPath(result.path, fileName, imagesFolder);
        const BOOL carries = localOn && (request.batch == nullptr || !request.batch->FlushesAtEnd());
        std::vector<CString> carriedNotes;
        if (carries)
            carriedNotes = images.WriteBackForFlush(imagesFolder);
        BOOL flushedInPlace = FALSE;
        saved = KRMSaveImageDataset(dataset, result.path, &flushedInPlace, prepared.file.Release());
        if (carries)
            images.FlushedWith(carriedNotes, saved && flushedInPlace);
    }
    if (!saved)
        return fail();
    result.fileWritten = TRUE;

    AnnounceImageStoreStep(image_store_step::kStamp, uid);
    WriteStampOfDataset(dataset, prepared.carriedStamp, std::move(prepared.stamp), result.path, flushingAtEnd);

    AnnounceImageStoreStep(image_store_step::kRecord, uid);
    BOOL replaced = FALSE;
    // One flush an image, where the disk allows it: the entry's flush is
    // left to the next store's file flush (or to the close), and until then
    // the note stands for the entry, so that a start after a power loss
    // enters it again from the file, which is on the disk already.
    // A run that flushes at its end flushes the entries there.
    const BOOL carryEntryFlush =
        localOn && ((request.batch != nullptr && request.batch->FlushesAtEnd()) || images.CanCarryFlushes());
    if (localOn) {
        // Held across the entry alone, so that another thread's change in
        // between keeps its own flush.
        COSPCriticalSectionLock held(&images);
        images.CarryFlushes(carryEntryFlush);
        const LONG entered = images.EnterEntry(entry, &replaced);
        images.CarryFlushes(FALSE);
        held.Unlock();
        if (entered == -1)
            return fail();
        RecordPatientOfStoredImage(context.patients, entry, request.batch);
    }

    AnnounceImageStoreStep(image_store_step::kSql, uid);
    if (sql != nullptr) {
        if (!localOn)
            replaced = sql->GetImageEntryByImageUID(uid, nullptr, 0);
        const BOOL entered = replaced ? sql->UpdateImageEntry(uid, result.path) : sql->AddToDatabase(uid, result.path);
        if (!entered)
            return fail();
        if (!localOn)
            RecordPatientOfStoredImage(context.patients, entry, request.batch);
    }

    AnnounceImageStoreStep(image_store_step::kQueue, uid);
    if (note.queueForForwarding)
        context.forwardingQueue.QueueImage(dataset, nullptr, nullptr, 0);
    for (const CString& server : note.servers)
        context.forwardingQueue.QueueImage(dataset, server, "", 0);

    AnnounceImageStoreStep(image_store_step::kDone, uid);
    if (batch != nullptr)
        batch->Stored(carryEntryFlush);
    else if (carryEntryFlush)
        images.KeepUntilFlushed(notePath);
    else
        RetireImageStoreNote(notePath);
    result.status = replaced ? ImageStoreStatus::Replaced : ImageStoreStatus::Added;
    return result;
}

// One store, with what was prepared of it ahead, or null to prepare it here.
ImageStoreResult StoreImageWith(const ImageStoreContext& context, CKRMDatabaseImages& images, BOOL localOn,
                                CSQLInterface* sql, const ImageStoreRequest& request,
                                std::unique_ptr<PreparedImageStore> prepared, uint32_t wordA, uint32_t wordB)
{
    if (!request.dataset) {
        ImageStoreResult result;
        result.status = ImageStoreStatus::Refused;
        result.message = OSPTranslate("There is no image to store.");
        return result;
    }
    if (request.updateCompression)
        ApplyImageCompression(request.dataset, context.settings);
    AnnounceImageStoreStep(image_store_step::kEntry, "");
    return StorePreparedImage(context, images, localOn, sql, request,
                              prepared ? std::move(*prepared) : PrepareImageStore(images, request.dataset, FALSE),
                              wordA, wordB);
}

}  // namespace

ImageStoreResult StoreImageInEngines(const ImageStoreContext& context, CKRMDatabaseImages& images, BOOL localOn,
                                     CSQLInterface* sql, const ImageStoreRequest& request, uint32_t wordA,
                                     uint32_t wordB)
{
    return StoreImageWith(context, images, localOn, sql, request, nullptr, wordA, wordB);
}

namespace {

// The preparations of a run's stores, made on threads of their own while
// the stores before them run: building an entry, reading the stored file
// and stamp for the stamp carried over, and writing the new file and stamp
// without names are more than half of a rewrite's time, and change nothing
// that can be seen. A few stores ahead at most; everything a store changes
// still comes in the run's order, in the calling thread. The store of an
// image that an earlier store of the run stores too is prepared after that
// one is done, as it reads what that one writes.
class ImageStorePreparations {
public:
    ImageStorePreparations(const CKRMDatabaseImages& images, const std::vector<ImageStoreRequest>& requests)
        : m_images(images), m_requests(requests), m_prepared(requests.size()), m_ready(requests.size(), false)
    {
        std::unordered_map<std::string, size_t> lastOf;
        for (size_t n = 0; n < requests.size(); ++n) {
            const std::string uid =
                !requests[n].dataset ? std::string() : GetDicomString(requests[n].dataset, kSopInstanceUidTag).GetString();
            const auto found = lastOf.find(uid);
            m_sameBefore.push_back(found == lastOf.end() ? kNone : found->second);
            lastOf[uid] = n;
        }
        // A compression may give the image another UID: such a run is
        // stored one by one.
        const bool compressing = std::any_of(requests.begin(), requests.end(),
                                             [](const ImageStoreRequest& r) { return r.updateCompression != FALSE; });
        if (requests.size() < 2 || compressing)
            return;
        const size_t workers = std::min<size_t>(kWorkers, requests.size() - 1);
        for (size_t i = 0; i < workers; ++i)
            m_workers.emplace_back([this] { Work(); });
    }
    ~ImageStorePreparations()
    {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_closing = true;
        }
        m_changed.notify_all();
        for (std::thread& worker : m_workers)
            worker.join();
    }
    ImageStorePreparations(const ImageStorePreparations&) = delete;
    ImageStorePreparations& operator=(const ImageStorePreparations&) = delete;

    // The preparation of the n-th store, once it is made; null when none was
    // made (the caller prepares the store itself then).
    std::unique_ptr<PreparedImageStore> Take(size_t n)
    {
        std::unique_lock<std::mutex> held(m_lock);
        m_changed.wait(held, [&] { return m_ready[n] || m_workers.empty(); });
        return std::move(m_prepared[n]);
    }
    // The n-th store is done: the preparations behind it may go on.
    void Stored(size_t n)
    {
        {
            const std::lock_guard<std::mutex> held(m_lock);
            m_stored = n + 1;
        }
        m_changed.notify_all();
    }

private:
    static constexpr size_t kWorkers = 3;
    static constexpr size_t kAhead = 3;  // preparations beyond the store that runs
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static constexpr uint32_t kSopInstanceUidTag = 0x00080018;

    void Work()
    {
        for (;;) {
            size_t n = 0;
            {
                std::unique_lock<std::mutex> held(m_lock);
                if (m_closing || m_next == m_requests.size())
                    return;
                n = m_next++;
                m_changed.wait(held, [&] {
                    return m_closing ||
                           (n <= m_stored + kAhead && (m_sameBefore[n] == kNone || m_stored > m_sameBefore[n]));
                });
                if (m_closing)
                    return;
            }
            std::unique_ptr<PreparedImageStore> prepared;
            const ImageStoreRequest& request = m_requests[n];
            if (!!request.dataset) {
                try {
                    prepared =
                        std::make_unique<PreparedImageStore>(PrepareImageStore(m_images, request.dataset, TRUE));
                } catch (...) {
                    prepared.reset();
                }
            }
            {
                const std::lock_guard<std::mutex> held(m_lock);
                m_prepared[n] = std::move(prepared);
                m_ready[n] = true;
            }
            m_changed.notify_all();
        }
    }

    const CKRMDatabaseImages& m_images;
    const std::vector<ImageStoreRequest>& m_requests;
    std::vector<size_t> m_sameBefore;  // the last earlier request of the same image, or kNone
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<PreparedImageStore>> m_prepared;
    std::vector<bool> m_ready;
    size_t m_next = 0;    // the next preparation a worker takes
    size_t m_stored = 0;  // stores [0, m_stored) are done
    bool m_closing = false;
    std::vector<std::thread> m_workers;
};

}  // namespace

std::vector<ImageStoreResult> StoreImagesInEngines(const ImageStoreContext& context, CKRMDatabaseImages& images,
                                                   BOOL localOn, CSQLInterface* sql,
                                                   const std::vector<ImageStoreRequest>& requests, uint32_t wordA,
                                                   uint32_t wordB, const std::function<void(size_t)>& storing)
{
    std::vector<ImageStoreResult> results;
    results.reserve(requests.size());
    ImageStorePreparations preparations(images, requests);
    for (size_t n = 0; n < requests.size(); ++n) {
        if (storing)
            storing(n);
        results.push_back(
            StoreImageWith(context, images, localOn, sql, requests[n], preparations.Take(n), wordA, wordB));
        preparations.Stored(n);
    }
    return results;
}

namespace {

// The shorthands answer only TRUE or FALSE: a failure's reason is left as
// the last error, as every such call of the program leaves it.
BOOL StoredOrSaidWhy(const ImageStoreResult& result)
{
    if (!result.Stored())
        OSPLastError = result.message;
    return result.Stored();
}

}  // namespace

std::vector<ImageStoreResult> CKRMDatabase::StoreImages(const ImageStoreContext& context,
                                                        const std::vector<ImageStoreRequest>& requests,
                                                        const std::function<void(size_t)>& storing)
{
    const int engines = context.settings.m_databaseEngines;
    return StoreImagesInEngines(context, m_Images, (engines & kLocalEngine) != 0,
                                (engines & kSqlEngine) != 0 ? &m_SQL : nullptr, requests, 0, 0, storing);
}

ImageStoreResult CKRMDatabase::StoreImage(const ImageStoreContext& context, const ImageStoreRequest& request)
{
    const int engines = context.settings.m_databaseEngines;
    return StoreImageInEngines(context, m_Images, (engines & kLocalEngine) != 0,
                               (engines & kSqlEngine) != 0 ? &m_SQL : nullptr, request, 0, 0);
}

ImageStoreResult CKRMDatabase::StoreImage(const ImageStoreRequest& request)
{
    return StoreImage(InstalledImageStoreContext(), request);
}

std::vector<ImageStoreResult> CKRMDatabase::StoreImages(const std::vector<ImageStoreRequest>& requests,
                                                        const std::function<void(size_t)>& storing)
{
    return StoreImages(InstalledImageStoreContext(), requests, storing);
}

BOOL CKRMDatabase::AddImage(const Ko::Dicom::Dataset& dataset, CString* filePath)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    const ImageStoreResult result = StoreImage(request);
    if (filePath && !result.path.IsEmpty())
        *filePath = result.path;
    return StoredOrSaidWhy(result);
}

BOOL CKRMDatabase::UpdateImage(const Ko::Dicom::Dataset& dataset)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    request.mode = ImageStoreMode::ReplaceOnly;
    return StoredOrSaidWhy(StoreImage(request));
}

BOOL CKRMDatabase::AddImageFromFile(const char* path)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset) {
        OSPSetLastErrorFormatted("Unable to read DICOM file '%s'", path ? path : "");
        return FALSE;
    }
    return AddImage(dataset, nullptr);
}
