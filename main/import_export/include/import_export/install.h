// Start-up of the import and export library: the program's main calls this
// before the start-up sequence, so the shell's import and export services
// (CONVERT and the saving of new images) hold their real implementation by
// the time capture, the pages or the command line use them. The imports it
// installs (IMPORT, the start page's Import) store their images in the
// context handed here, which outlives them; a test that calls it without
// one hands the installed context (databases/image_store_context.h).
#pragma once

#include "databases/image_store_context.h"

namespace qm::import_export {

void InstallImportExport(const ImageStoreContext& store = InstalledImageStoreContext());

}  // namespace qm::import_export
