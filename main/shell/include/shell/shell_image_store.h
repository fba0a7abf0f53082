// The store context the shell's commands store in (a command-line query's
// retrieved images, PROCESSCT's results), handed to InstallShellImageStore by
// the program's main.
#pragma once

#include "databases/image_store_context.h"

namespace qm::shell {

// The context handed at start-up; before that the installed one
// (databases/image_store_context.h).
inline ImageStoreContextHolder& ShellImageStoreHolder()
{
    static ImageStoreContextHolder holder;
    return holder;
}

inline const ImageStoreContext& ShellImageStore()
{
    return ShellImageStoreHolder().Held();
}

// Called once by the program's main before start-up.
inline void InstallShellImageStore(const ImageStoreContext& store)
{
    ShellImageStoreHolder().Hold(store);
}

}  // namespace qm::shell
