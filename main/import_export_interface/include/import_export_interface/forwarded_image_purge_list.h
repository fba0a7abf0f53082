// Purging the images that have been forwarded: the forwarding run calls it
// after a run when automatic purging is on, and notes each image a server
// took; the thumbnail page defers purges while a patient is open and flushes
// them when it closes. The import and export library fills it and installs
// it at start-up; until then nothing is purged or noted, nothing is pending,
// and the purges answer FALSE with kNoPurgeListInstalled as the last error.
#pragma once

#include "platform/afx.h"
#include "utility/last_error.h"

inline constexpr const char* kNoPurgeListInstalled = "No forwarded image purge is installed in this program.";

class CForwardedImagePurgeList {
public:
    virtual ~CForwardedImagePurgeList() = default;
    // Deletes the forwarded images; silent (automatic) purges ask nothing,
    // others after two confirmations. TRUE when the purge ran.
    virtual BOOL PurgeForwardedImages(BOOL silent) = 0;
    // While deferred a purge only collects the images it would delete.
    virtual void SetDeferred(BOOL deferred) = 0;
    virtual BOOL HasPending() = 0;
    // Deletes the collected images, then sets the deferral to the flag.
    virtual BOOL FlushPending(BOOL deferred) = 0;
    // A storage server took the image: only such images are ever purged.
    // Safe from any thread.
    virtual void NoteForwarded(const char* sopInstanceUid) = 0;
};

namespace forwarded_image_purge_detail {

inline CForwardedImagePurgeList*& InstalledSlot() {
    static CForwardedImagePurgeList* installed = nullptr;
    return installed;
}

}  // namespace forwarded_image_purge_detail

// Null puts the default back. The list must outlive its installation.
inline void InstallForwardedImagePurgeList(CForwardedImagePurgeList* list) {
    forwarded_image_purge_detail::InstalledSlot() = list;
}
inline BOOL IsForwardedImagePurgeListInstalled() { return forwarded_image_purge_detail::InstalledSlot() != nullptr; }

inline BOOL PurgeForwardedImages(BOOL silent) {
    CForwardedImagePurgeList* installed = forwarded_image_purge_detail::InstalledSlot();
    if (!installed) {
        OSPLastError = kNoPurgeListInstalled;
        return FALSE;
    }
    return installed->PurgeForwardedImages(silent);
}

inline void SetForwardedImagePurgeDeferred(BOOL deferred) {
    if (CForwardedImagePurgeList* installed = forwarded_image_purge_detail::InstalledSlot())
        installed->SetDeferred(deferred);
}
inline BOOL HasPendingForwardedImagePurge() {
    CForwardedImagePurgeList* installed = forwarded_image_purge_detail::InstalledSlot();
    return installed ? installed->HasPending() : FALSE;
}
inline BOOL FlushPendingForwardedImagePurge(BOOL deferred) {
    CForwardedImagePurgeList* installed = forwarded_image_purge_detail::InstalledSlot();
    if (!installed) {
        OSPLastError = kNoPurgeListInstalled;
        return FALSE;
    }
    return installed->FlushPending(deferred);
}
inline void NoteForwardedImage(const char* sopInstanceUid) {
    if (CForwardedImagePurgeList* installed = forwarded_image_purge_detail::InstalledSlot())
        installed->NoteForwarded(sopInstanceUid);
}
