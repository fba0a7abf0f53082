// The store context the pages' own stores use (a retrieved image kept, a
// changed image written back, a modified image saved), handed to InstallPages
// by the program's main.
#pragma once

#include "databases/image_store_context.h"

namespace qm::pages {

// The context handed at start-up; before that the installed one
// (databases/image_store_context.h).
inline ImageStoreContextHolder& PagesImageStoreHolder()
{
    static ImageStoreContextHolder holder;
    return holder;
}

inline const ImageStoreContext& PagesImageStore()
{
    return PagesImageStoreHolder().Held();
}

inline void HoldPagesImageStore(const ImageStoreContext& store)
{
    PagesImageStoreHolder().Hold(store);
}

}  // namespace qm::pages
