// The image operations of the single-image page and its undo history.
#include <functional>

#include "capture/auto_enhancement_dlg.h"
#include "capture/custom_rotate_dlg.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging/flips.h"
#include "imaging/histogram_tone.h"
#include "imaging_ui/operation_dialogs.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/preset_filters.h"
#include "imaging/rotate_custom.h"
#include "pages/single_image_filter.h"
#include "pages/single_image_page.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"

using namespace qm::pages;

namespace {

// Turns a command id into a new working image and keeps the undo history, the labels and the
// buttons in step with it. RunImageCommand searches the table of direct operations, then the table
// of dialogs, then a switch for the special cases. An operation hands back a new image, or null to
// leave the working image and the history alone. ReplaceWorkingImage moves the old image into the
// history and puts the new one in its place. After that come the label changes, then
// RefreshDisplayImage and UpdateUndoRedoButtons.
constexpr uint32_t kPresentationLutShape = 0x20500020;
constexpr int kOkBitmap = 146;
constexpr int kCancelBitmap = 147;
constexpr int kButtonTransparent = 0xC0C0C0;

using Operation = std::function<COIPImage*(const COIPImage*, OSPPositionCallback)>;

// The change of geometry that the labels must follow after an operation. Operations that alter
// only pixel values use None.
enum class LabelChange { None, FlipHorizontal, FlipVertical, Rotate90, Rotate180, Rotate270 };

struct DirectOperation {
    UINT id;
    // The short name labels the progress indicator while the operation runs; the description goes
    // into the undo history and from there into the button's tip.
    const char* shortName;
    const char* description;
    Operation run;
    LabelChange labels = LabelChange::None;
};

// The table is built on the first call and shared by later ones. The first entry with a matching
// id wins, so an id should appear once.
const std::vector<DirectOperation>& DirectOperations()
{
    static const std::vector<DirectOperation> operations = {
        {kSingleAutoBrightnessContrast, "Auto B/C", "Automatic Brightness/Contrast", OIPAutoBrightnessContrast},
        {kSingleEqualize, "Equalize", "Equalize",
         [](const COIPImage* image, OSPPositionCallback progress) { return OIPEqualize(image, nullptr, progress); }},
        {kSingleNormalize, "Normalize", "Normalize",
         [](const COIPImage* image, OSPPositionCallback progress) { return OIPNormalize(image, nullptr, progress); }},
        {kSingleSmooth, "Smooth", "Smooth",
         OIPPresetSmooth},
        {kSingleSharpen, "Sharpen", "Sharpen",
         OIPPresetSharpen},
        {kSingleEdgeEnhance, "Edge Enhancement", "Edge Enhancement",
         OIPPresetEdgeEnhance},
        {kSingleFastNoiseReduction, "Fast NR", "Fast Noise Reduction", OIPFastNoiseRemoval},
        {kSingleNoiseReduction, "Noise Reduction", "Noise Reduction",
         OIPPresetNoiseReduction},
        {kSingleDespeckle, "Despeckle", "Despeckle Noise Reduction",
         OIPPresetDespeckle},
        {kSingleFlipHorizontal, "Flip Horz", "Flip Horizontally", OIPFlipHorizontal, LabelChange::FlipHorizontal},
        {kSingleFlipVertical, "Flip Vert", "Flip Vertically", OIPFlipVertical, LabelChange::FlipVertical},
        {kSingleRotate180, "Rotate 180", "Rotate 180", OIPRotate180, LabelChange::Rotate180},
        {kSingleRotate90, "Rotate 90", "Rotate 90", OIPRotate90, LabelChange::Rotate90},
        {kSingleRotate90CounterClockwise, "Rotate 90 cc", "Rotate 90 Counter-Clockwise", OIPRotate90CounterClockwise,
         LabelChange::Rotate270},
        {kSingleInvert, "Invert", "Invert", OIPInvert},
    };
    return operations;
}

using ParameterDialog = COIPImage* (*)(CWnd*, COIPImage*, BYTE, int, int, int, int);

// An operation whose dialog asks for the parameters and returns the finished image. It has no
// label change, so a dialog that moved image content would leave the labels behind.
struct DialogOperation {
    UINT id;
    ParameterDialog run;
    const char* description;
};

const DialogOperation kDialogOperations[] = {
    {kSingleBrightnessContrastDialog, OIPRunBrightnessContrastDialog, "Brightness/Contrast"},
    {kSingleGammaDialog, OIPRunGammaDialog, "Gamma Correction"},
    {kSingleLevelsDialog, OIPRunLevelAdjustmentDialog, "Level Adjust"},
    {kSingleSmoothDialog, OIPRunSmoothDialog, "Smooth"},
    {kSingleSharpenDialog, OIPRunSharpenDialog, "Sharpen"},
    {kSingleLaplaceDialog, OIPRunLaplaceDialog, "Laplace Edge Enhancement"},
    {kSingleMedianDialog, OIPRunMedianDialog, "Noise Removal"},
    {kSingleGaussianBlurDialog, OIPRunGaussianBlurDialog, "Gaussian Blur"},
    {kSingleUnsharpMaskDialog, OIPRunUnsharpMaskDialog, "Guassian Edge Enhancement"},
    {kSingleDespeckleDialog, OIPRunDespeckleDialog, "Despeckle Noise Removal"},
};

}  // namespace

// Takes ownership of the new image; null is ignored. The caller must not pass the current working
// image itself, since the same object would then be both current and in the history or deleted.
void CPageViewImage::ReplaceWorkingImage(COIPImage* image, const CString& description)
{
    if (!image)
        return;
    // The history owns the old image once it accepts the entry. If it refuses, nobody else holds
    // the image, so it is deleted here. This has to happen before the pointer is overwritten.
    if (!m_undo.AddImageEntry(m_workingImage, description))
        delete m_workingImage;
    m_workingImage = image;
    m_imageModified = TRUE;
}

// TRUE means that the id belongs to this method, even when there was no image to work on, the user
// cancelled or the operation failed. FALSE leaves the id for another handler.
BOOL CPageViewImage::RunImageCommand(UINT id)
{
    for (const DirectOperation& operation : DirectOperations()) {
        if (operation.id != id)
            continue;
        COSPStatusIndicator status(OSPTranslate(operation.shortName));
        // Invert writes the display rule into the dataset: it needs the wrapper.
        const bool needsWrapper = id == kSingleInvert;
        if (!m_workingImage || (needsWrapper && !m_wrapper))
            return TRUE;
        COIPImage* result = operation.run(m_workingImage, COSPStatus::GetPositionCallback(status.GetLevel()));
        if (!result)
            return TRUE;
        ReplaceWorkingImage(result, OSPTranslate(operation.description));
        // Without labels a label step would be an Undo that changes nothing.
        if (m_labels && m_labels->GetCount() > 0) {
            switch (operation.labels) {
            case LabelChange::FlipHorizontal: m_labels->FlipLabels(TRUE); break;
            case LabelChange::FlipVertical: m_labels->FlipLabels(FALSE); break;
            // The working image is already the rotated one here. For a 400 by 300 image the labels
            // are turned with an image of 300 by 400 at hand.
            case LabelChange::Rotate90: m_labels->RotateLabels(m_workingImage, 90.0); break;
            case LabelChange::Rotate180: m_labels->RotateLabels(m_workingImage, 180.0); break;
            // A quarter turn counter-clockwise is passed as 360 - 90 = 270 degrees.
            case LabelChange::Rotate270: m_labels->RotateLabels(m_workingImage, 270.0); break;
            case LabelChange::None: break;
            }
        }
        // The wrapper was checked before the operation ran, but it may hold no dataset, and then
        // there is nowhere to write the Presentation LUT Shape.
        if (id == kSingleInvert && m_wrapper->Get())
            SetDicomString(*m_wrapper, kPresentationLutShape, "IDENTITY", TRUE);
        RefreshDisplayImage();
        UpdateUndoRedoButtons();
        return TRUE;
    }
    for (const DialogOperation& operation : kDialogOperations) {
        if (operation.id != id)
            continue;
        if (!m_workingImage)
            return TRUE;
        COIPImage* result = operation.run(this, m_workingImage, FALSE, kOkBitmap, kButtonTransparent, kCancelBitmap,
                                          kButtonTransparent);
        if (!result)
            return TRUE;
        ReplaceWorkingImage(result, OSPTranslate(operation.description));
        RefreshDisplayImage();
        UpdateUndoRedoButtons();
        return TRUE;
    }
    switch (id) {
    case kSingleCustomRotate: RotateCustom(); return TRUE;
    case kSingleAutomaticEnhancements: ChooseAutomaticEnhancement(); return TRUE;
    case kSingleHistogram:
        // The histogram is taken from the displayed image, not the working image, and its result
        // is not used: no history entry and no refresh follow.
        if (m_displayImage && m_wrapper)
            OIPRunHistogramDialog(this, m_displayImage, FALSE, kOkBitmap, kButtonTransparent, kCancelBitmap,
                                  kButtonTransparent, nullptr);
        return TRUE;
    case kSingleUndo: Undo(); return TRUE;
    case kSingleRedo: Redo(); return TRUE;
    case kSingleOriginal: RevertToOriginal(); return TRUE;
    default: return FALSE;
    }
}

void CPageViewImage::RotateCustom()
{
    COSPStatusIndicator status(OSPTranslate("Rotate Custom"));
    if (!m_workingImage)
        return;
    // The dialog gives back a new image, or null, in which case neither image nor history changes.
    COIPImage* result = qm::capture::RunCustomRotateDialog(this, m_workingImage);
    if (!result)
        return;
    // The labels keep their places.
    ReplaceWorkingImage(result, OSPTranslate("Rotate Custom"));
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::ChooseAutomaticEnhancement()
{
    if (!m_workingImage)
        return;
    // Filled in by the dialog and used as the undo description. A name such as "Soft 20%" is
    // recorded as "Soft 20 percent".
    CString name;
    COIPImage* result = qm::capture::RunAutoEnhancementDialog(m_workingImage, name);
    // The dialog may have added, edited or removed enhancements, and those
    // also serve as real-time filters: the filter list must show them as they are now.
    if (COCTRLPGraphicButtonListCtrl* filters = GetImageFiltersList())
        qm::pages::FillImageFiltersList(*filters);
    if (!result) {
        // Even without a new image the display is rebuilt, because the enhancements that serve as
        // filters may have been edited in the dialog.
        RefreshDisplayImage();
        return;
    }
    // The history's descriptions carry no percent sign: each is written out as a word.
    name.Replace("%", " percent");
    ReplaceWorkingImage(result, name);
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::AdjustBrightnessContrast(int brightness, int contrast)
{
    COSPStatusIndicator status(OSPTranslate("Adjust B/C"));
    if (!m_workingImage)
        return;
    // Works on the current working image, so repeated calls add up: a second call with brightness
    // 10 starts from the result of the first. Each call that succeeds is a history step of its
    // own.
    COIPImage* result = OIPBrightnessContrast(m_workingImage, brightness, contrast, kOIPNoKeyColor,
                                              COSPStatus::GetPositionCallback(status.GetLevel()));
    if (!result)
        return;
    ReplaceWorkingImage(result, OSPTranslate("Adjust Brightness/Contrast"));
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::AdjustGamma(double gamma)
{
    COSPStatusIndicator status(OSPTranslate("Adjust Gamma"));
    if (!m_workingImage)
        return;
    // The same gamma goes to all three colour channels, so grey pixels stay grey.
    COIPImage* result =
        OIPGamma(m_workingImage, gamma, gamma, gamma, kOIPNoKeyColor, COSPStatus::GetPositionCallback(status.GetLevel()));
    if (!result)
        return;
    ReplaceWorkingImage(result, OSPTranslate("Adjust Gamma"));
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::Undo()
{
    m_undo.Undo(this);
    // The image counts as modified while a step remains to be undone. After two operations the
    // first Undo leaves the flag set and the second clears it.
    m_imageModified = m_undo.CanUndo();
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::Redo()
{
    m_undo.Redo(this);
    // Redoing brings a change back, so the image counts as modified again.
    m_imageModified = TRUE;
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::RevertToOriginal()
{
    COSPStatusIndicator status(OSPTranslate("Original"));
    if (!m_workingImage || !m_wrapper)
        return;
    // The selected frame's stored image is preferred; frame 0 stands in when there is none.
    COIPImage* stored = m_wrapper->GetFirstSelectedFrameImage();
    if (!stored)
        stored = m_wrapper->GetFrameImage(0);
    // The copy is made before anything is discarded, so a failure leaves image, history and labels
    // as they were. It must be a copy because the page deletes its working image, while the stored
    // one stays with the wrapper.
    COIPImage* copy = stored ? stored->Clone(TRUE) : nullptr;
    if (!copy)
        return;
    // The history goes too, so returning to the original cannot itself be undone.
    m_undo.ClearAll();
    delete m_workingImage;
    m_workingImage = copy;
    // Label edits are dropped with the image's changes.
    ClearLabels();
    // The edited labels were cleared first, so the reloaded ones do not mix with them.
    LoadImageLabels();
    m_imageModified = FALSE;
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

void CPageViewImage::UpdateUndoRedoButtons()
{
    const BOOL canUndo = m_undo.CanUndo();
    const BOOL canRedo = m_undo.CanRedo();
    const CString undoTip = canUndo ? m_undo.GetUndoDescription() : OSPTranslate("Undoes the previous operation");
    const CString redoTip = canRedo ? m_undo.GetRedoDescription() : OSPTranslate("Redoes the previously undone operation");
    if (!m_commands.GetSafeHwnd())
        return;
    // The same buttons are addressed in the main command list and in its undo/redo sublist, so
    // that both show one state. A missing sublist is skipped.
    for (COCTRLPGraphicButtonListCtrl* list : {&m_commands, m_commands.GetSubList(kSingleUndoRedo)}) {
        if (!list)
            continue;
        list->SetButtonSubText(kSingleUndo, undoTip);
        list->EnableButton(kSingleUndo, canUndo);
        // Returning to the original is offered under the same condition as Undo, that is, while
        // the history holds a step to take back.
        list->EnableButton(kSingleOriginal, canUndo);
        list->SetButtonSubText(kSingleRedo, redoTip);
        list->EnableButton(kSingleRedo, canRedo);
    }
}
