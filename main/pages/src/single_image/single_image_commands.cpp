/*
 * Builds the single-image page's commands as plain data: a tree of PageCommand values with ids,
 * translated texts, bitmaps and sub-lists. BuildSingleImageCommands joins the results of the
 * private builders, and the context passed in decides which optional entries appear. The page
 * hands the tree to FillCommandList together with its button list control. The undo and filter
 * groups have public builders of their own, since the page adds the first separately in toolbar
 * style and fills the second later. Nothing is kept between calls, so a changed setting shows only
 * after a rebuild.
 */
#include "pages/single_image_commands.h"

#include "utility/translator.h"

namespace qm::pages {

namespace {

// The other helpers build on this one. Caption and tool tip are translated here, so callers must
// pass the untranslated English text. Fields not set here keep the defaults of PageCommand until a
// helper overrides them.
PageCommand SingleImageEntry(UINT id, UINT bitmap, const char* caption, const char* toolTip)
{
    PageCommand command;
    command.id = id;
    command.bitmap = bitmap;
    command.caption = OSPTranslate(caption);
    command.toolTip = OSPTranslate(toolTip);
    return command;
}

PageCommand Named(UINT id, const char* bitmapName, const char* caption, const char* toolTip)
{
    // The bitmap number is 0 because these entries identify their picture by the resource name set
    // next.
    PageCommand command = SingleImageEntry(id, 0, caption, toolTip);
    command.bitmapName = bitmapName;
    return command;
}

// Takes the entries by value, so a caller can move a finished list in, and the sub-list then takes
// it over without another copy.
PageCommand Group(UINT id, UINT bitmap, const char* caption, const char* toolTip, std::vector<PageCommand> entries)
{
    PageCommand command = SingleImageEntry(id, bitmap, caption, toolTip);
    command.subList = std::move(entries);
    // Marks a group even when its sub-list is empty, as with the image filters, whose entries are
    // added later. Without the flag, the data of an empty group would look like that of a simple
    // command.
    command.group = TRUE;
    return command;
}

// Like Magenta below, this takes a copy, changes one field and returns it, so it can wrap a single
// entry or a whole group. On a group only the group's own colour changes; the entries inside need
// a wrapper each, as the label removal commands show.
PageCommand White(PageCommand command)
{
    // White has the same value in red-green-blue and blue-green-red order, so the literal needs no
    // RGB macro. The same holds for magenta.
    command.transparent = 0xFFFFFF;
    return command;
}

// A separator is simply a PageCommand with nothing set. A real entry differs from it because
// SingleImageEntry fills in the id and the texts.
PageCommand SingleImageSeparator() { return PageCommand{}; }

PageCommand Magenta(PageCommand command)
{
    command.transparent = 0xFF00FF;
    return command;
}

std::vector<PageCommand> PrintEntries(const SingleImageCommandContext& context)
{
    std::vector<PageCommand> list;
    // The setting comes from MakeCommandContext: 0 gives Windows entries only, 1 gives DICOM only
    // and 2 gives both. Any other value, such as 5, makes dicom false and windows true, so the
    // list is never empty.
    const BOOL dicom = context.printSetting == 1 || context.printSetting == 2;
    const BOOL windows = context.printSetting != 1;
    if (dicom) {
        list.push_back(SingleImageEntry(kSingleDicomPrint, 165, "DICOM Print Image",
                                        "Prints the image to a DICOM printer."));
        list.push_back(SingleImageEntry(kSingleDicomPrintWithLabels, 165, "DICOM Print Image With Labels",
                                        "Prints the image and labels to a DICOM printer."));
    }
    // A separator is wanted only between two blocks. Setting 2 yields five items, two DICOM
    // entries, the separator and two Windows entries, while 0 and 1 yield two.
    if (dicom && windows)
        list.push_back(SingleImageSeparator());
    if (windows) {
        list.push_back(SingleImageEntry(kSingleWindowsPrint, 165, "Windows Print Image",
                                        "Prints the image to a Window's printer."));
        list.push_back(SingleImageEntry(kSingleWindowsPrintWithLabels, 165, "Windows Print Image With Labels",
                                        "Prints the image and labels to a Window's printer."));
    }
    return list;
}

// The order of the calls is the order in the list. With manual saving and data correction both on
// there are twelve items, counting separators; with both off there are ten. The page afterwards
// adds the hand-over and template groups to this sub-list, which it finds by
// kSingleImageOperations, so that id must stay on the group.
std::vector<PageCommand> ImageOperations(const SingleImageCommandContext& context)
{
    std::vector<PageCommand> list;
    // The print group is present for every setting; only its contents depend on the printer kinds.
    list.push_back(Group(kSinglePrint, 165, "Print Image",
                         "Permits selection of printing to either a DICOM or Window's based printer.",
                         PrintEntries(context)));
    list.push_back(SingleImageSeparator());
    list.push_back(SingleImageEntry(kSingleCopy, 170, "Copy To Clipboard", "Copies the image to the clipboard."));
    list.push_back(
        SingleImageEntry(kSingleCopyWithLabels, 170, "Copy To Clipboard With Labels",
                         "Copies the image and labels to the clipboard."));
    list.push_back(SingleImageSeparator());
    // Both flags are needed. The page sets savingAvailable to TRUE, so there the manual-save
    // setting decides. The export entries below do not depend on either flag.
    if (context.savingAvailable && context.manualSave)
        list.push_back(SingleImageEntry(kSingleSaveImage, 171, "Save Image", "Saves the image back to the database."));
    list.push_back(SingleImageEntry(kSingleExport, 171, "Save As / Export Image", "Saves the image to a file."));
    list.push_back(SingleImageEntry(kSingleExportWithLabels, 171, "Save As / Export Image With Labels",
                                    "Saves the image and labels to a file."));
    list.push_back(Magenta(SingleImageEntry(kSingleNewImageFromSelection, 305, "Create New Image From Selection",
                                            "Creates a new image based on the selected section of the image.")));
    list.push_back(SingleImageSeparator());
    list.push_back(
        SingleImageEntry(kSingleViewDicomTags, 182, "View DICOM Tags",
                         "Displays all of the DICOM information for the image."));
    // This entry comes last and directly follows the tag viewer, so leaving it out leaves no stray
    // separator behind.
    if (context.showDataCorrection)
        list.push_back(SingleImageEntry(kSingleEditImageInformation, 204, "Edit Image Information",
                                        "Permits modification of the DICOM information associated with the image."));
    return list;
}

// The three fixed angles are always offered, and only the custom rotation depends on the context,
// which reports whether its dialog is installed.
std::vector<PageCommand> Rotations(const SingleImageCommandContext& context)
{
    std::vector<PageCommand> list{
        SingleImageEntry(kSingleRotate90, 175, "90° Clockwise", "Rotates the image clockwise by 90°."),
        SingleImageEntry(kSingleRotate180, 175, "180° Clockwise", "Rotates the image by 180°."),
        SingleImageEntry(kSingleRotate90CounterClockwise, 175, "90° Counter-clockwise",
                         "Rotates the image counter-clockwise by 90°."),
    };
    if (context.customRotateAvailable) {
        // Added together with the entry it sets apart, so the list does not end in a separator
        // when the dialog is not installed.
        list.push_back(SingleImageSeparator());
        list.push_back(
            SingleImageEntry(kSingleCustomRotate, 175, "Custom Rotate",
                             "Allows manual adjustment of the image rotation."));
    }
    return list;
}

// These are the dialog counterparts of the direct commands in Enhancements. Some captions occur in
// both lists, such as Smooth and Sharpen, so the ids alone tell them apart: kSingleSmoothDialog
// here, kSingleSmooth there. A handler must not go by the caption, which is also translated.
std::vector<PageCommand> AdvancedEnhancements()
{
    return {
        SingleImageEntry(kSingleBrightnessContrastDialog, 177, "Brightness/Contrast",
                         "Permits you to adjust the brightness and/or contrast for the image."),
        SingleImageEntry(kSingleGammaDialog, 177, "Gamma Correction", "Permits you to adjust the gamma for the image."),
        SingleImageEntry(kSingleLevelsDialog, 177, "Adjust Levels", "Permits you to adjust the levels for the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleGaussianBlurDialog, 178, "Gaussian Blur",
                         "Permits you to adjust the smoothness of the image."),
        SingleImageEntry(kSingleSmoothDialog, 178, "Smooth", "Permits you to adjust the smoothness of the image."),
        SingleImageEntry(kSingleSharpenDialog, 179, "Sharpen", "Permits you to adjust the sharpness of the image."),
        SingleImageEntry(kSingleLaplaceDialog, 179, "Laplace Edge Enhancement",
                         "Permits you to adjust the sharpness of the edges in the image."),
        SingleImageEntry(kSingleUnsharpMaskDialog, 179, "Gaussian Edge Enhancement",
                         "Permits you to adjust the sharpness of the edges in the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleMedianDialog, 178, "Noise Removel",
                         "Permits you to reduce the amount of noise in the image."),
        SingleImageEntry(kSingleDespeckleDialog, 178, "Despeckle",
                         "Permits you to reduce the amount of speckle noise in the image."),
    };
}

// Holds the commands that act at once, then the histogram, then the group of dialog versions, and
// last the parts that depend on the context. Bitmaps are shared by kind of effect: 177 for tone
// and histogram, 178 for smoothing and noise, 179 for sharpening and edges.
std::vector<PageCommand> Enhancements(const SingleImageCommandContext& context)
{
    // The elements of a braced list are constant, so the vector copies them, including the nested
    // sub-list. That is acceptable for a list this small that is built only when the commands are.
    std::vector<PageCommand> list{
        SingleImageEntry(kSingleInvert, 176, "Invert", "Inverts the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleAutoBrightnessContrast, 177, "Automatic Brightness/Contrast",
                         "Automatically adjusts the brightness/contrast of the image."),
        SingleImageEntry(kSingleEqualize, 177, "Equalize", "Equalizes the brightness/contrast of the image."),
        SingleImageEntry(kSingleNormalize, 177, "Normalize", "Normalizes the brightness/contrast of the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleSmooth, 178, "Smooth", "Smooths the image."),
        SingleImageEntry(kSingleSharpen, 179, "Sharpen", "Sharpens the image."),
        SingleImageEntry(kSingleEdgeEnhance, 179, "Edge Enhance", "Enhances the edges in the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleFastNoiseReduction, 178, "Fast Noise Reduction",
                         "Quickly removes noise from the image.  This version is not as comprehensive as the "
                         "standard noise removal."),
        SingleImageEntry(kSingleNoiseReduction, 178, "Noise Reduction", "Removes noise from the image."),
        SingleImageEntry(kSingleDespeckle, 178, "Despeckle Noise Reduction", "Removes speckle noise from the image."),
        SingleImageSeparator(),
        SingleImageEntry(kSingleHistogram, 177, "Display Histogram", "Displays the histogram of the image."),
        SingleImageSeparator(),
        Group(kSingleAdvancedEnhancements, 176, "Advanced Enhancements",
              "Various image enhancement functions that permit you to change the way the enhancement is applied to "
              "the image.",
              AdvancedEnhancements()),
    };
    // The separator belongs to the optional entry and is added only with it. The same pattern
    // follows for the filters, so any combination of the two flags gives single separators and
    // none at the end.
    if (context.autoEnhancementAvailable) {
        list.push_back(SingleImageSeparator());
        list.push_back(SingleImageEntry(kSingleAutomaticEnhancements, 13088, "Automatic Enhancements",
                                        "Allows you to select the best looking image from a set of automatic and "
                                        "custom image filters applied to the image.  Additionally, these filters "
                                        "appear as auto-filters than can be enabled when viewing images."));
    }
    if (context.imageFiltersAvailable) {
        list.push_back(SingleImageSeparator());
        // Adds the group without entries. BuildCommandList looks up its sub-list once the buttons
        // exist and has FillImageFiltersList fill it.
        list.push_back(BuildImageFiltersGroup());
    }
    return list;
}

// The ids of the drawing tools here are the ones FindLabelToolCommand looks up in its own table,
// so a new tool needs an entry in both places. The management commands 32812, 32991, 32806, 32807
// and 32838 are not in that table, and a lookup for them returns null.
std::vector<PageCommand> Labels(const SingleImageCommandContext& context)
{
    // Built ahead of the list because its enabled flag has to be changed. The list below takes a
    // copy, so the flag must be set before the return statement.
    PageCommand implants = SingleImageEntry(32846, 24029, "Implants",
                                            "Enables the placement of an implant label on the image.");
    // Unlike the other optional commands, this one stays in the list when it is not available and
    // only has its enabled flag cleared. The page sets the context value from whether the implant
    // count is above 0.
    implants.enabled = context.implantsAvailable;
    // Three groups share an id with their own first entry: 32840 for the advanced labels and
    // Angle, 32804 for the calibration options and Calibrate Image, and 32807 for the removal
    // group and Remove Selected Label. Ids are therefore not unique in this tree. A search for a
    // sub-list by one of them finds the group, and a command with that id is the first entry's
    // command. Changing one id of a pair means changing the other as well.
    return {
        Named(32836, "IDB_OIPIMAGEVIEWERCTRL_POINTER", "Interact With Labels",
              "Enables the interaction with labels using the mouse."),
        SingleImageSeparator(),
        Named(32837, "IDB_OIPIMAGEVIEWERCTRL_PEN", "Pen", "Enables the placement of a pen labels on the image."),
        SingleImageEntry(32805, 208, "Measure", "Enables the placement of a measurement label on the image."),
        SingleImageEntry(32839, 24023, "Arrow", "Enables the placement of an arrow label on the image."),
        SingleImageEntry(32841, 24025, "Ellipse", "Enables the placement of an ellipse label on the image."),
        SingleImageEntry(32842, 24026, "Rectangle", "Enables the placement of a rectangle label on the image."),
        SingleImageEntry(32843, 24027, "Text", "Enables the placement of a text label on the image."),
        SingleImageEntry(32845, 24028, "Time And Date", "Enables the placement of a time-and-date label on the image."),
        Group(32840, 24029, "Advanced Labels", "Additional labels, markers and annotations.",
              {
                  SingleImageEntry(32840, 24024, "Angle", "Enables the placement of an angle label on the image."),
                  SingleImageEntry(32848, 24041, "Bisecting Line",
                                   "Enables the placement of a bisecting line label on the image."),
                  SingleImageEntry(32849, 24042, "Four Point Bisection",
                                   "Enables the placement of a four-point bisection label on the image."),
                  SingleImageEntry(32850, 24043, "Relative Angles",
                                   "Enables the placement of a relative angle label on the image."),
                  SingleImageEntry(32847, 24040, "Straight line",
                                   "Enables the placement of a straight line label on the image."),
                  SingleImageSeparator(),
                  implants,
              }),
        SingleImageSeparator(),
        Group(32804, 209, "Calibration Options", "Allows access to various calibration functions.",
              {
                  SingleImageEntry(32804, 209, "Calibrate Image",
                                   "Provides for measurement calibrations in the image."),
                  SingleImageSeparator(),
                  SingleImageEntry(32812, 209, "Calibration Factor Management",
                                   "Accesses the features for managing the various calibration factors associated "
                                   "with images."),
                  SingleImageSeparator(),
                  SingleImageEntry(32991, 13015, "Remove Current Calibration Factor",
                                   "If a current calibration factor exists for this image, it will be removed and "
                                   "replaced with any existing calibration factor definition."),
              }),
        SingleImageSeparator(),
        White(Group(32807, 210, "Remove Labels", "Allows the removal of one or more labels from the image.",
                    {
                        White(SingleImageEntry(32807, 210, "Remove Selected Label",
                                               "Erases the currently selected label.")),
                        SingleImageSeparator(),
                        White(SingleImageEntry(32806, 210, "Remove All Label",
                                               "Erases all of the labels in the image.")),
                    })),
        SingleImageSeparator(),
        White(SingleImageEntry(32838, 278, "Hide Labels", "Prevents the labels from being displayed.")),
    };
}

}  // namespace

// Used in two ways: the page adds the whole group in toolbar style, and BuildSingleImageCommands
// takes only the entries out of it. An entry added here therefore shows up in both places.
PageCommand BuildUndoRedoGroup()
{
    return Group(kSingleUndoRedo, 176, "Undo / Redo", "Undo, redo and revert to original operations.",
                 {
                     SingleImageEntry(kSingleUndo, 168, "Undo", "Undoes the previous operation"),
                     SingleImageEntry(kSingleRedo, 167, "Redo", "Redoes the previously undone operation"),
                     SingleImageEntry(kSingleOriginal, 169, "Original", "Reverts back to the original image."),
                 });
}

PageCommand BuildImageFiltersGroup()
{
    // The empty list is intended: the filter buttons are not known here and are added to the
    // finished sub-list by FillImageFiltersList, which finds its place through
    // kSingleImageFilters.
    return Group(kSingleImageFilters, 240, "Image Filters",
                 "The algorithms listed in this list will continually be applied to images once they are activated "
                 "until you disabled them.",
                 {});
}

// Returns the top level in display order: image operations, flip, rotate, enhancements, labels if
// the page has them, and then undo, redo and original as single entries.
std::vector<PageCommand> BuildSingleImageCommands(const SingleImageCommandContext& context)
{
    std::vector<PageCommand> root;
    // The emptiness test comes before the move, which would leave the vector in an unspecified
    // state. The separator is added inside the block so that it cannot open the list alone.
    if (std::vector<PageCommand> operations = ImageOperations(context); !operations.empty()) {
        root.push_back(Group(kSingleImageOperations, 156, "Image Operations",
                             "Contains various viewing, saving, exporting and transfer options.",
                             std::move(operations)));
        root.push_back(SingleImageSeparator());
    }
    root.push_back(Group(kSingleFlip, 172, "Flip", "Flip the image.",
                         {
                             SingleImageEntry(kSingleFlipVertical, 174, "Flip Vertically",
                                              "Flips the image vertically."),
                             SingleImageEntry(kSingleFlipHorizontal, 173, "Flip Horizontally",
                                              "Flips the image horizontally"),
                         }));
    root.push_back(Group(kSingleRotate, 175, "Rotate", "Rotate the image.", Rotations(context)));
    root.push_back(Group(kSingleEnhancements, 176, "Enhancements", "Various image enhancement functions.",
                         Enhancements(context)));
    // Without a label manager on the page the whole group is left out, and the separator that
    // follows stays correct either way.
    if (context.labelsAvailable)
        root.push_back(
            Group(kSingleLabels, 208, "Labels", "Various image measurement and label functions.", Labels(context)));
    root.push_back(SingleImageSeparator());
    // The group is a temporary, but the range binds to its member and so keeps the whole object
    // alive until the loop ends, which makes moving the entries out valid. Only the entries reach
    // the root, not the group with its id kSingleUndoRedo; that absence is what BuildUndoRedoList
    // tests for.
    for (PageCommand& entry : BuildUndoRedoGroup().subList)
        root.push_back(std::move(entry));
    return root;
}

}  // namespace qm::pages
