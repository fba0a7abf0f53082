// "Edit Image Information" of the retrieved-images page: the single selected
// image goes through the image information editor; a change is checked
// against the other open images of its study and series, written back to
// the image's file and database entry (or the fall bin for an image not
// stored yet), and the views are rebuilt over the decoded frames.
// "Reorganize Images" hands the shown layout's series to the reorganise
// dialog and writes back every image it changed in the same way.
#include "capture/reorganize_layout_images_dlg.h"
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/full_images.h"
#include "dicom_client/query_results.h"
#include "import_export_interface/edit_image_information.h"
#include "pages/image_standing_changes.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_settings.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

void CPageViewImages::OnEditImage()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    if (!theConfiguration.m_displayDataCorrection || !current || GetSelectedCount() != 1)
        return;
    if (!CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    if (!EnsureFullImageOf(current, nullptr))
        return;
    if (current->fileName.IsEmpty() && !current->modified && !theConfiguration.m_keepRetrievedImages &&
        OSPMessageBoxYesNoResult(OSPTranslate("Saving Image Modifications Disabled"), "%s",
                           OSPTranslate("Due to your current preference settings, modifications to this image may "
                                        "not be saved or forwarded.  Are you sure that you want to edit the image "
                                        "anyway?")
                               .GetString()) != IDYES)
        return;
    SuspendViews();
    // The dataset as it was, put back when the operator abandons the edit.
    const Ko::Dicom::Dataset before = current->Clone();

    CKoDicomImageWrapperList edited;
    edited.Add(current);
    BOOL changed = FALSE;
    const INT_PTR result = qm::import_export::RunEditImageInformation(
        this, edited, qm::import_export::GetCurrentEditingRights(), changed);
    // The list borrows the page's wrapper: it must not delete it.
    edited.RemoveAll();
    if (result != IDOK || !changed) {
        RebuildImageViews(TRUE);
        ResumeViews();
        return;
    }

    CString problems;
    if (!CheckLocalConsistency(*current, GetImages(), problems, "\n") &&
        OSPMessageBoxYesNoResult(OSPTranslate("Edit Image(s)"),
                           OSPTranslate("Please note that a potential problem was detected with the information you "
                                        "edited with regards to other images in the study/series.  Did you still "
                                        "want to continue with making these modifications?\n\nThe potential "
                                        "problem(s) detected are:\n%s")
                               .GetString(),
                           problems.GetString()) != IDYES) {
        // Only the dataset goes back: the file name, flags and frame
        // identities stay, and the frames are decoded from it again.
        if (before.Get()) {
            static_cast<Ko::Dicom::Dataset&>(*current) = before;
            current->ReloadImages(nullptr, TRUE);
        }
        RebuildImageViews(TRUE);
        ResumeViews();
        return;
    }

    BOOL saved = FALSE;
    if (current->fileName.IsEmpty()) {
        if (theConfiguration.m_autoSaveToFallBin)
            SaveToFallbin(*current);
    } else {
        saved = qm::pages::SaveImageFileAndEntry(*current);
    }
    {
        COSPStatusIndicator indicator(OSPTranslate("Looking for changes"));
        current->ReloadImages(COSPStatus::GetPositionCallback(indicator.GetLevel()), TRUE);
    }
    RebuildImageViews(TRUE);
    if (saved)
        UpdateLeaveButton();
    ResumeViews();
}

void CPageViewImages::OnReorganizeLayoutImages()
{
    if (!theConfiguration.m_displayDataCorrection || GetViewMode() != qm::pages::ViewAnatomical ||
        m_selectedLayoutKey.IsEmpty())
        return;
    if (!CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    SuspendViews();
    CKoDicomImageWrapperList series;
    GetImages().SelectBySeries(series, nullptr, m_selectedLayoutKey, 0);
    CArray<CKoDicomImageWrapper*> images;
    for (INT_PTR i = 0; i < series.GetCount(); ++i)
        images.Add(series[i]);
    // The list borrows the page's wrappers: it must not delete them.
    series.RemoveAll();
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        if (IsImageStamp(*images[i]) && !EnsureFullImageOf(images[i], nullptr)) {
            ResumeViews();
            return;
        }
    if (images.GetSize() == 0) {
        ResumeViews();
        return;
    }
    BOOL allHaveTeeth = TRUE;
    for (INT_PTR i = 0; i < images.GetSize() && allHaveTeeth; ++i) {
        const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*images[i]);
        allHaveTeeth = teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0;
    }
    if (!allHaveTeeth &&
        !OSPMessageBoxYesNo(OSPTranslate("Not All Images Currently have Teeth Associatdd With Them"), "%s",
                            OSPTranslate("Note that not all images currently have teeth associated with them.  If "
                                         "you perform this function, it may associated teeth with these images no "
                                         "matter what the image's modalities are.\n\nAre you sure you want to "
                                         "continue?")
                                .GetString())) {
        ResumeViews();
        return;
    }
    CArray<CKoDicomImageWrapper*> changed;
    // A dialog that could not be shown is given the images once more.
    if (qm::capture::RunReorganizeLayoutImages(this, images, changed) < 0)
        qm::capture::RunReorganizeLayoutImages(this, images, changed);
    if (changed.GetSize() == 0) {
        ResumeViews();
        return;
    }
    {
        COSPStatusIndicator saving(OSPTranslate("Saving image changes"));
        for (INT_PTR i = 0; i < changed.GetSize(); ++i) {
            CKoDicomImageWrapper* image = changed[i];
            saving.SetPosition(static_cast<double>(i) / static_cast<double>(changed.GetSize()));
            if (!image->fileName.IsEmpty()) {
                // Kept in memory only when it cannot be saved; the next image
                // is written all the same.
                if (!qm::pages::SaveImageFileAndEntry(*image))
                    continue;
            } else if (theConfiguration.m_autoSaveToFallBin) {
                SaveToFallbin(*image);
            }
            COSPStatusIndicator looking(OSPTranslate("Looking for changes"));
            image->ReloadImages(COSPStatus::GetPositionCallback(looking.GetLevel()), TRUE);
        }
        RebuildImageViews(TRUE);
    }
    ResumeViews();
}
