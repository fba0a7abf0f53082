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
    // The leave button's current caption and tool-tip, repeated in "Save and Export".
    CString leaveCaption;
    CString leaveToolTip;
    BOOL allowViewChange = TRUE;
    // An organizer and a layout view can be made: the two layout view modes exist.
    BOOL layoutsAvailable = FALSE;
    // "Display "Image Desktop" option": the desktop's group, which then
    // holds the image bar's entry too.
    BOOL showImageDesktop = TRUE;
    // A quarter inch in the page's vertical pixels per inch: the indent of
    // the desktop's add entries.
    int quarterInch = 24;
    // "Add Image Forwarding options to the 'Image Operations' menu ...".
    BOOL forwardingMenu = FALSE;
    // "Enable imaging forwarding on this computer." and "Continuously forward images as soon as possible".
    BOOL forwardingEnabled = FALSE;
    BOOL continuousForwarding = FALSE;
    // The storage servers for the per-server entries: name, host, port and
    // the position in the server definition list.
    struct StorageServer {
        CString name;
        CString host;
        uint32_t port = 0;
        int index = 0;
    };
    std::vector<StorageServer> storageServers;
    // The capture group: shown for a capture, or when the workstation
    // captures at all; its entries follow the into-series rule (0 "Do not
    // allow" ... 3), the script entry needs a defined script, and the group
    // is disabled while the open images hold more than one patient.
    BOOL captureAllowed = FALSE;
    int32_t intoSeriesRule = 1;
    BOOL captureScriptsDefined = FALSE;
    BOOL severalPatients = FALSE;
    // 0 Windows printers only, 1 DICOM printers only, 2 both.
    int32_t printSetting = 0;
    // Display "Data Correction" option.
    BOOL showDataCorrection = FALSE;
    // The image notes dialog is in the program: a capture offers "Edit Comments".
    BOOL imageNotesEditing = FALSE;
};

enum RetrievedImagesCommandId : UINT {
    kCommandCapture = 32798,
    kCommandCaptureNew = 32798,
    kCommandCaptureIntoSeries = 32981,
    kCommandCaptureContinuous = 32986,
    kCommandCaptureScript = 32993,
    kCommandImageOperations = 32776,
    kCommandSaveAndExport = 32776,
    kCommandSaveAndStay = 32987,
    kCommandLeave = 1027,
    kCommandViewCollection = 32963,
    kCommandViewThumbnails = 32964,
    kCommandViewAnatomical = 32965,
    kCommandViewMixedModality = 32992,
    kCommandProgressionWindow = 32966,
    kCommandThumbnailGrid = 32797,
    kCommandCompareImages = 32814,
    kCommandCompareSelected = 32814,
    kCommandCompareHistory = 32982,
    kCommandCompareBitewingSeries = 32983,
    kCommandCompareBitewingSeriesAndPanorals = 32985,
    kCommandImageDesktop = 1127,
    kCommandDisplayImageDesktop = 1127,
    kCommandAddSelectedToDesktop = 338,
    kCommandAddSeriesToDesktop = 337,
    kCommandAddAllToDesktop = 336,
    kCommandDisplayImageBar = 334,
    kCommandPrintImages = 32796,
    kCommandDicomPrintImages = 32815,
    kCommandEditImageInformation = 32823,
    kCommandReorganizeImages = 32990,
    kCommandExportImages = 32776,
    kCommandExportAsSingleImage = 32851,
    kCommandExportDicomDir = 32817,
    kCommandViewDicomTags = 32795,
    kCommandImageEnhancements = 32802,
    kCommandEditComments = 32800,
    kCommandAddToBeForwarded = 32834,
    kCommandForwardNow = 32833,
    // One per storage server, sorted by name: 275 up to 298.
    kCommandForwardToServerFirst = 275,
    kCommandForwardToServerLast = 298,
};

// The root list; an entry whose sub-list would be empty is left out.
std::vector<RetrievedImagesCommand> BuildRetrievedImagesCommands(const RetrievedImagesCommandContext& context);
// The storage server a per-server forwarding command stands for (the
// servers sorted by name, as the list shows them); null for other ids.
const RetrievedImagesCommandContext::StorageServer* ForwardingServerOfCommand(
    const RetrievedImagesCommandContext& context, UINT id);
// The view mode a view-mode command chooses, -1 for other ids.
int ViewModeOfCommand(UINT id);

}  // namespace qm::pages
