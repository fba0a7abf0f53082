// One item of the thumbnail strip: a reduced image, an animated sequence of
// them, or a text alone, with a caption, a free text, two keys chosen by the
// strip's owner, colours and a selected state. Reduced images come from the
// loader, OIPLoadThumbnail, inline or on a worker thread of their own.
//
// Everything here runs on the user-interface thread except the loader's
// work. A worker never touches the entry: it fills a job that the entry and
// the worker share and posts its completion to the strip, which installs the
// result on the user-interface thread if the entry still waits for that job.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/global_memory.h"

class COIPImage;
class COIPThumbnailCtrl;
class COSPImageList;
struct OIPThumbnailJob;

// What a load is asked to do.
struct tagOIPThumbnailRequest {
    COIPThumbnailCtrl* owner;
    class COIPThumbnailCtrlEntry* entry;
    COIPImage* sharedImage;  // carried, not read by the loader
    HGLOBAL packedDIB;       // a packed DIB to reduce, or null
    COIPImage* image;        // an image to reduce or (borrow) to take, or null
    char path[1025];         // an image file, NUL-terminated, at most 1024 characters
    int32_t size;            // side of the square the reduced copy fits
    int32_t extra;           // carried, not read by the loader
    BOOL inlineLoad;         // on the caller's thread, without completion message
    BOOL borrow;             // take the image itself rather than a reduced copy
};

// The loader: fills the job's result from its request (a packed DIB, an
// image, or a file opened by content and reduced); returns 0 when there was
// nothing to load. A worker's job then posts its completion to the strip
// unless the job was cancelled meanwhile.
UINT OIPLoadThumbnail(OIPThumbnailJob& job);

// Told on the loading thread as each load starts, before any work (a
// request with nothing to load is not told): lets a caller see where and in
// what order loads run, and hold one there. None, the default, watches
// nothing. The watcher runs on workers, so it must not touch the strip or
// its entries.
using OIPThumbnailLoadWatcher = void (*)(const tagOIPThumbnailRequest& request);
void OIPSetThumbnailLoadWatcher(OIPThumbnailLoadWatcher watcher);

// Loader threads still running, cancelled ones included (a program may wait
// for them to end before it unloads what they use).
int OIPRunningThumbnailLoaders();

class COIPThumbnailCtrlEntry {
public:
    explicit COIPThumbnailCtrlEntry(COIPThumbnailCtrl* owner);
    // Waits for a running loader with the owner's wait limit; a loader still
    // running then is cancelled and never writes anywhere.
    virtual ~COIPThumbnailCtrlEntry();
    COIPThumbnailCtrlEntry(const COIPThumbnailCtrlEntry&) = delete;
    COIPThumbnailCtrlEntry& operator=(const COIPThumbnailCtrlEntry&) = delete;

    // Keeps the path for a later Load, or (load now, or no loader threads)
    // loads it at once.
    virtual void SetFile(const char* path, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                         int32_t extra);
    virtual void SetText(const char* caption, int32_t key1, int32_t key2);
    // Reduced copies of the images (or, borrowing, the images themselves,
    // which stay the caller's). The unused flag is kept for callers.
    virtual void SetImages(const std::vector<COIPImage*>* images, const char* caption, int32_t key1, int32_t key2,
                           BOOL unused, BOOL borrow);
    // Without load now the image must stay alive and unchanged until the
    // entry is loaded. With borrow the entry shows the image and never frees it.
    virtual void SetImage(COIPImage* image, const char* caption, int32_t key1, int32_t key2, BOOL loadNow,
                          BOOL borrow);
    // Shows the owner's lent image for the entry's keys (LentImage), asked
    // at each use; nothing is copied or kept.
    virtual void SetLentImage(const char* caption, int32_t key1, int32_t key2);
    // The block stays the caller's; without load now it must stay alive
    // until the entry is loaded.
    virtual void SetPackedDIB(HGLOBAL block, const char* caption, int32_t key1, int32_t key2, BOOL loadNow);
    virtual void CopyFrom(const COIPThumbnailCtrlEntry* other);
    virtual void Load(int32_t extra);
    // A loader is recorded (its result not yet installed).
    virtual BOOL IsLoading() const;
    virtual BOOL IsLoadPending() const { return m_loadPending; }
    // Waits in steps of 500 ms while a loader runs; -1 without limit, and a
    // limit of 0 still waits once. A finished loader's result is installed.
    virtual void WaitForLoader(int limit);
    // A list holding one 128-pixel picture of the entry (the caller owns it)
    // and its centre as hot spot; null without an image.
    virtual COSPImageList* CreateDragImage(POINT* hotSpot);
    // The image to draw now; for a sequence each call advances the animation.
    // Stays the entry's.
    virtual COIPImage* GetDisplayImage(int interval, int cycle);
    virtual BOOL IsSequence() const { return !m_sequence.empty(); }

    // Called by the strip on the user-interface thread for a posted
    // completion: installs the job's result when it is this entry's job.
    BOOL CompleteLoad(const std::shared_ptr<OIPThumbnailJob>& job);
    // Frees the owned images, never the strip's shared image.
    void ReleaseImages();

    int32_t key1 = 0;
    int32_t key2 = 0;
    CString caption;
    CString text;
    BOOL textOnly = FALSE;
    CString path;
    BOOL loaded = FALSE;
    COLORREF backgroundColor;
    COLORREF captionColor;
    COLORREF selectedCaptionColor;
    BOOL selected = FALSE;
    BOOL ownsImages = TRUE;
    BOOL lent = FALSE;

    // A lent entry's image is the owner's lent one of the moment.
    COIPImage* GetImage() const;
    const std::vector<COIPImage*>& GetSequence() const { return m_sequence; }
    double GetSequencePosition() const { return m_sequencePosition; }
    COIPThumbnailCtrl* GetOwner() const { return m_owner; }
    // A kept path that Load would turn into an image.
    BOOL HasPendingLoad() const { return !loaded && !IsLoading() && !path.IsEmpty(); }

private:
    std::shared_ptr<OIPThumbnailJob> NewJob();
    // Runs the job on a thread of its own (recorded first); FALSE when no
    // thread could be started.
    BOOL StartWorker(const std::shared_ptr<OIPThumbnailJob>& job);
    void RunInline(const std::shared_ptr<OIPThumbnailJob>& job);
    void Install(OIPThumbnailJob& job);
    void StoreCaptionAndKeys(const char* caption, int32_t key1, int32_t key2);

    COIPImage* m_image = nullptr;
    std::vector<COIPImage*> m_sequence;
    double m_sequencePosition = 0.0;
    COIPThumbnailCtrl* m_owner;
    std::shared_ptr<OIPThumbnailJob> m_job;  // the running worker's job
    BOOL m_loadPending = FALSE;
};
