// The store context the import and export library's stores use (IMPORT, the
// merging of corrected images), handed to InstallImportExport by the
// program's main.
#pragma once

#include "databases/image_store_context.h"

namespace qm::import_export {

// The context handed at start-up; before that the installed one
// (databases/image_store_context.h).
inline ImageStoreContextHolder& ImportExportImageStoreHolder()
{
    static ImageStoreContextHolder holder;
    return holder;
}

inline const ImageStoreContext& ImportExportImageStore()
{
    return ImportExportImageStoreHolder().Held();
}

inline void HoldImportExportImageStore(const ImageStoreContext& store)
{
    ImportExportImageStoreHolder().Hold(store);
}

}  // namespace qm::import_export
