// The store context the capture road saves its new images in, handed to
// InstallCapture by the program's main.
#pragma once

#include "databases/image_store_context.h"

namespace qm::capture {

// The context handed at start-up; before that the installed one
// (databases/image_store_context.h).
inline ImageStoreContextHolder& CaptureImageStoreHolder()
{
    static ImageStoreContextHolder holder;
    return holder;
}

inline const ImageStoreContext& CaptureImageStore()
{
    return CaptureImageStoreHolder().Held();
}

inline void HoldCaptureImageStore(const ImageStoreContext& store)
{
    CaptureImageStoreHolder().Hold(store);
}

}  // namespace qm::capture
