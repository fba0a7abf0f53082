/*
 * Builds the page's command tree from a context describing the page, and translates chosen command
 * ids back into a server or a view mode. Small builders each return one group or entry by value,
 * and BuildRetrievedImagesCommands puts them in order. No state is kept between calls, so the tree
 * reflects the context as it was when built. The forwarding entries and ForwardingServerOfCommand
 * must sort the servers alike, because the id carries nothing but a position in that order.
 */
#include "pages/retrieved_images_commands.h"

#include <algorithm>

#include "pages/retrieved_images_settings.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

// Caption and tooltip are translated here, so callers pass the untranslated texts. Text that must
// appear as it is has to be assigned afterwards, as the server entries do.
RetrievedImagesCommand Entry(UINT id, UINT bitmap, const char* caption, const char* toolTip)
{
    RetrievedImagesCommand command;
    command.id = id;
    command.bitmap = bitmap;
    command.caption = OSPTranslate(caption);
    command.toolTip = OSPTranslate(toolTip);
    return command;
}

// A separator is a command with every field left at its default.
RetrievedImagesCommand Separator() { return RetrievedImagesCommand{}; }

// Gives the entries below "View Images As ...". The result is never empty, because the progression
// window and thumbnail grid are offered even when the view itself may not be changed.
std::vector<RetrievedImagesCommand> ViewImagesAsList(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> list;
    if (context.allowViewChange) {
        list.push_back(Entry(kCommandViewCollection, 26004, "View Images As A Collection Of images",
                             "Organizes the display of the images into a collection of images displaying all of the "
                             "images at the same time."));
        list.push_back(Entry(kCommandViewThumbnails, 30006, "View Images As A List Of Thumbnails",
                             "Organizes the display of the images into a list of thumbnail images."));
        // The two grouped views need layouts. They are tested inside the view change block, so
        // available layouts alone do not bring them up.
        if (context.layoutsAvailable) {
            list.push_back(Entry(kCommandViewAnatomical, 30006, "View Images Grouped Anatomically",
                                 "Organizes the display of the images into one or more anatomically organized "
                                 "layouts that contain the various images."));
            list.push_back(Entry(kCommandViewMixedModality, 30006, "View Images Grouped As Mixed Modality Studies",
                                 "Organizes the display of the images into a defined layout for mixed modality "
                                 "studies."));
        }
        list.push_back(Separator());
    }
    list.push_back(Entry(kCommandProgressionWindow, 308, "Display/Hide Progression Floating View",
                         "Displays or hides the floating progression view dialog."));
    list.push_back(Separator());
    list.push_back(Entry(kCommandThumbnailGrid, 154, "Thumbnails",
                         "Sets the number of rows and columns of thumbnails that should be displayed "
                         "simultaneously."));
    return list;
}

// Collects printing, correction, export, view and forwarding entries for the "Image Operations"
// button. Their order here is the order in which they are listed.
std::vector<RetrievedImagesCommand> ImageOperationsList(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> list;
    // Setting 2 offers both kinds of printing in a group, 1 offers DICOM alone, and any other
    // value Windows alone. The group button shares its id with the Windows entry, so a handler
    // cannot tell the two apart by id.
    if (context.printSetting == 2) {
        RetrievedImagesCommand button =
            Entry(kCommandPrintImages, 165, "Print Images",
                  "Permits selection of printing to either a DICOM or Window's based printer.");
        button.subList.push_back(
            Entry(kCommandDicomPrintImages, 165, "DICOM Print Images", "Prints all of the listed images to a DICOM printer."));
        button.subList.push_back(Entry(kCommandPrintImages, 165, "Windows Print Images",
                                       "Prints all of the listed images to a Window's printer."));
        list.push_back(std::move(button));
    } else if (context.printSetting == 1) {
        list.push_back(
            Entry(kCommandDicomPrintImages, 165, "DICOM Print Images", "Prints all of the listed images to a DICOM printer."));
    } else {
        list.push_back(Entry(kCommandPrintImages, 165, "Print Images", "Prints all of the listed images to a Window's printer."));
    }
    list.push_back(Separator());
    // The closing separator is added inside the block, so leaving out the correction entries does
    // not leave a second separator behind.
    if (context.showDataCorrection) {
        list.push_back(Entry(kCommandEditImageInformation, 204, "Edit Image Information",
                             "Permits modification of the DICOM information associated with the image."));
        list.push_back(Entry(kCommandReorganizeImages, 13081, "Reorganize Images",
                             "Permits you to drag-and-drop images around in the layout and to easily modify the "
                             "tooth information associated with the images."));
        list.push_back(Separator());
    }
    {
        RetrievedImagesCommand button =
            Entry(kCommandSaveAndExport, 171, "Save and Export", "Save or export image options.");
        button.subList.push_back(Entry(kCommandExportImages, 171, "Save / Export Image", "Saves the selected images to a file."));
        button.subList.push_back(Entry(kCommandExportAsSingleImage, 171, "Save / Export All Images As A Single Image",
                                       "Merges all of the images into a single layout and then saves the single "
                                       "image to a file."));
        button.subList.push_back(Separator());
        button.subList.push_back(
            Entry(kCommandExportDicomDir, 171, "Export DICOMDIR", "Exports a DICOMDIR of the selected images."));
        if (!context.retrieved) {
            button.subList.push_back(Separator());
            // Created with empty texts because the context supplies the caption and tooltip; they
            // are assigned directly and do not pass through OSPTranslate here.
            RetrievedImagesCommand leave = Entry(kCommandLeave, 137, "", "");
            leave.caption = context.leaveCaption;
            leave.toolTip = context.leaveToolTip;
            button.subList.push_back(std::move(leave));
        }
        // Images being captured can be stored without leaving the page.
        if (!context.retrieved || context.captureAllowed) {
            button.subList.push_back(Separator());
            button.subList.push_back(Entry(kCommandSaveAndStay, 171, "Save & Stay",
                                           "Saves any new or modified images and stays on this screen (does not go "
                                           "back to the previous screen).  Note that this will change the current "
                                           "view into the 'View Images' view."));
        }
        list.push_back(std::move(button));
    }
    list.push_back(Separator());
    // The button carries the id of the collection view, the same as the first entry that
    // ViewImagesAsList adds when the view may be changed.
    RetrievedImagesCommand viewAs = Entry(kCommandViewCollection, 30006, "View Images As ...",
                                          "Allows you to change how the various images are displayed.");
    viewAs.subList = ViewImagesAsList(context);
    list.push_back(std::move(viewAs));
    list.push_back(Separator());
    list.push_back(Entry(kCommandViewDicomTags, 182, "View DICOM Tags", "Displays all of the DICOM information for the image."));
    list.push_back(Separator());
    list.push_back(Separator());
    // Controls the whole group including the server entries; "Forward Selected Images Now" further
    // down depends on settings of its own.
    if (context.forwardingMenu) {
        RetrievedImagesCommand button =
            Entry(kCommandAddToBeForwarded, 141, "Add To Be Forwarded",
                  "Adds the currently selected image(s) to the list of images that will be forwarded to the selected "
                  "Vaultrix.");
        button.subList.push_back(Entry(kCommandAddToBeForwarded, 141, "Add To Be Forwarded",
                                       "Adds the currently selected image(s) to the list of images that will be "
                                       "forwarded by the associated Vaultrix(s)."));
        // A copy is sorted because the context is const and its own order must stay as it is.
        std::vector<RetrievedImagesCommandContext::StorageServer> servers = context.storageServers;
        // Stable, so servers with equal names keep their order from the context.
        // ForwardingServerOfCommand repeats this comparison; changing one without the other would
        // send images to a different server than the one shown.
        std::stable_sort(servers.begin(), servers.end(),
                         [](const auto& a, const auto& b) { return a.name.Compare(b.name) < 0; });
        if (!servers.empty())
            button.subList.push_back(Separator());
        // Ids are given out in sorted order. Servers named C, A and B get first + 2, first and
        // first + 1.
        UINT id = kCommandForwardToServerFirst;
        for (const auto& server : servers) {
            // The id range is inclusive and limits the list: servers beyond it get no entry, which
            // keeps their ids from running into those of other commands.
            if (id > kCommandForwardToServerLast)
                break;
            RetrievedImagesCommand entry = Entry(id++, 141, server.name, "");
            // Replaces the translated caption with the plain server name, which must not change
            // with the language.
            entry.caption = server.name;
            // The cast makes the argument match %lu, whatever integer type the port has.
            entry.toolTip.Format("IP '%s'  port %lu", server.host.GetString(), static_cast<unsigned long>(server.port));
            button.subList.push_back(std::move(entry));
        }
        list.push_back(std::move(button));
    }
    // With continuous forwarding on, the manual command is left out.
    if (context.forwardingEnabled && !context.continuousForwarding)
        list.push_back(Entry(kCommandForwardNow, 13045, "Forward Selected Images Now",
                             "Forwards the selected image(s) to the target DICOM servers specified in the "
                             "perferences."));
    return list;
}

// Kept separate because the entry appears in one of two places: directly in the root, or at the
// end of the image desktop group.
RetrievedImagesCommand DisplayImageBarEntry()
{
    return Entry(kCommandDisplayImageBar, 651, "Display Image Bar",
                 "Displays a floating image bar with the current set of images.");
}

// The group does not depend on the context. The button has an id of its own, distinct from those
// of its four entries.
RetrievedImagesCommand CompareImagesGroup()
{
    RetrievedImagesCommand button =
        Entry(kCommandCompareImages, 219, "Compare Images", "Allows you to compare several images.");
    button.subList.push_back(Entry(kCommandCompareSelected, 219, "Compare Selected Images",
                                   "Enables the viewing of 2, 3 or 4 images at the same time."));
    button.subList.push_back(Separator());
    button.subList.push_back(Entry(kCommandCompareHistory, 219, "Compare History",
                                   "Enables comparing historical images associated with teeth."));
    button.subList.push_back(Separator());
    button.subList.push_back(Entry(kCommandCompareBitewingSeries, 219, "Compare Bitewing Series",
                                   "Enables comparing historical bitewing series.  If possible, BWS are extracted "
                                   "from all series that are currently viewed."));
    button.subList.push_back(Separator());
    button.subList.push_back(Entry(kCommandCompareBitewingSeriesAndPanorals, 219,
                                   "Compare Bitewing Series and Panorals",
                                   "Enables comparing historical bitewing series and panoral images.  If possible, "
                                   "BWS are extracted from all series that are currently viewed."));
    return button;
}

// The indent is applied to the three add entries alone, setting them off below the entry that
// opens the desktop window.
RetrievedImagesCommand ImageDesktopGroup(int indent)
{
    RetrievedImagesCommand button = Entry(kCommandImageDesktop, 24022, "Image Desktop and ImageBar",
                                          "Options related to the Image Desktop and the ImageBar.");
    button.subList.push_back(Entry(kCommandDisplayImageDesktop, 24022, "Display Image Desktop Window",
                                   "Enables you to display the secondary image desktop window that can be used to "
                                   "drag-and-drop images for display."));
    // The add entries differ in id and texts and share everything else, so another one needs just
    // a new row here.
    const struct {
        UINT id;
        const char* caption;
        const char* toolTip;
    } adds[] = {
        {kCommandAddSelectedToDesktop, "Add the currently selected images",
         "Adds the images that are selected on this screen to the image desktop."},
        {kCommandAddSeriesToDesktop, "Add all the images from the currently selected layout/series",
         "Adds every image of the selected layout or series to the image desktop."},
        {kCommandAddAllToDesktop, "Add all images", "Adds every image shown on this screen to the image desktop."},
    };
    for (const auto& add : adds) {
        RetrievedImagesCommand entry = Entry(add.id, 24019, add.caption, add.toolTip);
        entry.indent = indent;
        button.subList.push_back(std::move(entry));
    }
    button.subList.push_back(Separator());
    button.subList.push_back(DisplayImageBarEntry());
    return button;
}

// The group's texts and entries follow the rule for capturing into an existing series, the defined
// scripts and the number of open patients.
RetrievedImagesCommand CaptureGroup(const RetrievedImagesCommandContext& context)
{
    RetrievedImagesCommand button =
        Entry(kCommandCapture, 135, "Capture Additional Images", "Various options for acquiring additional images.");
    // States the same three conditions that CheckContinuousSeriesSource tests; a change to those
    // tests calls for a change here.
    const char* continuousTip = "Captures new continuous series of images based on the selected image.  The selected "
                                "image must be an IO image, have teeth associated with it, and be less than a year old.";
    // Rule 0 leaves out the entry for capturing into a series. The new capture keeps its id but is
    // then captioned "Capture Additional Images", as there is no second kind to tell it apart
    // from.
    if (context.intoSeriesRule != 0) {
        button.subList.push_back(
            Entry(kCommandCaptureNew, 135, "Capture New Study/Series", "Captures new studies or series of images."));
        button.subList.push_back(Separator());
        button.subList.push_back(
            Entry(kCommandCaptureContinuous, 135, "Capture New Continuous Series From Selected Image", continuousTip));
        button.subList.push_back(Separator());
        button.subList.push_back(Entry(kCommandCaptureIntoSeries, 135, "Capture Additional Images Into This Series",
                                       "Allows capture of additional images into the currently selected series of "
                                       "images."));
    } else {
        button.subList.push_back(Entry(kCommandCaptureNew, 135, "Capture Additional Images",
                                       "Permits additional image capture for this study."));
        button.subList.push_back(Separator());
        button.subList.push_back(
            Entry(kCommandCaptureContinuous, 135, "Capture New Continuous Series From Selected Image", continuousTip));
    }
    if (context.captureScriptsDefined) {
        button.subList.push_back(Separator());
        button.subList.push_back(Entry(kCommandCaptureScript, 666, "Capture New Study/Series Script",
                                       "Captures new studies or series of images based on a Capture Script.  Capture "
                                       "Scripts can be defined in the Preferences of this application."));
    }
    // The group stays visible but disabled, with the reason as its tooltip. The entries inside are
    // not disabled one by one. PrepareCaptureContext makes a similar check when a plain capture
    // starts on a page of retrieved images.
    if (context.severalPatients) {
        button.enabled = FALSE;
        button.toolTip = OSPTranslate("Additional images cannot be captured because more than one patient is currently "
                                      "opened");
    }
    return button;
}

}  // namespace

// Returns the root entries in display order. Whether a group appears is mostly decided here, while
// the group builders decide what is inside.
std::vector<RetrievedImagesCommand> BuildRetrievedImagesCommands(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> root;
    // The separator belongs to the capture group, so without capture the list starts straight at
    // the enhancements.
    if (!context.retrieved || context.captureAllowed) {
        root.push_back(CaptureGroup(context));
        root.push_back(Separator());
    }
    root.push_back(Entry(kCommandImageEnhancements, 176, "Image Enhancements",
                         "Accesses image enhancements such as brightness/contrast, noise reduction and "
                         "measurements."));
    root.push_back(CompareImagesGroup());
    // Comments can be edited from here on a capture page only, and only when editing notes is
    // enabled.
    if (!context.retrieved && context.imageNotesEditing)
        root.push_back(Entry(kCommandEditComments, 184, "Edit Comments",
                             "Allows you to modify the comments associated with this image."));
    // One of the two is always present: the full desktop group, which also contains the image bar
    // entry, or that entry alone. The context's quarterInch becomes the indent of the add entries.
    root.push_back(context.showImageDesktop ? ImageDesktopGroup(context.quarterInch) : DisplayImageBarEntry());
    std::vector<RetrievedImagesCommand> operations = ImageOperationsList(context);
    {
        root.push_back(Separator());
        RetrievedImagesCommand button = Entry(kCommandImageOperations, 156, "Image Operations",
                                              "Contains various viewing, saving, exporting and transfer options.");
        // Moved to avoid copying the nested lists; operations must not be read after this.
        button.subList = std::move(operations);
        root.push_back(std::move(button));
    }
    return root;
}

// Finds the server behind a forwarding entry by repeating the sort used to build the menu. The
// context must hold the same servers in the same order as then, or the position leads to another
// one. Returns null for ids outside the forwarding range.
const RetrievedImagesCommandContext::StorageServer* ForwardingServerOfCommand(
    const RetrievedImagesCommandContext& context, UINT id)
{
    if (id < kCommandForwardToServerFirst || id > kCommandForwardToServerLast)
        return nullptr;
    std::vector<const RetrievedImagesCommandContext::StorageServer*> sorted;
    // Pointers are sorted, not copies, so the result refers to the caller's own entry. It stays
    // valid as long as the context's server list exists and is not changed.
    for (const auto& server : context.storageServers)
        sorted.push_back(&server);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->name.Compare(b->name) < 0; });
    // Cannot wrap below zero, since smaller ids were turned away above.
    const size_t position = id - kCommandForwardToServerFirst;
    // The range may be larger than the number of servers. With three servers, first + 2 is the
    // last one found and first + 3 gives null.
    return position < sorted.size() ? sorted[position] : nullptr;
}

// Returns -1 for any command that does not switch the view, so a caller can use it to test an id
// as well as to convert it.
int ViewModeOfCommand(UINT id)
{
    switch (id) {
    case kCommandViewCollection: return ViewCollection;
    case kCommandViewThumbnails: return ViewThumbnails;
    case kCommandViewAnatomical: return ViewAnatomical;
    case kCommandViewMixedModality: return ViewMixedModality;
    default: return -1;
    }
}

}  // namespace qm::pages
