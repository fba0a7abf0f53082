// The background download of stamps' full images.
#include "dicom_client/background_downloader.h"

#include <algorithm>
#include <mutex>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/status_indicator.h"

namespace {

// The downloader's own lock, taken and given back by scope.
class Locked {
public:
    explicit Locked(CCriticalSection& section) : m_section(section) { m_section.Lock(); }
    ~Locked() { m_section.Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CCriticalSection& m_section;
};

// Null counts as an empty string, so it matches an entry without a UID. Case is ignored.
bool SameUid(const CString& first, const char* second)
{
    return first.CompareNoCase(second ? second : "") == 0;
}

constexpr const char* kWaitCaption = "Waiting For Background Download To Finish";
constexpr const char* kWaitText =
    "There is currently a background download of an image in progress.  We must wait for this download to "
    "complete before we download another image.";

}  // namespace

CBackgroundImageDownloader::CBackgroundImageDownloader()
{
    // A manual-reset event, not signalled at first. Once a worker has set it, it stays set until
    // Start resets it. Should the creation fail, the handle is null, which is why each use tests
    // it.
    m_finished = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

CBackgroundImageDownloader::~CBackgroundImageDownloader()
{
    {
        Locked lock(*this);
        // No generation is ever 0, so a worker still fetching sees that it is no longer the
        // current one and stops after that image.
        m_worker = 0;
    }
    // The threads use this object's members, so all of them must have ended and been joined before
    // the lists and the event go.
    WaitForWorkers(0);
    JoinEnded();
    if (m_finished)
        ResetEvent(m_finished);
    Clear();
    if (m_finished)
        CloseHandle(m_finished);
}

void CBackgroundImageDownloader::QueueStamps(CKoDicomImageWrapperList* list, BOOL start)
{
    if (!list)
        return;
    {
        Locked lock(*this);
        COSPStatusIndicator progress("Preparing Background Downloads");
        const INT_PTR count = list->GetCount();
        for (INT_PTR i = 0; i < count; ++i) {
            progress.SetPosition(static_cast<double>(i) / static_cast<double>(count));
            CKoDicomImageWrapper* wrapper = list->GetAt(i);
            if (!wrapper || !IsImageStamp(*wrapper))
                continue;
            const CString uid = GetDicomString(*wrapper, 0x00080018);
            if (SameUid(m_excludedUid, uid))
                continue;
            // An image that was already fetched or is already waiting is not queued again, so the
            // same list may be passed in repeatedly.
            bool known = false;
            for (INT_PTR d = 0; d < m_downloaded.GetSize() && !known; ++d)
                known = SameUid(m_downloaded[d]->sopInstanceUid, uid);
            for (INT_PTR q = 0; q < m_queue.GetSize() && !known; ++q)
                known = SameUid(m_queue[q]->sopInstanceUid, uid);
            if (known)
                continue;
            auto* item = new tagBGDownloaderItemToDownload;
            item->source = wrapper->sourceName;
            item->additionalFolder = wrapper->sourceDetail;
            item->acquisition = GetDicomDateTime(*wrapper, 0x00080022, 0x00080032);
            item->studyInstanceUid = GetDicomString(*wrapper, 0x0020000D);
            item->seriesInstanceUid = GetDicomString(*wrapper, 0x0020000E);
            item->sopInstanceUid = uid;
            m_queue.Add(item);
        }
        // Latest first; equal times keep their order (the neighbour passes
        // of a bubble sort swap only a strictly later item forward).
        std::vector<tagBGDownloaderItemToDownload*> items(m_queue.GetData(), m_queue.GetData() + m_queue.GetSize());
        // Run takes items from the front, so the newest images arrive first. The whole queue is
        // sorted, not just the additions: with 11:00 and 09:00 waiting, a new stamp of 10:00 goes
        // between them.
        std::stable_sort(items.begin(), items.end(),
                         [](const auto* a, const auto* b) { return a->acquisition > b->acquisition; });
        for (size_t i = 0; i < items.size(); ++i)
            m_queue[static_cast<INT_PTR>(i)] = items[i];
    }
    if (start)
        Start();
}

void CBackgroundImageDownloader::Start()
{
    JoinEnded();
    Locked lock(*this);
    // m_worker stays set after a worker has run out of items, so a new one starts only after
    // WaitForDownload has cleared it.
    if (m_worker != 0 || m_queue.GetSize() == 0)
        return;
    auto worker = std::make_unique<Worker>();
    // Counts up from worker to worker and is never reused, so a stopped worker cannot take itself
    // for its successor.
    worker->generation = ++m_lastGeneration;
    if (m_finished)
        ResetEvent(m_finished);
    m_worker = worker->generation;
    // The raw pointer stays good after the move: m_workers holds pointers, so its growth does not
    // move the Worker, and JoinEnded erases it only after its thread has ended.
    Worker* running = worker.get();
    m_workers.push_back(std::move(worker));
    // Recorded under the lock before the thread runs, so the worker always
    // sees its own generation.
    running->thread = std::thread([this, running] { Run(running); });
}

void CBackgroundImageDownloader::Run(Worker* worker)
{
    {
        // "BG Downloading": the program's progress model belongs to the
        // user-interface thread, so the worker keeps its position for the
        // interface to show (GetProgress) instead of moving a level itself.
        m_progress = 0.0;
        uint64_t generation = 0;
        INT_PTR total = 0;
        {
            Locked lock(*this);
            generation = worker->generation;
            // Counted once, at the start. With 4 items the first one taken leaves 3 and sets the
            // progress to (4 - 3) / 4 = 0.25; it reaches 1.0 when the last item is taken, before
            // that image is fetched.
            total = m_queue.GetSize();
        }
        for (;;) {
            std::unique_ptr<tagBGDownloaderItemToDownload> item;
            INT_PTR remaining = 0;
            {
                Locked lock(*this);
                if (m_queue.GetSize() > 0) {
                    item.reset(m_queue[0]);
                    m_queue.RemoveAt(0);
                }
                remaining = m_queue.GetSize();
            }
            if (!item)
                break;
            if (total > 0)
                m_progress = static_cast<double>(total - remaining) / static_cast<double>(total);
            // Fetched without holding the lock, so that other threads can queue, take or count
            // images during a long transfer.
            Ko::Dicom::Dataset dataset =
                GetFullImageFromSource(item->studyInstanceUid, item->seriesInstanceUid, item->sopInstanceUid,
                                       item->source, item->additionalFolder, FALSE, FALSE, FALSE);
            Locked lock(*this);
            // WaitForDownload or the destructor has stopped this worker. The image just fetched is
            // dropped, and the items still queued stay there for a later Start.
            if (m_worker != generation)
                break;
            if (dataset.Get() != nullptr) {
                auto* entry = new CBackgroundImageDownloaderEntry{item->sopInstanceUid, dataset};
                m_downloaded.Add(entry);
            }
            if (m_worker != generation)
                break;
        }
    }
    // The record of the worker stays until the next WaitForDownload.
    Locked lock(*this);
    if (m_finished)
        SetEvent(m_finished);
    // Cleared last, because WaitForWorkers and JoinEnded take it as the sign that the thread may
    // be joined. The event only wakes the waiting loop sooner.
    worker->running = false;
}

// Clearing m_worker is the request to stop. Without wait the method returns while the worker may
// still be fetching, and a following Start can run a second worker beside it; the generation tells
// the two apart.
void CBackgroundImageDownloader::WaitForDownload(BOOL wait)
{
    uint64_t generation = 0;
    {
        Locked lock(*this);
        if (m_worker == 0)
            return;
        generation = m_worker;
        m_worker = 0;
    }
    if (!wait)
        return;
    COSPStatusIndicator message(kWaitCaption);
    message.SetCaptionFormat("%s: %s", kWaitCaption, kWaitText);
    WaitForWorkers(generation);
    JoinEnded();
}

// Waits for the worker of one generation, or for all of them when generation is 0.
void CBackgroundImageDownloader::WaitForWorkers(uint64_t generation)
{
    for (;;) {
        bool running = false;
        for (const auto& worker : m_workers)
            if ((generation == 0 || worker->generation == generation) && worker->running)
                running = true;
        if (!running)
            return;
        // Wait for the worker's end or a moment, then dispatch what queued
        // up, so that windows stay painted and the worker's progress shows.
        if (m_finished)
            WaitForSingleObject(m_finished, 20);
        OSPPumpMessages();
    }
}

// Neither this nor WaitForWorkers locks m_workers, so both belong on the thread that calls Start.
void CBackgroundImageDownloader::JoinEnded()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->running) {
            ++it;
            continue;
        }
        // Must come before the erase: destroying a std::thread that is still joinable terminates
        // the program.
        if ((*it)->thread.joinable())
            (*it)->thread.join();
        it = m_workers.erase(it);
    }
}

// Hands the image over: the entry leaves the list, so a second call with the same UID returns a
// null dataset. An image still waiting, or one whose fetch failed, gives null as well.
Ko::Dicom::Dataset CBackgroundImageDownloader::TakeDownloaded(const char* sopInstanceUid)
{
    Locked lock(*this);
    for (INT_PTR i = 0; i < m_downloaded.GetSize(); ++i) {
        if (SameUid(m_downloaded[i]->sopInstanceUid, sopInstanceUid)) {
            std::unique_ptr<CBackgroundImageDownloaderEntry> entry(m_downloaded[i]);
            m_downloaded.RemoveAt(i);
            return entry->dataset;
        }
    }
    return Ko::Dicom::Dataset(nullptr);
}

void CBackgroundImageDownloader::Forget(const char* sopInstanceUid)
{
    Locked lock(*this);
    // Runs backwards, so that removing an entry does not shift one that is still to be checked.
    for (INT_PTR i = m_queue.GetSize() - 1; i >= 0; --i) {
        if (SameUid(m_queue[i]->sopInstanceUid, sopInstanceUid)) {
            delete m_queue[i];
            m_queue.RemoveAt(i);
        }
    }
    for (INT_PTR i = m_downloaded.GetSize() - 1; i >= 0; --i) {
        if (SameUid(m_downloaded[i]->sopInstanceUid, sopInstanceUid)) {
            delete m_downloaded[i];
            m_downloaded.RemoveAt(i);
        }
    }
}

// Both lists own their entries through plain pointers, so these are deleted before the lists are
// emptied.
void CBackgroundImageDownloader::Clear()
{
    Locked lock(*this);
    for (INT_PTR i = 0; i < m_downloaded.GetSize(); ++i)
        delete m_downloaded[i];
    m_downloaded.RemoveAll();
    for (INT_PTR i = 0; i < m_queue.GetSize(); ++i)
        delete m_queue[i];
    m_queue.RemoveAll();
}

void CBackgroundImageDownloader::Reset()
{
    // The order matters: only when no worker is left can Clear be sure that no late image is added
    // after it.
    WaitForDownload(TRUE);
    // Workers stopped earlier without waiting may still fetch.
    WaitForWorkers(0);
    JoinEnded();
    Clear();
}

INT_PTR CBackgroundImageDownloader::GetQueueCount()
{
    Locked lock(*this);
    return m_queue.GetSize();
}

INT_PTR CBackgroundImageDownloader::GetDownloadedCount()
{
    Locked lock(*this);
    return m_downloaded.GetSize();
}

BOOL CBackgroundImageDownloader::HasWorker()
{
    Locked lock(*this);
    // Also TRUE for a worker that has finished, until WaitForDownload clears the record.
    return m_worker != 0;
}
