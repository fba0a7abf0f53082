// The command lists of the retrieved-images page as data: which entries
// exist under the page's source and settings, in their order, with their
// sub-lists. The page turns the tree into its graphic button list. Entries
// come with the operations that run them; the operations of later parts of
// the page add their entries at their places.
#pragma once

#include <cstdint>
#include <vector>

#include "pages/command_tree.h"
#include "platform/afx.h"

namespace qm::pages {

using RetrievedImagesCommand = PageCommand;

struct RetrievedImagesCommandContext {
    BOOL retrieved = TRUE;
    BOOL allowViewChange = TRUE;
    // An organizer and a layout view can be made: the two layout view modes exist.
    BOOL layoutsAvailable = FALSE;
};

enum RetrievedImagesCommandId : UINT {
    kCommandImageOperations = 32776,
    kCommandSaveAndExport = 32776,
    kCommandSaveAndStay = 32987,
    kCommandViewCollection = 32963,
    kCommandViewThumbnails = 32964,
    kCommandViewAnatomical = 32965,
    kCommandViewMixedModality = 32992,
};

// The root list; an entry whose sub-list would be empty is left out.
std::vector<RetrievedImagesCommand> BuildRetrievedImagesCommands(const RetrievedImagesCommandContext& context);
// The view mode a view-mode command chooses, -1 for other ids.
int ViewModeOfCommand(UINT id);

}  // namespace qm::pages
