/*
 * Runs a modal dialog in which one DICOM image is viewed, edited, measured, copied and exported.
 * Editing works on a clone of frame 0: an operation builds a new working image from the current
 * one, the old one goes to the undo history, and the display image is rebuilt from the result with
 * the real-time filters applied. The viewer shows the display image through a raw pointer, so it
 * is cleared before that image is deleted. Commands from the list, the toolbar menus and the
 * plug-in entries are sorted out in OnCommand. One calibration factor is kept in step across the
 * viewer, the labels and the indicator.
 */
#include "capture_dialogs/advanced_image_display_dlg.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "capture/auto_enhancement_dlg.h"
#include "capture/custom_rotate_dlg.h"
#include "capture/istdll_manager.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "databases/audit_trail_interface.h"
#include "databases/calibrations_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/dib_conversions.h"
#include "imaging/crop.h"
#include "imaging/flips.h"
#include "imaging/histogram_tone.h"
#include "imaging/image_caption.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/preset_filters.h"
#include "imaging/rotate_custom.h"
#include "import_export_interface/export_images.h"
#include "annotations/labelled_copy.h"
#include "pages/command_tree.h"
#include "pages/image_clipboard_copy.h"
#include "pages/dicom_information_dlg.h"
#include "pages/single_image_filter.h"
#include "pages/viewer_group.h"
#include "printing_interface/print_images_dlg.h"
#include "utility_ui/clipboard.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"
#include "platform/ui/cursor.h"

namespace {

using Dlg = CAdvancedImageDisplayDlg;
using qm::pages::PageCommand;
using Operation = std::function<COIPImage*(const COIPImage*, OSPPositionCallback)>;

constexpr DWORD kAuditGeneralMessage = 0;
// Audit code for Export; handing the image to a plug-in is recorded with the general code above.
constexpr DWORD kAuditExportImage = 5;
constexpr int kMargin = 5;
constexpr int kListWidth = 200;
// What the viewer sends: it copied its image, or asks whether it may.
constexpr WPARAM kViewerCopied = 9;
constexpr WPARAM kViewerMayCopy = 10;

// Ties a toolbar button to the command group it opens. The buttons run nothing themselves:
// OnCommand looks up `group` by `id` and opens that sub list under the button.
struct ToolbarButton {
    UINT id;
    const char* caption;
    UINT bitmap;
    UINT group;
};
// The position in this table is also the index into m_toolbar: CreateControls, OnInitDialog and
// GetToolbarButton rely on it. The loops and the layout use a literal 6, so a new row also needs
// those counts and the member array extended.
constexpr ToolbarButton kToolbarButtons[6] = {
    {Dlg::IDC_OPTIONS, "Options", 13055, Dlg::kImageOperations},
    {Dlg::IDC_FLIP, "Flip", 13056, Dlg::kFlipGroup},
    {Dlg::IDC_ROTATE, "Rotate", 13054, Dlg::kRotateGroup},
    {Dlg::IDC_ENHANCE, "Enhance", 13057, Dlg::kEnhancementsGroup},
    {Dlg::IDC_UNDO_REDO, "Undo/Redo", 13058, Dlg::kUndoRedoGroup},
    {Dlg::IDC_MEASURE, "Measure", 13066, Dlg::kLabelsGroup},
};
// With kMargin the buttons repeat every 117 pixels, so six of them end where the title starts, at
// 5 + 6 * 117 = 707.
constexpr int kToolbarWidth = 112;
constexpr int kToolbarHeight = 28;

// One edit that needs no input from the user. `statusCaption` is shown while it runs and
// `undoText` becomes the description of the undo entry; both are translated at the time of use.
// `run` must leave its input alone and return a new heap image, or null if there is no result,
// because the caller keeps the input for undo and later deletes the result.
struct ImageOperation {
    UINT id;
    const char* statusCaption;
    const char* undoText;
    Operation run;
};

// An operation listed here works through RunOperation without a case in OnCommand; it still needs
// an entry in CommandTable to appear in the list.
const std::vector<ImageOperation>& Operations()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const std::vector<ImageOperation> operations = {
        {Dlg::kAutoBrightnessContrast, "Auto B/C", "Automatic Brightness/Contrast", OIPAutoBrightnessContrast},
        {Dlg::kEdgeEnhance, "Edge Enhancement", "Edge Enhancement",
         OIPPresetEdgeEnhance},
        {Dlg::kEqualize, "Equalize", "Equalize",
         [](const COIPImage* image, OSPPositionCallback progress) { return OIPEqualize(image, nullptr, progress); }},
        {Dlg::kFastNoiseReduction, "Fast NR", "Fast Noise Reduction", OIPFastNoiseRemoval},
        {Dlg::kNoiseReduction, "Noise Reduction", "Noise Reduction",
         OIPPresetNoiseReduction},
        {Dlg::kDespeckle, "Despeckle", "Despeckle Noise Reduction",
         OIPPresetDespeckle},
        {Dlg::kNormalize, "Normalize", "Normalize",
         [](const COIPImage* image, OSPPositionCallback progress) { return OIPNormalize(image, nullptr, progress); }},
        {Dlg::kSharpen, "Sharpen", "Sharpen",
         OIPPresetSharpen},
        {Dlg::kSmooth, "Smooth", "Smooth",
         OIPPresetSmooth},
        {Dlg::kFlipHorizontal, "Flip Horz", "Flip Horizontally", OIPFlipHorizontal},
        {Dlg::kFlipVertical, "Flip Vert", "Flip Vertically", OIPFlipVertical},
        {Dlg::kRotate180, "Rotate 180", "Rotate 180", OIPRotate180},
        {Dlg::kRotate90, "Rotate 90", "Rotate 90", OIPRotate90},
        {Dlg::kRotate90CounterClockwise, "Rotate 90 cc", "Rotate 90 Counter-Clockwise", OIPRotate90CounterClockwise},
        {Dlg::kInvert, "Invert", "Invert", OIPInvert},
    };
    return operations;
}

// Translates the caption and the tip when the entry is built, so a table made by CommandTable
// carries text in the language current at that moment. An empty `sub` means a plain command,
// otherwise the entry opens a sub list.
PageCommand Entry(UINT id, UINT bitmap, const char* caption, const char* tip, std::vector<PageCommand> sub = {})
{
    PageCommand command;
    command.id = id;
    command.bitmap = bitmap;
    command.caption = OSPTranslate(caption);
    command.toolTip = OSPTranslate(tip);
    command.subList = std::move(sub);
    return command;
}

// A command with default values, placed between real entries to divide them.
PageCommand Separator() { return PageCommand{}; }

// Describes the whole command tree as data; BuildCommandList turns it into buttons. The ids matter
// more than the order: other methods find groups and entries by id, for example kImageFilters
// inside kEnhancementsGroup, so moving an entry to another group means changing those lookups too.
// The calibration entry is only a starting state, since UpdateCalibrationIndicator sets its text,
// colours and bitmap.
std::vector<PageCommand> CommandTable()
{
    PageCommand filters = Entry(Dlg::kImageFilters, 240, "Image Filters",
                                "The algorithms listed in this list will continually be applied to images once they "
                                "are activated until you disabled them.");
    // Set by hand because Entry has no parameter for it. The filter entries themselves are added
    // later by FillImageFiltersList.
    filters.group = TRUE;
    PageCommand removal = Entry(
        Dlg::kRemoveGroup, 210, "Remove Measurments", "Allows the removal of one or more measurements from the image.",
        {Entry(Dlg::kRemoveSelected, 210, "Remove Selected Measurement", "Erases the currently selected measurement."),
         Separator(), Entry(Dlg::kRemoveAll, 210, "Remove All Measurements", "Erases all of the measurements in the image.")});
    return {
        Entry(Dlg::kImageOperations, 156, "Image Operations",
              "Contains various viewing, saving, exporting and transfer options.",
              {Entry(Dlg::kCopy, 170, "Copy To Clipboard", "Copies the image to the clipboard."),
               Entry(Dlg::kCopyWithLabels, 170, "Copy To Clipboard With Labels",
                     "Copies the image and labels to the clipboard."),
               Entry(Dlg::kExport, 171, "Save / Export Image", "Saves the image to a file."),
               Entry(Dlg::kExportWithLabels, 171, "Save / Export Image With Labels",
                     "Saves the image and labels to a file."),
               Entry(Dlg::kViewDicomTags, 182, "View DICOM Tags",
                     "Displays all of the DICOM information for the image.")}),
        Separator(),
        Entry(Dlg::kFlipGroup, 172, "Flip", "Flip the image.",
              {Entry(Dlg::kFlipVertical, 174, "Flip Vertically", "Flips the image vertically."),
               Entry(Dlg::kFlipHorizontal, 173, "Flip Horizontally", "Flips the image horizontally")}),
        Entry(Dlg::kRotateGroup, 175, "Rotate", "Rotate the image.",
              {Entry(Dlg::kRotate90, 175, "90\xC2\xB0 Clockwise", "Rotates the image clockwise by 90\xC2\xB0."),
               Entry(Dlg::kRotate180, 175, "180\xC2\xB0 Clockwise", "Rotates the image by 180\xC2\xB0."),
               Entry(Dlg::kRotate90CounterClockwise, 175, "90\xC2\xB0 Counter-clockwise",
                     "Rotates the image counter-clockwise by 90\xC2\xB0."),
               Separator(),
               Entry(Dlg::kCustomRotate, 175, "Custom Rotate", "Allows manual adjustment of the image rotation.")}),
        Entry(Dlg::kEnhancementsGroup, 176, "Enhancements", "Various image enhancement functions.",
              {Entry(Dlg::kInvert, 176, "Invert", "Inverts the image."), Separator(),
               Entry(Dlg::kAutoBrightnessContrast, 177, "Automatic Brightness/Contrast",
                     "Automatically adjusts the brightness/contrast of the image."),
               Entry(Dlg::kEqualize, 177, "Equalize", "Equalizes the brightness/contrast of the image."),
               Entry(Dlg::kNormalize, 177, "Normalize", "Normalizes the brightness/contrast of the image."),
               Separator(), Entry(Dlg::kSmooth, 178, "Smooth", "Smooths the image."),
               Entry(Dlg::kSharpen, 179, "Sharpen", "Sharpens the image."),
               Entry(Dlg::kEdgeEnhance, 179, "Edge Enhance", "Enhances the edges in the image."), Separator(),
               Entry(Dlg::kFastNoiseReduction, 178, "Fast Noise Reduction",
                     "Quickly removes noise from the image.  This version is not as comprehensive as the standard "
                     "noise removal."),
               Entry(Dlg::kNoiseReduction, 178, "Noise Reduction", "Removes noise from the image."),
               Entry(Dlg::kDespeckle, 178, "Despeckle Noise Reduction", "Removes speckle noise from the image."),
               Separator(),
               Entry(Dlg::kAutomaticEnhancements, 13088, "Automatic Enhancements",
                     "Allows you to select the best looking image from a set of automatic and custom image filters "
                     "applied to the image.  Additionally, these filters appear as auto-filters than can be enabled "
                     "when viewing images."),
               Separator(), filters}),
        Entry(Dlg::kLabelsGroup, 208, "Labels", "Various image measurement and label functions.",
              {Entry(Dlg::kMeasure, 208, "Measure", "Enables the placement of a measurement label on the image."),
               Separator(),
               Entry(Dlg::kSaveLabelProperties, 131, "Save Label Properties",
                     "Sets the current label properties as the default."),
               Entry(Dlg::kCalibrationGroup, 209, "Calibration Options", "Allows access to various calibration functions.",
                     {Entry(Dlg::kCalibrate, 209, "Calibrate Image", "Provides for measurement calibrations in the image."),
                      Separator(),
                      Entry(Dlg::kCalibrationManagement, 209, "Calibration Factor Management",
                            "Accesses the features for managing the various calibration factors associated with "
                            "images.")}),
               Separator(), removal, Separator(),
               Entry(Dlg::kCalibrationIndicator, 223, "MEASUREMENT NOT CALIBRATED!", "")}),
        Separator(),
        Entry(Dlg::kUndo, 168, "Undo", "Undoes the previous operation"),
        Entry(Dlg::kRedo, 167, "Redo", "Redoes the previously undone operation"),
        Entry(Dlg::kOriginal, 169, "Original", "Reverts back to the original image."),
    };
}

// Repeats the three top-level undo commands as a group, because a toolbar button can only open a
// sub list. The ids are the same, so OnCommand handles both sets alike, but UpdateUndoState has to
// refresh both.
PageCommand UndoRedoGroup()
{
    return Entry(Dlg::kUndoRedoGroup, 176, "Undo / Redo", "Undo, redo and revert to original operations.",
                 {Entry(Dlg::kUndo, 168, "Undo", "Undoes the previous operation"),
                  Entry(Dlg::kRedo, 167, "Redo", "Redoes the previously undone operation"),
                  Entry(Dlg::kOriginal, 169, "Original", "Reverts back to the original image.")});
}

// Gives the caller its own image to edit and delete, so pixel edits never reach the frame held by
// the wrapper. Returns null when there is no wrapper or it has no frame 0.
COIPImage* CopyOfFirstFrame(CKoDicomImageWrapper* image)
{
    if (!image)
        return nullptr;
    COIPImage* stored = image->GetFrameImage(0);
    return stored ? stored->Clone(TRUE) : nullptr;
}

}  // namespace

// `image` is kept as a plain pointer and is not deleted by the dialog, so the caller must keep it
// alive until the dialog is gone. A null image is allowed; the methods that need one test for it.
CAdvancedImageDisplayDlg::CAdvancedImageDisplayDlg(CWnd* parent, CKoDicomImageWrapper* image)
    : CDialog(IDD, parent), m_image(image), m_labels(CreateLabelManager(this))
{
    SetTemplateCaption("Image Display");
}

CAdvancedImageDisplayDlg::~CAdvancedImageDisplayDlg()
{
    // The labels' undo entries hold labels: the history goes before the manager.
    m_undo.ClearAll();
    // The viewer holds a plain pointer to the manager, so it has to let go before the manager is
    // destroyed on the next line.
    m_viewer.AttachLabelManager(nullptr);
    m_labels.reset();
    // Often null already: DestroyWindow clears the display image and OnCancel the working image,
    // each setting its pointer to null so that nothing is deleted twice here.
    delete m_displayImage;
    delete m_workingImage;
}

// The rectangles are placeholders, as OnSize gives the controls their real positions.
void CAdvancedImageDisplayDlg::CreateControls()
{
    m_commands.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, kListWidth, 400), this, IDC_COMMANDS);
    m_title.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 24), this, IDC_TITLE);
    m_status.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 20), this, IDC_STATUS);
    // Using IDCANCEL as the id sends the button down the same path in OnCommand as cancelling the
    // dialog, so both do the same cleanup.
    m_close.Create(OSPTranslate("Close"), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 28), this, IDCANCEL);
    m_viewer.Create(CRect(0, 0, 10, 10), this, IDC_VIEWER, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    // Created without WS_VISIBLE; OnInitDialog shows either these buttons or the command list,
    // depending on the chosen style.
    for (int i = 0; i < 6; ++i)
        m_toolbar[i].Create(OSPTranslate(kToolbarButtons[i].caption), WS_CHILD | BS_OWNERDRAW,
                            CRect(0, 0, kToolbarWidth, kToolbarHeight), this, kToolbarButtons[i].id);
}

// Maps a control id to its button by its position in kToolbarButtons; returns null for an id that
// is not in the table.
COCTRLPBitmapButton* CAdvancedImageDisplayDlg::GetToolbarButton(UINT id)
{
    for (int i = 0; i < 6; ++i)
        if (kToolbarButtons[i].id == id)
            return &m_toolbar[i];
    return nullptr;
}

// Opens the group's list with its top left corner at the button's bottom left corner, in screen
// coordinates. Does nothing if the button or the group is not found. The list may be hidden in
// toolbar style, but its sub lists are still the source of these menus.
void CAdvancedImageDisplayDlg::ShowSubListBelow(UINT buttonId, UINT group)
{
    COCTRLPBitmapButton* button = GetToolbarButton(buttonId);
    COCTRLPGraphicButtonListCtrl* sub = m_commands.GetSubList(group);
    if (!button || !sub)
        return;
    CRect rect;
    button->GetWindowRect(&rect);
    m_commands.OpenSubList(sub, rect.left, rect.bottom);
}

// The order matters. The style must be known before BuildCommandList, which adds the extra undo
// group for it, and the commands must exist before ResetImage, which sets the state of the undo
// and calibration entries.
BOOL CAdvancedImageDisplayDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_viewer.CreateToolbar();
    m_viewer.SetToolTips(theConfiguration.m_allowToolTips != 0);
    m_viewer.SetNotifyWindow(this, kViewerMessage);
    m_viewer.AttachLabelManager(m_labels.get());
    StyleGraphicButtonList(&m_commands);
    m_commands.showSecondLine = FALSE;
    // Makes this dialog the receiver of the list's notifications; the ids of its entries are
    // handled in OnCommand.
    m_commands.notifyWindow = GetSafeHwnd();
    for (int i = 0; i < 6; ++i)
        m_toolbar[i].SetBitmap(kToolbarButtons[i].bitmap, RGB(192, 192, 192));
    m_toolbarStyle = theConfiguration.m_useToolbarStyleViewing != 0;
    BuildCommandList();
    ResetImage();
    m_commands.ShowWindow(m_toolbarStyle ? SW_HIDE : SW_SHOW);
    for (COCTRLPBitmapButton& button : m_toolbar)
        button.ShowWindow(m_toolbarStyle ? SW_SHOW : SW_HIDE);
    // Comes last so that the resulting OnSize already sees the final value of m_toolbarStyle.
    MoveWindow(0, 0, 1000, 720);
    return TRUE;
}

// Fills the list from scratch: the fixed table first, then the parts known only at run time, which
// are the filters, the toolbar's undo group and the plug-ins. Those parts look up groups made by
// the table, so the table has to go in first. New entries start without their current state, which
// UpdateUndoState and UpdateCalibrationIndicator then supply.
void CAdvancedImageDisplayDlg::BuildCommandList()
{
    m_commands.RemoveAllButtons();
    qm::pages::FillCommandList(m_commands, CommandTable());
    // Acts as an `if`: a null list skips the body and the break ends it after one pass.
    for (COCTRLPGraphicButtonListCtrl* list = m_commands.GetSubList(kEnhancementsGroup); list;) {
        if (COCTRLPGraphicButtonListCtrl* filters = list->GetSubList(kImageFilters))
            qm::pages::FillImageFiltersList(*filters);
        break;
    }
    if (m_toolbarStyle)
        qm::pages::FillCommandList(m_commands, {UndoRedoGroup()});
    // The storage and transfer plug-ins take the image from here too.
    if (COCTRLPGraphicButtonListCtrl* operations = m_commands.GetSubList(kImageOperations))
        qm::capture::GetISTDLLManager().BuildMenu(*operations, FALSE);
}

// Lays out the status line at the bottom, Close at the top right, and the viewer between them. For
// a client area of 1000 by 700 the status line starts at 675, `bottom` is 670 and `top` is 38, so
// the viewer is 632 high. In list style it starts at x = 210 and is 785 wide, leaving the margin
// of 5 on the right.
void CAdvancedImageDisplayDlg::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A size message can arrive before the child windows are created, when there is nothing to
    // move yet.
    if (!m_viewer.GetSafeHwnd())
        return;
    constexpr int statusHeight = 20;
    constexpr int closeWidth = 100;
    constexpr int closeHeight = 28;
    m_status.MoveWindow(kMargin, cy - kMargin - statusHeight, cx - 2 * kMargin, statusHeight);
    m_close.MoveWindow(cx - kMargin - closeWidth, kMargin, closeWidth, closeHeight);
    // Position for list style; at a width of 1000 the title runs from 210 to 890, which leaves a
    // margin before Close at 895. Toolbar style moves it again below.
    m_title.MoveWindow(kListWidth + 2 * kMargin, kMargin, cx - kListWidth - closeWidth - 4 * kMargin, closeHeight);
    const int bottom = cy - 2 * kMargin - statusHeight;
    m_commands.MoveWindow(kMargin, kMargin, kListWidth, bottom - kMargin);
    const int top = 2 * kMargin + closeHeight;
    if (m_toolbarStyle) {
        for (int i = 0; i < 6; ++i)
            m_toolbar[i].MoveWindow(kMargin + i * (kToolbarWidth + kMargin), kMargin, kToolbarWidth, kToolbarHeight);
        const int titleLeft = kMargin + 6 * (kToolbarWidth + kMargin);
        // The six buttons take up the first 707 pixels, so a width of 1000 leaves 183 for the
        // title. Below 817 the result would be negative, hence the clamp to zero.
        m_title.MoveWindow(titleLeft, kMargin, std::max(0, cx - titleLeft - closeWidth - 2 * kMargin), closeHeight);
        m_viewer.MoveWindow(kMargin, top, cx - 2 * kMargin, bottom - top);
        return;
    }
    m_viewer.MoveWindow(kListWidth + 2 * kMargin, top, cx - kListWidth - 3 * kMargin, bottom - top);
}

// Starts over from the stored frame: drops both images and the history, then clones frame 0 again.
// The history is emptied because its entries belong to the image being discarded. Without a frame
// the working image becomes null, and the editing commands then do nothing.
void CAdvancedImageDisplayDlg::ResetImage()
{
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = nullptr;
    delete m_workingImage;
    m_workingImage = CopyOfFirstFrame(m_image);
    m_undo.ClearAll();
    RegenerateDisplayedImage();
    // Needs the new working image, which is passed on to the calibration lookup.
    DetermineCalibration();
    UpdateUndoState();
}

// Rebuilds what the viewer shows from the working image. Filters are applied to this separate copy
// and never to the working image, so switching one off restores the unfiltered view and repeated
// calls do not pile up their effect. Call it after every change to the working image or to the
// active filters.
void CAdvancedImageDisplayDlg::RegenerateDisplayedImage()
{
    // The viewer still points to the old display image, so it must drop it before the delete.
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = nullptr;
    qm::pages::RealTimeFilterButtonLook look;
    // An empty dataset to pass when there is no image. Both branches of the conditional are then
    // const references of one type, so no dataset is copied.
    const Ko::Dicom::Dataset none(nullptr);
    std::unique_ptr<COIPImage> shown =
        qm::pages::MakeDisplayedImage(m_workingImage, m_image ? static_cast<const Ko::Dicom::Dataset&>(*m_image) : none,
                                      m_image ? m_image->fileName.GetString() : "", look);
    // Ownership moves to the raw member; the viewer only borrows the pointer. A null result leaves
    // the viewer empty.
    m_displayImage = shown.release();
    if (m_displayImage)
        m_viewer.SetImage(m_displayImage, nullptr, FALSE, FALSE);
    m_viewer.Invalidate(FALSE);
}

// The common end of the edits: takes ownership of `image` and makes it the working image. Null
// means the operation failed or was cancelled, and then image, history and display stay as they
// are.
void CAdvancedImageDisplayDlg::ReplaceWorkingImage(COIPImage* image, const CString& description)
{
    if (!image)
        return;
    // On success the history owns the old image, so it must not be deleted here. If the entry is
    // refused, nobody else would free it.
    if (!m_undo.AddImageEntry(m_workingImage, description))
        delete m_workingImage;
    m_workingImage = image;
    RegenerateDisplayedImage();
    UpdateUndoState();
}

// Returns TRUE if the id is in the table, even when there is no image or the operation gives no
// result, so that OnCommand stops looking. FALSE means only that the id belongs to something else.
// For kRotate90, the status shows "Rotate 90", OIPRotate90 makes the new image, and "Rotate 90" is
// stored as the undo description.
BOOL CAdvancedImageDisplayDlg::RunOperation(UINT id)
{
    for (const ImageOperation& operation : Operations()) {
        if (operation.id != id)
            continue;
        // Lives until the return, so the caption covers the rebuilding of the display as well as
        // the operation itself.
        COSPStatusIndicator status(OSPTranslate(operation.statusCaption));
        if (!m_workingImage)
            return TRUE;
        COIPImage* result = operation.run(m_workingImage, COSPStatus::GetPositionCallback(status.GetLevel()));
        ReplaceWorkingImage(result, OSPTranslate(operation.undoText));
        return TRUE;
    }
    return FALSE;
}

void CAdvancedImageDisplayDlg::RotateCustom()
{
    COSPStatusIndicator status(OSPTranslate("Rotate Custom"));
    if (!m_workingImage)
        return;
    // The dialog's result is passed on unchecked because ReplaceWorkingImage ignores null.
    ReplaceWorkingImage(qm::capture::RunCustomRotateDialog(this, m_workingImage), OSPTranslate("Rotate Custom"));
}

// Lets the user pick an enhanced version of the working image. The chosen image is owned from here
// on and goes in as an ordinary undoable edit under the name the dialog supplies.
void CAdvancedImageDisplayDlg::ChooseAutomaticEnhancement()
{
    if (!m_workingImage)
        return;
    CString name;
    COIPImage* chosen = qm::capture::RunAutoEnhancementDialog(m_workingImage, name);
    // Done whether or not an image was chosen, because the dialog's enhancements also appear as
    // entries in this filter list.
    if (COCTRLPGraphicButtonListCtrl* enhancements = m_commands.GetSubList(kEnhancementsGroup))
        if (COCTRLPGraphicButtonListCtrl* filters = enhancements->GetSubList(kImageFilters))
            qm::pages::FillImageFiltersList(*filters);
    if (chosen)
        ReplaceWorkingImage(chosen, name);
    else
        RegenerateDisplayedImage();
}

// The history gets the dialog itself to act on. The display is a separate copy, so it has to be
// rebuilt before the step becomes visible, and the buttons are refreshed because the step also
// changes what can be redone.
void CAdvancedImageDisplayDlg::Undo()
{
    m_undo.Undo(this);
    RegenerateDisplayedImage();
    UpdateUndoState();
}

void CAdvancedImageDisplayDlg::Redo()
{
    m_undo.Redo(this);
    RegenerateDisplayedImage();
    UpdateUndoState();
}

// Replaces the working image by a fresh clone of the stored frame. This cannot be undone, as the
// history is emptied, including its label entries. The labels stay where they are, which is why
// the user is asked first if there are any.
void CAdvancedImageDisplayDlg::RevertToOriginal()
{
    COSPStatusIndicator status(OSPTranslate("Original"));
    if (!m_workingImage || !m_image)
        return;
    if (m_labels && m_labels->GetCount() > 0 &&
        !OSPMessageBoxYesNo(OSPTranslate("Revert To Original"), "%s",
                            OSPTranslate("The image has labels associated with it.  Reverting to the original will NOT "
                                         "revert any labels back to their original positions (they will be left where "
                                         "they are).  Are you sure that you want to revert back to the original image?")
                                .GetString()))
        return;
    // Cloned before anything is thrown away: if no copy can be made, the edited image and its
    // history survive.
    COIPImage* copy = CopyOfFirstFrame(m_image);
    if (!copy)
        return;
    m_undo.ClearAll();
    delete m_workingImage;
    m_workingImage = copy;
    RegenerateDisplayedImage();
    UpdateUndoState();
}

// Call after each change to the history. The subtexts of Undo and Redo name the step they would
// act on, or give the general tip if there is none: after a single Invert, Undo carries that
// step's description while Redo shows its general text and is disabled.
void CAdvancedImageDisplayDlg::UpdateUndoState()
{
    if (!m_commands.GetSafeHwnd())
        return;
    const BOOL canUndo = m_undo.CanUndo();
    const BOOL canRedo = m_undo.CanRedo();
    const CString undoTip = canUndo ? m_undo.GetUndoDescription() : OSPTranslate("Undoes the previous operation");
    const CString redoTip = canRedo ? m_undo.GetRedoDescription() : OSPTranslate("Redoes the previously undone operation");
    // The toolbar style's "Undo / Redo" list carries the same state.
    for (COCTRLPGraphicButtonListCtrl* list : {&m_commands, m_commands.GetSubList(kUndoRedoGroup)}) {
        // The group exists only in toolbar style, so the second pointer is null in list style.
        if (!list)
            continue;
        list->SetButtonSubText(kUndo, undoTip);
        list->EnableButton(kUndo, canUndo);
        // Original follows Undo: it is offered only while there is a step to undo.
        list->EnableButton(kOriginal, canUndo);
        list->SetButtonSubText(kRedo, redoTip);
        list->EnableButton(kRedo, canRedo);
    }
}

// Looks up the factor for the current image and hands the same scale to the viewer and the labels,
// so that both measure alike. The indicator comes last because it reads the result from
// m_calibration.
void CAdvancedImageDisplayDlg::DetermineCalibration()
{
    const Ko::Dicom::Dataset none(nullptr);
    qm::pages::UpdateImageCalibration(m_calibration, m_image ? static_cast<const Ko::Dicom::Dataset&>(*m_image) : none,
                                      m_workingImage, FALSE, theCalibrationsDatabase);
    m_viewer.SetCalibration(m_calibration.GetScale());
    if (m_labels)
        m_labels->SetCalibration(m_calibration.GetScale());
    UpdateCalibrationIndicator();
}

// Applies a newly set factor. It goes to the calibration database helper together with the
// dataset, then to the labels and the viewer, and the view is redrawn so that existing
// measurements show the new scale.
void CAdvancedImageDisplayDlg::SetCalibrationFactor(double factor)
{
    const Ko::Dicom::Dataset none(nullptr);
    qm::pages::ApplyImageCalibrationFactor(m_calibration, m_image ? static_cast<const Ko::Dicom::Dataset&>(*m_image) : none,
                                           factor, theCalibrationsDatabase);
    // Stored before UpdateCalibrationIndicator, which takes its state from m_calibration and not
    // from the parameter.
    m_calibration.record.factor = factor;
    if (m_labels)
        m_labels->SetCalibration(factor);
    m_viewer.SetCalibration(factor);
    UpdateCalibrationIndicator();
    m_viewer.Invalidate(FALSE);
}

// Shows the calibration state in two places, the title and the entry in the labels group, so the
// warning is also visible when the list is closed or hidden.
void CAdvancedImageDisplayDlg::UpdateCalibrationIndicator()
{
    if (!m_commands.GetSafeHwnd())
        return;
    const double factor = m_calibration.GetScale();
    // A scale of exactly 1.0 stands for "not calibrated". A factor of 0.1, for example, gives the
    // green state and a tip line ending in 0.100000, while 1.0 gives the red warning and no factor
    // line.
    const BOOL calibrated = factor != 1.0;
    const COLORREF colour = calibrated ? RGB(0, 64, 0) : RGB(128, 0, 0);
    const CString caption = OSPTranslate(calibrated ? "Calibrated" : "MEASUREMENT NOT CALIBRATED!");
    m_title.SetTextAndFont(caption, colour, TRUE);
    CString tip = OSPTranslate(calibrated ? "The current image has been calibrated."
                                          : "WARNING: It appears that measurements in the current image have not been "
                                            "calibrated.");
    CString line;
    // Tests the first character, so an empty name adds no line; the same goes for the model.
    if (m_calibration.record.manufacturer[0]) {
        line.Format(OSPTranslate("\nManufacturer: %s"), m_calibration.record.manufacturer);
        tip += line;
    }
    if (m_calibration.record.model[0]) {
        line.Format(OSPTranslate("\nModel: %s"), m_calibration.record.model);
        tip += line;
    }
    if (calibrated) {
        line.Format(OSPTranslate("\nCalibration Factor: %lf"), factor);
        tip += line;
    }
    if (COCTRLPGraphicButtonListCtrl* labels = m_commands.GetSubList(kLabelsGroup)) {
        labels->SetButtonBackground(kCalibrationIndicator, calibrated ? RGB(192, 255, 192) : RGB(255, 192, 192));
        labels->SetButtonBitmap(kCalibrationIndicator, calibrated ? 146 : 223);
        labels->SetButtonText(kCalibrationIndicator,
                              OSPTranslate(calibrated ? "Calibrated!" : "MEASUREMENT NOT CALIBRATED!"));
        labels->SetButtonTextColor(kCalibrationIndicator, colour);
        labels->SetButtonSubText(kCalibrationIndicator, tip);
    }
}

// The title control holds the calibration caption set by UpdateCalibrationIndicator, so that is
// the text returned.
CString CAdvancedImageDisplayDlg::GetTitleText() const
{
    CString text;
    m_title.GetWindowText(text);
    return text;
}

// Makes a separate image from the displayed one, so the real-time filters are part of the output.
// Passing null for the manager leaves the labels out. The caller owns the result, and the display
// image is not drawn on.
std::unique_ptr<COIPImage> CAdvancedImageDisplayDlg::PrepareOutput(BOOL withLabels) const
{
    return qm::annotations::MakeLabelledCopy(m_displayImage, withLabels ? m_labels.get() : nullptr, TRUE);
}

// Needs both images and the export permission, as copying takes the image out of the program just
// as an export does. The selection is in the viewer and is passed along with the whole image.
void CAdvancedImageDisplayDlg::CopyToClipboard(BOOL withLabels)
{
    CWaitCursor wait;
    const CRect selection = m_viewer.GetSelection();
    if (!m_workingImage || !m_displayImage ||
        !CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE))
        return;
    qm::pages::RecordClipboardCopy(m_image, withLabels ? "Copy image with labels to clipboard" : "Copy image to clipboard");
    qm::pages::CopyImageToClipboard(PrepareOutput(withLabels), selection, m_image);
}

// Exports what is displayed, filters included, and not the bare working image. The permission is
// checked before the audit entry is written, so a refused export is not recorded as one.
void CAdvancedImageDisplayDlg::Export(BOOL withLabels)
{
    if (!m_displayImage || !CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE))
        return;
    const Ko::Dicom::Dataset none(nullptr);
    theAuditTrail.RecordDatasetEvent(kAuditExportImage, m_image ? static_cast<const Ko::Dicom::Dataset&>(*m_image) : none,
                                     withLabels ? "Export image with labels" : "Export image");
    // Declared outside the `if` because `image` may point into it until ExportImage returns.
    std::unique_ptr<COIPImage> withDrawnLabels;
    const COIPImage* image = m_displayImage;
    if (withLabels) {
        withDrawnLabels = PrepareOutput(TRUE);
        // If no labelled copy could be made, `image` still points to the display image.
        if (withDrawnLabels)
            image = withDrawnLabels.get();
    }
    ExportImage(image, m_image, m_viewer.GetSelection());
}

// Needs a real wrapper, since the lookup is repeated for that image. A FALSE result leaves
// everything untouched; otherwise the factor may differ, so it is passed to the labels, the viewer
// and the indicator as in DetermineCalibration.
void CAdvancedImageDisplayDlg::ManageCalibrationFactors()
{
    if (!m_image)
        return;
    BOOL changed = FALSE;
    // The factors list, then the image's factor looked up again.
    if (!qm::pages::ManageCalibrationFactors(this, m_calibration, *m_image, m_workingImage, theCalibrationsDatabase,
                                             changed))
        return;
    const double factor = m_calibration.GetScale();
    if (m_labels)
        m_labels->SetCalibration(factor);
    m_viewer.SetCalibration(factor);
    UpdateCalibrationIndicator();
    m_viewer.Invalidate(FALSE);
}

// Passes the stored image to a plug-in, not the edited working image. It needs the export
// permission, and the access is recorded before the plug-in runs.
void CAdvancedImageDisplayDlg::HandToStorageExtension(UINT id)
{
    if (!m_image || !CheckPermission(theConfiguration.m_imageExportNeedsPermission, KRM_PERM_EXPORT_IMAGES, FALSE))
        return;
    qm::capture::CISTDLLManager& extensions = qm::capture::GetISTDLLManager();
    // The entry's data is the plug-in's position in the sorted list.
    COCTRLPGraphicButtonListCtrl* list = m_commands.FindListOfId(id);
    const int position = list ? static_cast<int>(list->GetButtonData(id)) : 0;
    // Positions count from 1, so 0 can mean "entry not found". With four plug-ins 1 to 4 are
    // accepted, and position 3 becomes GetAt(2).
    if (position < 1 || position > extensions.GetCount())
        return;
    qm::capture::CISTDLLObject* extension = extensions.GetAt(position - 1);
    CString text;
    text.Format("Access extension: %s", extension->GetDescriptiveName().GetString());
    theAuditTrail.RecordDatasetEvent(kAuditGeneralMessage, *m_image, text);
    // The plug-in may read the tooth definitions from their file.
    theTeethSelection.SaveIfChanged();
    extension->ProcessImage(m_image);
}

// Used when closing. Unlike Remove All in OnCommand it passes FALSE and does not refresh the undo
// buttons, as OnCancel empties the history right afterwards.
void CAdvancedImageDisplayDlg::ClearLabels()
{
    if (m_labels)
        m_labels->DeleteAllLabels(FALSE);
}

// The viewer can copy by itself, without going through CopyToClipboard, so the audit entry and the
// permission check for that case are made here. The return value travels back through WindowProc
// as the result of the message, which is how the viewer learns whether it may copy.
LRESULT CAdvancedImageDisplayDlg::OnViewerNotify(WPARAM code)
{
    if (code == kViewerCopied) {
        qm::pages::RecordClipboardCopy(m_image, "Copy image to clipboard");
        return 1;
    }
    if (code == kViewerMayCopy)
        return qm::pages::AnswerCopyPermission();
    return 1;
}

// Tries the groups of ids in turn: close, toolbar buttons, table operations, real-time filters,
// plug-ins, then single commands. The first match ends the search, so the ids of these groups must
// not overlap. Unknown ids go to the base class.
BOOL CAdvancedImageDisplayDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    for (const ToolbarButton& button : kToolbarButtons)
        if (button.id == id) {
            // Brings the group's entries up to date just before they are shown.
            if (id == IDC_UNDO_REDO)
                UpdateUndoState();
            ShowSubListBelow(id, button.group);
            return TRUE;
        }
    if (RunOperation(id))
        return TRUE;
    if (qm::pages::IsRealTimeFilterCommand(id)) {
        COCTRLPGraphicButtonListCtrl* filters = nullptr;
        if (COCTRLPGraphicButtonListCtrl* enhancements = m_commands.GetSubList(kEnhancementsGroup))
            filters = enhancements->GetSubList(kImageFilters);
        qm::pages::RunRealTimeFilterCommand(id, this, filters);
        // A filter changes only the display, so the view is rebuilt without an undo entry and the
        // working image stays as it is.
        RegenerateDisplayedImage();
        return TRUE;
    }
    // A reserved range of ids, one for each plug-in entry; HandToStorageExtension finds the
    // plug-in from the entry's data and not from the offset in the range.
    if (id >= kFirstStorageExtension && id <= kLastStorageExtension) {
        HandToStorageExtension(id);
        return TRUE;
    }
    switch (id) {
    case kCustomRotate: RotateCustom(); return TRUE;
    case kAutomaticEnhancements: ChooseAutomaticEnhancement(); return TRUE;
    case kUndo: Undo(); return TRUE;
    case kRedo: Redo(); return TRUE;
    case kOriginal: RevertToOriginal(); return TRUE;
    case kCopy: CopyToClipboard(FALSE); return TRUE;
    case kCopyWithLabels: CopyToClipboard(TRUE); return TRUE;
    case kExport: Export(FALSE); return TRUE;
    case kExportWithLabels: Export(TRUE); return TRUE;
    case kViewDicomTags:
        if (m_image) {
            CDICOMInformationDlg tags(this);
            tags.dataset = *m_image;
            tags.DoModal();
        }
        return TRUE;
    case kMeasure:
        m_viewer.SelectMeasurementTool();
        return TRUE;
    case kCalibrate:
        m_viewer.SelectCalibrationTool();
        return TRUE;
    case kCalibrationManagement: ManageCalibrationFactors(); return TRUE;
    case kRemoveSelected:
        if (m_labels)
            if (CLabelObject* selected = m_labels->GetSelectedLabel()) {
                m_labels->DeleteLabel(selected);
                m_viewer.Invalidate(FALSE);
            }
        return TRUE;
    case kRemoveAll:
        if (m_labels) {
            m_labels->DeleteAllLabels(TRUE);
            // Removing labels can change the history, so the undo buttons are refreshed along with
            // the view.
            UpdateUndoState();
            m_viewer.Invalidate(FALSE);
        }
        return TRUE;
    case kSaveLabelProperties: return TRUE;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Takes the viewer's private message before the normal dispatch, because its result has to be
// returned to the viewer.
LRESULT CAdvancedImageDisplayDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kViewerMessage)
        return OnViewerNotify(wParam);
    return CDialog::WindowProc(message, wParam, lParam);
}

// Frees the editing state before the dialog ends. The display image is left for DestroyWindow, and
// the pointer to the working image is set to null so that the destructor does not delete it again.
void CAdvancedImageDisplayDlg::OnCancel()
{
    delete m_workingImage;
    m_workingImage = nullptr;
    m_viewer.ClearImage();
    ClearLabels();
    m_undo.ClearAll();
    CDialog::OnCancel();
}

// The viewer is a child window, so it is made to drop the display image while it still exists;
// only then is the image freed and the base class called to destroy the windows.
BOOL CAdvancedImageDisplayDlg::DestroyWindow()
{
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = nullptr;
    return CDialog::DestroyWindow();
}

namespace qm::capture_dialogs {

// Shows the image and returns once the dialog is closed. A null pointer or an empty dataset is
// ignored, and a dataset from which no image can be loaded opens no dialog.
void ShowAdvancedImageDisplay(Ko::Dicom::Dataset* image)
{
    if (!image || !*image)
        return;
    CKoDicomImageWrapper* wrapper = dynamic_cast<CKoDicomImageWrapper*>(image);
    // A plug-in may hand over a dataset of its own rather than a wrapper: a
    // wrapper sharing that dataset shows it, so the calibration still goes
    // back into the plug-in's image.
    CKoDicomImageWrapper shared;
    // The cast gives null for a dataset that is not a wrapper. `shared` is declared ahead of the
    // dialog in the same function, so it outlives the dialog, which keeps only a pointer to it.
    if (!wrapper) {
        shared.Attach(*image);
        if (shared.LoadImages(nullptr) == 0)
            return;
        wrapper = &shared;
    }
    CAdvancedImageDisplayDlg dialog(nullptr, wrapper);
    dialog.DoModal();
}

}  // namespace qm::capture_dialogs
