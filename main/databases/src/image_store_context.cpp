/*
 * Hands out the installed context or, until one is installed, a default built from the program's
 * own databases and configuration on first use.
 */
#include "databases/image_store_context.h"

#include <atomic>

#include "configuration/program_configuration.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"

namespace {

std::atomic<const ImageStoreContext*> g_installed{nullptr};

const ImageStoreContext& ProgramDatabasesContext()
{
    static const ImageStoreContext context{thePatientsDatabase, theToStoreDatabase, theConfiguration};
    return context;
}

}  // namespace

const ImageStoreContext& InstalledImageStoreContext()
{
    const ImageStoreContext* installed = g_installed.load();
    return installed != nullptr ? *installed : ProgramDatabasesContext();
}

void InstallImageStoreContext(const ImageStoreContext& context)
{
    // Only the address is kept, so the context must outlive its use.
    g_installed.store(&context);
}
