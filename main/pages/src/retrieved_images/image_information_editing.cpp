// "Edit Image Information" of the retrieved-images page: the single selected
// image goes through the image information editor; a change is checked
// against the other open images of its study and series, written back to
// the image's file and database entry (or the fall bin for an image not
// stored yet), and the views are rebuilt over the decoded frames.
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/query_results.h"
#include "import_export/edit_image_information.h"
#include "pages/page_view_images.h"
#include "utility/last_error.h"
#include "utility/message_box.h"
#include "utility/status_indicator.h"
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
        OSPMessageBoxYesNo(OSPTranslate("Saving Image Modifications Disabled"), "%s",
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
        OSPMessageBoxYesNo(OSPTranslate("Edit Image(s)"),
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
    } else if (current->Save()) {
        saved = TRUE;
        if (!theImageDatabase.UpdateImage(*current))
            OSPMessageBoxWarning(OSPTranslate("Unable To Update Database Entry"), "%s",
                                 OSPTranslate("The corresponding database entry could not be updated.  You may be "
                                              "required to update the patient database manually before the changes "
                                              "will taken effect.")
                                     .GetString());
    } else {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"),
                             OSPTranslate("The target image file could not be saved.\n\n%s").GetString(),
                             OSPLastError.GetString());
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
