// Thumbnail entries: their content, their loads and their animation.
#include "imaging_ui/thumbnail_entry.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <thread>

#include "imaging/image.h"
#include "imaging/reduced_copy.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "thumbnail_job.h"
#include "utility_ui/image_list.h"

COIPThumbnailCtrlEntry::COIPThumbnailCtrlEntry(COIPThumbnailCtrl* owner)
    : backgroundColor(COIPThumbnailCtrl::defaultEntryBackgroundColor),
      captionColor(COIPThumbnailCtrl::defaultCaptionColor),
      selectedCaptionColor(COIPThumbnailCtrl::defaultSelectedCaptionColor),
      m_owner(owner)
{
}

COIPThumbnailCtrlEntry::~COIPThumbnailCtrlEntry()
{
    // Gives a running load its chance to finish first. Only when the limit runs out is the job
    // cancelled and left to its thread, which holds its own reference.
    if (m_owner)
        WaitForLoader(m_owner->GetWaitLimit());
    if (m_job) {
        // Still running: it must never reach this entry; what it makes goes
        // with the job.
        m_job->cancelled.store(true);
        m_job.reset();
    }
    ReleaseImages();
}

// Drops whatever the entry shows, freeing only what it owns. It leaves the caption, keys, path and
// `loaded` alone and does not stop a running job, so the callers set those states afterwards.
void COIPThumbnailCtrlEntry::ReleaseImages()
{
    const COIPImage* shared = m_owner ? m_owner->GetSharedImage() : nullptr;
    // The strip's shared image may sit in many entries and belongs to the strip, so it is never
    // deleted here even when ownsImages is set.
    if (ownsImages && m_image != shared)
        delete m_image;
    if (ownsImages)
        for (COIPImage* image : m_sequence)
            if (image != shared)
                delete image;
    m_sequence.clear();
    m_image = nullptr;
    lent = FALSE;
    m_sequencePosition = 0.0;
}

COIPImage* COIPThumbnailCtrlEntry::GetImage() const
{
    // A lent image is asked for by keys at each call and never stored in the entry, so the keys
    // have to be in place before anything is drawn.
    if (lent)
        return m_owner ? m_owner->LentImage(key1, key2) : nullptr;
    return m_image;
}

void COIPThumbnailCtrlEntry::StoreCaptionAndKeys(const char* newCaption, int32_t newKey1, int32_t newKey2)
{
    caption = newCaption ? newCaption : "";
    key1 = newKey1;
    key2 = newKey2;
}

// Copies the size, the shared image, the window and the text flag out of the strip and the entry
// up front, so a worker need not read either while the UI thread changes them.
std::shared_ptr<OIPThumbnailJob> COIPThumbnailCtrlEntry::NewJob()
{
    auto job = std::make_shared<OIPThumbnailJob>();
    job->request.owner = m_owner;
    job->request.entry = this;
    job->request.sharedImage = m_owner ? m_owner->GetSharedImage() : nullptr;
    job->request.size = m_owner ? m_owner->GetThumbnailSize() : 0;
    job->strip = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    job->textOnly = textOnly != FALSE;
    return job;
}

BOOL COIPThumbnailCtrlEntry::StartWorker(const std::shared_ptr<OIPThumbnailJob>& job)
{
    // Recorded before the thread exists, so however fast it finishes, its
    // completion finds the entry waiting for it.
    m_job = job;
    try {
        // Counted before the thread exists because the worker subtracts itself at its end;
        // counting afterwards could let a fast worker take the total below zero. The catch undoes
        // it when no thread was started.
        OIPCountThumbnailWorkers(+1);
        // The detached thread gets its own shared_ptr, so the job outlives an entry that is
        // destroyed in the meantime.
        std::thread(OIPRunThumbnailWorker, job).detach();
        return TRUE;
    } catch (const std::system_error&) {
        OIPCountThumbnailWorkers(-1);
        m_job.reset();
        // The job is still unused at this point, so callers run the same one inline.
        return FALSE;
    }
}

void COIPThumbnailCtrlEntry::RunInline(const std::shared_ptr<OIPThumbnailJob>& job)
{
    job->request.inlineLoad = TRUE;
    if (OIPLoadThumbnail(*job))
        Install(*job);
}

// Having something to load does not promise an image: a file or block that cannot be decoded still
// gives outcome 1 with an empty ownedResult. m_image is then null, yet `loaded` becomes TRUE,
// which stops Load from trying the same path again at each scan.
void COIPThumbnailCtrlEntry::Install(OIPThumbnailJob& job)
{
    ReleaseImages();
    if (job.borrowedResult) {
        m_image = job.borrowedResult;
        ownsImages = FALSE;
    } else {
        m_image = job.ownedResult.release();
        ownsImages = TRUE;
    }
    loaded = TRUE;
    m_loadPending = FALSE;
}

BOOL COIPThumbnailCtrlEntry::CompleteLoad(const std::shared_ptr<OIPThumbnailJob>& job)
{
    // Only the job recorded last may deliver. A completion for a replaced job, or one already
    // taken by WaitForLoader, is refused here and its result is freed with the job.
    if (!job || job != m_job)
        return FALSE;
    m_job.reset();
    if (job->outcome)
        Install(*job);
    // A load that found nothing leaves the entry as it was, but not loading.
    return TRUE;
}

BOOL COIPThumbnailCtrlEntry::IsLoading() const
{
    return m_job != nullptr;
}

// Blocks the calling thread in steps of 500 ms; a limit of -1 waits until the load is done. The
// worker marks the job done before it posts its message, so the wait does not depend on messages
// being handled.
void COIPThumbnailCtrlEntry::WaitForLoader(int limit)
{
    int waited = 0;
    while (m_job) {
        // Tested before each step, so the wait can overrun the limit. With a limit of 1000 it
        // waits at 0, 500 and 1000 and gives up after 1500 ms; a limit of 0 still waits one step.
        if (limit != -1 && waited > limit)
            return;
        if (m_job->WaitDone(std::chrono::milliseconds(500))) {
            // CompleteLoad takes its argument by reference and resets m_job. Passing m_job itself
            // would leave it reading an empty pointer, so a copy goes in.
            CompleteLoad(std::shared_ptr<OIPThumbnailJob>(m_job));
            return;
        }
        waited += 500;
    }
}

void COIPThumbnailCtrlEntry::SetText(const char* newCaption, int32_t newKey1, int32_t newKey2)
{
    ReleaseImages();
    if (!m_owner)
        return;
    textOnly = TRUE;
    loaded = TRUE;
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::SetImages(const std::vector<COIPImage*>* images, const char* newCaption,
                                       int32_t newKey1, int32_t newKey2, BOOL, BOOL borrow)
{
    ReleaseImages();
    if (!m_owner || !images)
        return;
    for (COIPImage* image : *images) {
        // Borrowed images are kept as the caller's own pointers and must outlive their use here;
        // otherwise each gets a reduced copy. The clamp keeps a negative size from turning into a
        // huge unsigned one.
        COIPImage* kept = borrow ? image
                                 : OIPCreateReducedCopy(image, static_cast<uint32_t>(std::max(0, m_owner->GetThumbnailSize())));
        // Images that could not be copied are left out, so the sequence may be shorter than the
        // list passed in.
        if (kept)
            m_sequence.push_back(kept);
    }
    m_loadPending = FALSE;
    loaded = TRUE;
    ownsImages = !borrow;
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::SetImage(COIPImage* image, const char* newCaption, int32_t newKey1, int32_t newKey2,
                                      BOOL loadNow, BOOL borrow)
{
    ReleaseImages();
    if (!m_owner)
        return;
    auto job = NewJob();
    job->request.image = image;
    job->request.borrow = borrow;
    // A worker is tried only when allowed, and a thread that cannot start falls back to the inline
    // load. On a worker the image is read after this returns, so the caller must keep it alive
    // until the load completes.
    if (loadNow || !m_owner->UsesLoaderThreads() || !StartWorker(job))
        RunInline(job);
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::SetLentImage(const char* newCaption, int32_t newKey1, int32_t newKey2)
{
    ReleaseImages();
    if (!m_owner)
        return;
    // Has to follow ReleaseImages, which clears this flag.
    lent = TRUE;
    ownsImages = FALSE;
    loaded = TRUE;
    m_loadPending = FALSE;
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::SetPackedDIB(HGLOBAL block, const char* newCaption, int32_t newKey1, int32_t newKey2,
                                          BOOL loadNow)
{
    ReleaseImages();
    if (!m_owner)
        return;
    auto job = NewJob();
    // The block is only referenced, and a worker may read it after this call has returned, so it
    // must stay valid until then.
    job->request.packedDIB = block;
    if (loadNow || !m_owner->UsesLoaderThreads() || !StartWorker(job))
        RunInline(job);
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::SetFile(const char* newPath, const char* newCaption, int32_t newKey1, int32_t newKey2,
                                     BOOL loadNow, int32_t extra)
{
    ReleaseImages();
    if (!m_owner)
        return;
    path = newPath ? newPath : "";
    // With loader threads in use, only the path is kept here and the strip's later call to Load
    // starts the work.
    if (loadNow || !m_owner->UsesLoaderThreads()) {
        auto job = NewJob();
        std::strncpy(job->request.path, path.GetString(), 1024);
        job->request.extra = extra;
        RunInline(job);
    }
    StoreCaptionAndKeys(newCaption, newKey1, newKey2);
}

void COIPThumbnailCtrlEntry::CopyFrom(const COIPThumbnailCtrlEntry* other)
{
    ReleaseImages();
    if (!m_owner || !other)
        return;
    const COIPImage* image = other->GetImage();
    // Takes a full clone of the image the other entry shows now, so a lent or borrowed one becomes
    // owned here. An image sequence is not carried over.
    m_image = image ? image->Clone(TRUE) : nullptr;
    ownsImages = TRUE;
    loaded = TRUE;
    StoreCaptionAndKeys(other->caption.GetString(), other->key1, other->key2);
}

void COIPThumbnailCtrlEntry::Load(int32_t extra)
{
    // Makes repeated calls harmless: an entry that is loading or already loaded is left alone.
    // While loading is suspended, `loaded` stays FALSE and a later call tries again.
    if (!m_owner || m_owner->IsStopping() || m_job || loaded)
        return;
    // Only a kept path can be loaded later; an entry without one would
    // otherwise be handed to a loader again at every scan, finding nothing.
    if (path.IsEmpty())
        return;
    m_loadPending = TRUE;
    ReleaseImages();
    if (!m_owner->IsStopping() && !m_owner->IsLoadingSuspended()) {
        auto job = NewJob();
        std::strncpy(job->request.path, path.GetString(), 1024);
        if (m_owner->UsesLoaderThreads() && StartWorker(job)) {
            // From here m_job marks the load as running, so the pending flag is no longer needed.
            m_loadPending = FALSE;
            return;
        }
        job->request.extra = extra;
        RunInline(job);
    }
    m_loadPending = FALSE;
}

COIPImage* COIPThumbnailCtrlEntry::GetDisplayImage(int interval, int cycle)
{
    if (COIPImage* image = GetImage())
        return image;
    if (m_sequence.empty())
        return nullptr;
    const double count = static_cast<double>(m_sequence.size());
    const size_t index = std::min(static_cast<size_t>(m_sequencePosition + 0.5), m_sequence.size() - 1);
    // Each call moves the animation on, so call it once per frame. Ten images with interval 100
    // and cycle 2000 advance by 0.5 a call and take 20 calls to come round. At position 9.5
    // rounding gives 10, which the min above holds at 9.
    m_sequencePosition += cycle == 0 ? 1.0 : count * interval / cycle;
    if (m_sequencePosition >= count)
        m_sequencePosition = 0.0;
    return m_sequence[index];
}

COSPImageList* COIPThumbnailCtrlEntry::CreateDragImage(POINT* hotSpot)
{
    const COIPImage* image = GetImage();
    const COIPImage* source = image ? image : (m_sequence.empty() ? nullptr : m_sequence.front());
    if (!source)
        return nullptr;
    // The unique_ptrs free the copy and the list on every early return; only a finished list is
    // released to the caller, who then owns it. The hot spot is the centre of the copy and may
    // already be written when a later step fails.
    std::unique_ptr<COIPImage> copy(OIPCreateReducedCopy(source, 128));
    if (!copy)
        return nullptr;
    const int width = static_cast<int>(copy->GetWidth());
    const int height = static_cast<int>(copy->GetHeight());
    if (hotSpot)
        *hotSpot = POINT{width / 2, height / 2};
    auto list = std::make_unique<COSPImageList>();
    if (!list->Create(width, height, copy->GetBitsPerPixel() == 24 ? OSP_ILC_COLOR24 : OSP_ILC_COLOR8, 1, 1))
        return nullptr;
    CBitmap* bitmap = CBitmap::FromHandle(copy->GetBitmapHandle());
    if (!bitmap || list->Add(bitmap, CLR_NONE) < 0)
        return nullptr;
    return list.release();
}
