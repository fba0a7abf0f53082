// The single-image page's two commands that make or change DICOM data: a
// new derived image cut from the viewer's selection, carrying the labels
// moved with the cut, added to the open list and shown; and the editing of
// the current image's information, checked against the other open images
// and written back to its file and database entry.
#include "annotations/label_manager.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/query_results.h"
#include "imaging/crop.h"
#include "imaging/image.h"
#include "import_export_interface/edit_image_information.h"
#include "pages/image_standing_changes.h"
#include "pages/single_image_page.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kAuditCaptureImages = 10;
// The pixel data of the new image is written uncompressed.
constexpr int32_t kUncompressed = 2;

void SectionFailed(const char* text) { OSPMessageBoxWarning(OSPTranslate("Unable To Process Image Section"), "%s", OSPTranslate(text).GetString()); }

}  // namespace

void CPageViewImage::OnCreateImageFromSelection()
{
    if (!m_wrapper || !m_displayImage)
        return;
    const CRect selection = m_viewer.GetSelection();
    if (selection.IsRectEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("No Portion Of The Image Was Selected"), "%s",
                             OSPTranslate("You must first select a portion of the image before you can create a new "
                                          "image.  You can select a portion of the image by selecting 'Area Select' "
                                          "from the image's popout menu.")
                                 .GetString());
        return;
    }
    theAuditTrail.RecordDatasetEvent(kAuditCaptureImages, *m_wrapper, "Create new image from selection");
    // The labels as they are now: the save prompt may reload them.
    CLabelManagerImg moved;
    if (m_labels)
        m_labels->CopyLabelsTo(moved);
    SaveChanges(FALSE, FALSE);
    // The prompt has disposed of the working image; nothing is left to ask
    // about when the new image is loaded.
    m_workingImage = nullptr;
    m_imageModified = FALSE;
    m_datasetModified = FALSE;
    if (m_labels)
        m_labels->SetModified(FALSE);

    std::unique_ptr<COIPImage> cut(
        OIPCrop(m_displayImage, selection.left, selection.top, selection.right, selection.bottom, nullptr));
    if (!cut) {
        SectionFailed("The selected section of the image could not be extracted into a new image.");
        return;
    }
    const Ko::Dicom::Dataset copy = m_wrapper->Clone();
    if (!copy.Get()) {
        SectionFailed("A new DICOM image object could not be created for the new image.");
        return;
    }
    auto image = std::make_unique<CKoDicomImageWrapper>();
    image->Attach(copy);
    image->SetImage(cut.release(), kUncompressed);
    image->modified = true;
    MakeDerivedInstance(*image, FALSE, nullptr);

    // Labels beyond the cut move with the others: they stay where they were
    // relative to the image content.
    moved.OffsetLabels(-selection.left, -selection.top);
    UINT size = 0;
    if (const std::unique_ptr<BYTE[]> blob = moved.SaveLabels(size); blob && size > 0)
        if (!SetImageLabelData(*image, blob.get(), size))
            OSPMessageBoxWarning(OSPTranslate("Unable To Save The Labels"), "%s",
                                 OSPTranslate("The image's labels could not be added to the DICOM image.").GetString());

    CKoDicomImageWrapper* added = image.release();
    CKoDicomImageWrapperList& images = GetImages();
    images.Add(added);
    images.ClearSelection();
    images.SelectWrapper(added, true, TRUE);
    added->ReloadImages(nullptr, FALSE);
    added->SelectFrame(0, true, TRUE);
    BuildThumbnails();
    LoadCurrentImage();
}

void CPageViewImage::OnEditImageInformation()
{
    if (!theConfiguration.m_displayDataCorrection || !m_wrapper)
        return;
    if (!CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    CKoDicomImageWrapper* current = m_wrapper;
    if (current->fileName.IsEmpty() && !current->modified && !theConfiguration.m_keepRetrievedImages &&
        OSPMessageBoxYesNoResult(OSPTranslate("Saving Image Modifications Disabled"), "%s",
                           OSPTranslate("Due to your current preference settings, modifications to this image may "
                                        "not be saved or forwarded.  Are you sure that you want to edit the image "
                                        "anyway?")
                               .GetString()) != IDYES)
        return;
    // The dataset as it was, put back when the operator abandons the edit.
    const Ko::Dicom::Dataset before = current->Clone();
    CKoDicomImageWrapperList edited;
    edited.Add(current);
    BOOL changed = FALSE;
    const INT_PTR result = qm::import_export::RunEditImageInformation(
        this, edited, qm::import_export::GetCurrentEditingRights(), changed);
    // The list borrows the open list's wrapper: it must not delete it.
    edited.RemoveAll();
    if (result != IDOK || !changed)
        return;

    CString problems;
    if (!CheckLocalConsistency(*current, GetImages(), problems, "\n") &&
        OSPMessageBoxYesNoResult(OSPTranslate("Edit Image(s)"),
                           OSPTranslate("Please note that a potential problem was detected with the information you "
                                        "edited with regards to other images in the study/series.  Did you still "
                                        "want to continue with making these modifications?\n\nThe potential "
                                        "problem(s) detected are:\n%s")
                               .GetString(),
                           problems.GetString()) != IDYES) {
        if (before.Get())
            static_cast<Ko::Dicom::Dataset&>(*current) = before;
        return;
    }
    // An image held only in memory keeps the edit there.
    if (current->fileName.IsEmpty())
        return;
    if (!qm::pages::SaveImageFileAndEntry(*current))
        return;
    {
        COSPStatusIndicator indicator(OSPTranslate("Looking for changes"));
        current->ReloadImages(COSPStatus::GetPositionCallback(indicator.GetLevel()), TRUE);
    }
    BuildThumbnails();
    LoadCurrentImage();
}
