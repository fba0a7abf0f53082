#include "pages/retrieved_images_commands.h"

#include "pages/retrieved_images_settings.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

RetrievedImagesCommand Entry(UINT id, UINT bitmap, const char* caption, const char* toolTip)
{
    RetrievedImagesCommand command;
    command.id = id;
    command.bitmap = bitmap;
    command.caption = OSPTranslate(caption);
    command.toolTip = OSPTranslate(toolTip);
    return command;
}

RetrievedImagesCommand Separator() { return RetrievedImagesCommand{}; }

std::vector<RetrievedImagesCommand> ViewImagesAsList(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> list;
    if (!context.allowViewChange)
        return list;
    list.push_back(Entry(kCommandViewCollection, 26004, "View Images As A Collection Of images",
                         "Organizes the display of the images into a collection of images displaying all of the "
                         "images at the same time."));
    list.push_back(Entry(kCommandViewThumbnails, 30006, "View Images As A List Of Thumbnails",
                         "Organizes the display of the images into a list of thumbnail images."));
    if (context.layoutsAvailable) {
        list.push_back(Entry(kCommandViewAnatomical, 30006, "View Images Grouped Anatomically",
                             "Organizes the display of the images into one or more anatomically organized layouts "
                             "that contain the various images."));
        list.push_back(Entry(kCommandViewMixedModality, 30006, "View Images Grouped As Mixed Modality Studies",
                             "Organizes the display of the images into a defined layout for mixed modality "
                             "studies."));
    }
    return list;
}

std::vector<RetrievedImagesCommand> ImageOperationsList(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> list;
    std::vector<RetrievedImagesCommand> viewAs = ViewImagesAsList(context);
    if (!viewAs.empty()) {
        RetrievedImagesCommand button = Entry(kCommandViewCollection, 30006, "View Images As ...",
                                              "Allows you to change how the various images are displayed.");
        button.subList = std::move(viewAs);
        list.push_back(std::move(button));
    }
    // Images being captured can be stored without leaving the page.
    if (!context.retrieved) {
        RetrievedImagesCommand button =
            Entry(kCommandSaveAndExport, 171, "Save and Export", "Save or export image options.");
        button.subList.push_back(Entry(kCommandSaveAndStay, 171, "Save & Stay",
                                       "Saves any new or modified images and stays on this screen (does not go back "
                                       "to the previous screen).  Note that this will change the current view into "
                                       "the 'View Images' view."));
        list.push_back(std::move(button));
    }
    return list;
}

}  // namespace

std::vector<RetrievedImagesCommand> BuildRetrievedImagesCommands(const RetrievedImagesCommandContext& context)
{
    std::vector<RetrievedImagesCommand> root;
    std::vector<RetrievedImagesCommand> operations = ImageOperationsList(context);
    if (!operations.empty()) {
        root.push_back(Separator());
        RetrievedImagesCommand button = Entry(kCommandImageOperations, 156, "Image Operations",
                                              "Contains various viewing, saving, exporting and transfer options.");
        button.subList = std::move(operations);
        root.push_back(std::move(button));
    }
    return root;
}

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
