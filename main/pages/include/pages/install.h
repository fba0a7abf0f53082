// What the pages put into the layers below them at start-up: the program's
// mixed-modality map as the configuration store's block, the windows of the
// saving road of new images (image_saving_questions.h), and the
// retrieved-images page and the single-image page as the main dialog's pages
// 156 and 157. The program's main calls InstallPages before start-up.
#pragma once

#include "databases/image_store_context.h"

namespace qm::pages {

// The pages store their images in the context handed here, which outlives
// them; a test that calls it without one hands the installed context.
void InstallPages(const ImageStoreContext& store = InstalledImageStoreContext());
// Puts back what the layers below have without the pages.
void UninstallPages();

}  // namespace qm::pages
