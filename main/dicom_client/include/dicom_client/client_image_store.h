// The store context the DICOM client's own stores use (the fall bin's
// recovery, a retrieved image kept in full, a failed forward resubmitted,
// the patient-information walk). The program's main hands its one context
// at start-up; before that the installed one (databases/image_store_context.h).
#pragma once

#include "databases/image_store_context.h"

inline ImageStoreContextHolder& DicomClientImageStoreHolder()
{
    static ImageStoreContextHolder holder;
    return holder;
}

inline const ImageStoreContext& DicomClientImageStore()
{
    return DicomClientImageStoreHolder().Held();
}

// Called once by the program's main before start-up.
inline void InstallDicomClientImageStore(const ImageStoreContext& store)
{
    DicomClientImageStoreHolder().Hold(store);
}
