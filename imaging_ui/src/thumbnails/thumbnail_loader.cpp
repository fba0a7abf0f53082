// The loader of thumbnail entries: turns a request into a reduced 24-bit
// copy. On a worker it writes only into its job and posts the completion to
// the strip; the strip's UI thread hands the result to the entry.
#include <atomic>
#include <cstring>

#include "imaging/dib_conversions.h"
#include "imaging/image_files.h"
#include "imaging/reduced_copy.h"
#include "platform/ui/posted_messages.h"
#include "thumbnail_job.h"

namespace {

std::atomic<int> g_runningLoaders{0};
std::atomic<OIPThumbnailLoadWatcher> g_loadWatcher{nullptr};

std::unique_ptr<COIPImage> ReducedCopy(const COIPImage* image, int32_t size)
{
    return std::unique_ptr<COIPImage>(
        OIPCreateReducedCopy(image, size > 0 ? static_cast<uint32_t>(size) : 0u));
}

}  // namespace

void OIPSetThumbnailLoadWatcher(OIPThumbnailLoadWatcher watcher)
{
    g_loadWatcher.store(watcher);
}

int OIPRunningThumbnailLoaders()
{
    return g_runningLoaders.load();
}

UINT OIPLoadThumbnail(OIPThumbnailJob& job)
{
    const tagOIPThumbnailRequest& request = job.request;
    if (!request.packedDIB && !request.image && request.path[0] == '\0' && !job.textOnly) {
        job.outcome = 0;
        return 0;
    }
    if (const OIPThumbnailLoadWatcher watcher = g_loadWatcher.load())
        watcher(request);
    if (request.packedDIB) {
        // The full picture is only a step: entries keep reduced copies.
        std::unique_ptr<COIPImage> full(OIPImageFromGlobalDIB(request.packedDIB));
        if (full)
            job.ownedResult = ReducedCopy(full.get(), request.size);
    } else if (request.image) {
        if (request.borrow)
            job.borrowedResult = request.image;
        else
            job.ownedResult = ReducedCopy(request.image, request.size);
    } else if (request.path[0] != '\0') {
        // The file decodes no larger than the reduction needs.
        COIPImage decoded;
        SIZE fileSize{};
        const uint32_t side = request.size > 0 ? static_cast<uint32_t>(request.size) : 0u;
        if (OIPOpenImageFileToReduce(&decoded, request.path, side, &fileSize))
            job.ownedResult.reset(OIPCreateReducedCopyOfFile(&decoded, DWORD(fileSize.cx), DWORD(fileSize.cy), side));
    }
    job.outcome = 1;
    return 1;
}

// The body of a worker thread (the entry recorded the job before the thread
// started). The completion carries its own reference to the job, so a
// cancelled or never-delivered completion frees the result with the job.
void OIPRunThumbnailWorker(std::shared_ptr<OIPThumbnailJob> job)
{
    if (!job->cancelled.load())
        OIPLoadThumbnail(*job);
    job->MarkDone();
    if (!job->cancelled.load()) {
        auto* carried = new std::shared_ptr<OIPThumbnailJob>(job);
        if (!qm::platform::ui::PostMessageOwned(job->strip, kOIPThumbnailLoadedMessage, 0,
                                                reinterpret_cast<LPARAM>(carried), [carried] { delete carried; }))
            delete carried;
    }
    job.reset();
    g_runningLoaders.fetch_sub(1);
}

void OIPCountThumbnailWorkers(int change)
{
    g_runningLoaders.fetch_add(change);
}
