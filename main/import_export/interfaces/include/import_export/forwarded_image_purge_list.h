// Purging the images that have been forwarded: the forwarding run calls it
// after a run when automatic purging is on. The import and export library
// fills it and installs it at start-up; until then nothing is purged and
// the call answers FALSE with kNoPurgeListInstalled as the last error.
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
