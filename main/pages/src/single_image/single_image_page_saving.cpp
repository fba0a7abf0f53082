// The single-image page's saving, real-time filter and label commands: the
// page hands its parts to the saving, filter, label and calibration steps.
#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "databases/calibrations_database.h"
#include "dicom_adapters/image_wrapper.h"
#include "imaging_ui/current_tool.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_filter.h"
#include "pages/single_image_labels.h"
#include "pages/single_image_page.h"
#include "pages/single_image_saving.h"
#include "shell/quillmoss_dlg.h"

namespace {

constexpr UINT kCalibrationManagement = 32812;
constexpr UINT kRemoveCalibration = 32991;
constexpr int kLabelMouseMode = 14;

}  // namespace

namespace {

// Bundles the page's parts for one saving call. The working image and the two flags go in by
// address, so the saving steps can take the image and clear the flags in the page itself. Nothing
// is owned by the bundle, and fields not set here, such as the thumbnail callback, are added by
// the caller where needed.
qm::pages::SingleImageSaving MakeSaving(CKoDicomImageWrapper* wrapper, COIPImage** working, BOOL* imageModified,
                                        BOOL* datasetModified, CUndoRedoImgManager* history,
                                        CLabelManagerImg* labels, CKoDicomImageWrapperList* open, BOOL retrieved)
{
    qm::pages::SingleImageSaving saving;
    saving.wrapper = wrapper;
    saving.workingImage = working;
    saving.imageModified = imageModified;
    saving.datasetModified = datasetModified;
    saving.history = history;
    saving.labels = labels;
    saving.openImages = open;
    saving.retrievedSource = retrieved;
    return saving;
}

}  // namespace

// Tells whether there is something that may be saved, without saving it.
BOOL CPageViewImage::CommitViewerAdjustments(BOOL explicitSave)
{
    qm::pages::SingleImageSaving saving = MakeSaving(m_wrapper, &m_workingImage, &m_imageModified,
                                                     &m_datasetModified, &m_undo, m_labels.get(), &GetImages(),
                                                     m_dialog.IsViewingMode());
    return qm::pages::CommitViewerAdjustments(saving, explicitSave);
}

// Whatever the outcome, the working image is gone afterwards, so callers have to load or clear the
// page next. The result is not passed on: TRUE is returned even if the user declined.
BOOL CPageViewImage::SaveChanges(BOOL noReload, BOOL explicitSave)
{
    qm::pages::SingleImageSaving saving = MakeSaving(m_wrapper, &m_workingImage, &m_imageModified,
                                                     &m_datasetModified, &m_undo, m_labels.get(), &GetImages(),
                                                     m_dialog.IsViewingMode());
    // Called only when the save reloads the image. Capturing the page is fine because the bundle
    // does not outlive this call.
    saving.rebuildThumbnails = [this] { BuildThumbnails(); };
    qm::pages::SaveSingleImageChanges(saving, noReload, explicitSave);
    return TRUE;
}

// Unlike SaveChanges, this stays on the same image: after a successful save the working image is a
// fresh clone of the saved frame and the history is empty, which is why the display and the undo
// buttons are refreshed.
void CPageViewImage::OnSaveImage()
{
    qm::pages::SingleImageSaving saving = MakeSaving(m_wrapper, &m_workingImage, &m_imageModified,
                                                     &m_datasetModified, &m_undo, m_labels.get(), &GetImages(),
                                                     m_dialog.IsViewingMode());
    saving.rebuildThumbnails = [this] { BuildThumbnails(); };
    qm::pages::SaveImageCommand(saving);
    // The page goes on from the saved image (or from none).
    RefreshDisplayImage();
    UpdateUndoRedoButtons();
}

// Needs two steps: first the list that contains the filters button, then the list hanging below
// that button. Null means that no such button was found.
COCTRLPGraphicButtonListCtrl* CPageViewImage::GetImageFiltersList()
{
    COCTRLPGraphicButtonListCtrl* owner = m_commands.FindListOfId(qm::pages::kSingleImageFilters);
    return owner ? owner->GetSubList(qm::pages::kSingleImageFilters) : nullptr;
}

// Takes the factor from m_calibration after a calibration step has changed it, whereas
// ApplyCalibrationFactor is given the factor by its caller.
void CPageViewImage::ShowCalibration()
{
    m_calibrationFactor = m_calibration.GetScale();
    m_scaleFromImage = m_calibration.scaleFromImage;
    m_viewer.SetCalibration(m_calibrationFactor);
    if (m_labels)
        m_labels->SetCalibration(m_calibrationFactor);
    FillCalibrationTab();
    m_viewer.Invalidate(FALSE);
}

void CPageViewImage::UpdateLabelsButton()
{
    const qm::pages::LabelsButtonLook look = qm::pages::GetLabelsButtonLook(m_labelsHidden);
    COCTRLPGraphicButtonListCtrl* owner = m_commands.FindListOfId(qm::pages::kCommandHideLabels);
    // The command list may have no such button, and then there is nothing to relabel.
    if (!owner)
        return;
    owner->SetButtonText(qm::pages::kCommandHideLabels, look.caption);
    owner->SetButtonSubText(qm::pages::kCommandHideLabels, look.toolTip);
    owner->SetButtonBitmap(qm::pages::kCommandHideLabels, look.bitmap);
}

// Returns TRUE once the id is recognised, even if the command had no effect, so that OnCommand
// does not offer it to further handlers.
BOOL CPageViewImage::OnSavingCommand(UINT id)
{
    // The explicit save belongs to the manual saving option; without that option the id is not
    // acted on here.
    if (id == qm::pages::kSingleSaveImage && theConfiguration.m_requireManualImageSave) {
        OnSaveImage();
        return TRUE;
    }
    if (qm::pages::IsRealTimeFilterCommand(id)) {
        // The picture is redrawn only if the filter step reports a change, but the command counts
        // as handled either way.
        if (qm::pages::RunRealTimeFilterCommand(id, this, GetImageFiltersList()))
            RefreshDisplayImage();
        return TRUE;
    }
    if (const qm::pages::LabelToolCommand* tool = qm::pages::FindLabelToolCommand(id)) {
        // The editing state is set before the mouse mode changes, so the first click in the viewer
        // already meets the right one.
        if (m_labels)
            m_labels->SetEditingEnabled(tool->editing);
        oipCurrentTool.SetTool(tool->tool);
        m_viewer.SetMouseMode(kLabelMouseMode, TRUE);
        return TRUE;
    }
    BOOL changed = FALSE;
    switch (id) {
    case qm::pages::kCommandRemoveAllLabels:
        if (m_labels)
            qm::pages::RemoveAllPageLabels(*m_labels);
        UpdateUndoRedoButtons();
        m_viewer.Invalidate(FALSE);
        return TRUE;
    case qm::pages::kCommandRemoveSelectedLabel:
        if (m_labels)
            qm::pages::RemoveSelectedPageLabel(*m_labels);
        UpdateUndoRedoButtons();
        m_viewer.Invalidate(FALSE);
        return TRUE;
    case qm::pages::kCommandHideLabels:
        // The page keeps its own flag because the manager may be missing and because labels loaded
        // later have to follow it.
        m_labelsHidden = !m_labelsHidden;
        if (m_labels)
            m_labels->SetAllKindsHidden(m_labelsHidden);
        UpdateLabelsButton();
        m_viewer.Invalidate(FALSE);
        return TRUE;
    case kCalibrationManagement:
        if (m_wrapper && qm::pages::ManageCalibrationFactors(this, m_calibration, *m_wrapper, m_workingImage,
                                                             theCalibrationsDatabase, changed))
            ShowCalibration();
        return TRUE;
    case kRemoveCalibration:
        if (m_wrapper && qm::pages::RemoveImageCalibration(m_calibration, *m_wrapper, m_workingImage,
                                                           theCalibrationsDatabase, changed)) {
            // Only a removal that touched the image marks the dataset, so the save prompt does not
            // appear without cause.
            if (changed)
                m_datasetModified = TRUE;
            ShowCalibration();
        }
        return TRUE;
    default: return FALSE;
    }
}
