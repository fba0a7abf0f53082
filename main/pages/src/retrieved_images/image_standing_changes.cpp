// The changes the drop targets make to one image: its ghosted or retaken
// standing toggled and written back to its file and database entry, or the
// image deleted everywhere, each with its audit event.
#include <filesystem>

#include "capture/retake_reason_dlg.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/full_images.h"
#include "pages/image_standing.h"
#include "pages/image_standing_changes.h"
#include "pages/pages_image_store.h"
#include "pages/stored_image_write_back.h"
#include "shell/quillmoss_dlg.h"
#include "shell/validation_box_dlg.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr DWORD kAuditImageGhosted = 21;
constexpr DWORD kAuditImageRetaken = 22;
constexpr DWORD kAuditImageStandard = 23;
constexpr DWORD kAuditImageDeleted = 24;

}  // namespace

namespace qm::pages {

void ToggleImageStanding(CKoDicomImageWrapper& wrapper, ::ImageStanding toggled, CWnd* parent)
{
    const BOOL retake = toggled == ::ImageStanding::Retaken;
    // Decided on the standing before any change.
    const BOOL makeNormal = retake ? HasRetakenTerm(wrapper) : IsGhostedImage(wrapper);
    if (makeNormal) {
        theAuditTrail.RecordDatasetEvent(kAuditImageStandard, wrapper, "");
        WriteImageStanding(wrapper, ::ImageStanding::Normal);
    } else if (!retake) {
        theAuditTrail.RecordDatasetEvent(kAuditImageGhosted, wrapper, "");
        WriteImageStanding(wrapper, ::ImageStanding::Ghosted);
    } else {
        theAuditTrail.RecordDatasetEvent(kAuditImageRetaken, wrapper, "");
        if (theConfiguration.m_requireRetakeReasons) {
            qm::capture::CRetakeReasonDlg dialog(parent);
            dialog.m_image = wrapper.GetFrameImage(0);
            dialog.DoModal();
            // The comment's own wording ("Retaken for: ...") is added there.
            SetRetakenReason(wrapper, dialog.m_reason, FALSE);
        }
        WriteImageStanding(wrapper, ::ImageStanding::Retaken);
    }
}

BOOL SaveImageFileAndEntry(CKoDicomImageWrapper& wrapper)
{
    // The store writes the database's own file (and gives an image whose
    // entry was lost its entry back); a file elsewhere that the image came
    // from is written first, and only a stored image's entry follows it.
    const CString stored =
        CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), GetDicomString(wrapper, 0x00080018));
    const BOOL ownFile = wrapper.fileName.CompareNoCase(stored) == 0;
    if (!ownFile && !wrapper.Save()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"),
                             OSPTranslate("The target image file could not be saved.\n\n%s").GetString(),
                             OSPLastError.GetString());
        return FALSE;
    }
    ImageStoreRequest request;
    request.dataset = wrapper;
    request.origin = ImageOrigin::EditedImage;
    request.mode = ownFile ? ImageStoreMode::AddOrReplace : ImageStoreMode::ReplaceOnly;
    return TellStoreOfChangedImage(wrapper, theImageDatabase.StoreImage(qm::pages::PagesImageStore(), request),
                                   ownFile);
}

BOOL WriteBackChangedImage(CKoDicomImageWrapper& wrapper)
{
    // A newly captured image not saved yet changes in memory only.
    if (wrapper.fileName.IsEmpty())
        return TRUE;
    if (!SaveImageFileAndEntry(wrapper))
        return FALSE;
    COSPStatusIndicator indicator(OSPTranslate("Updating Images"));
    wrapper.ReloadImages(COSPStatus::GetPositionCallback(indicator.GetLevel()), TRUE);
    return TRUE;
}

BOOL MayDeleteImages(BOOL confirmPermission)
{
    if (theConfiguration.m_imageDeletionPolicy == 0) {
        OSPMessageBoxInfo(OSPTranslate("Delete Image"), "%s",
                          OSPTranslate("Deletion of images is currently disabled.  To enable deletion of images, you "
                                       "need to enable the 'Image Deletion' options in the Preferences.")
                              .GetString());
        return FALSE;
    }
    return CheckPermission(theConfiguration.m_imageDeletionNeedsPermission, KRM_PERM_IMAGE_DELETION,
                           confirmPermission);
}

BOOL ConfirmImageDeletion(CWnd* parent)
{
    const CString question = OSPTranslate("Are you absolutely sure you want to delete this image or images?");
    if (theConfiguration.m_imageDeletionConfirmation == 1) {
        CValidationBoxDlg validation(parent);
        validation.m_question = question;
        return validation.DoModal() == IDOK;
    }
    return OSPMessageBoxYesNo(OSPTranslate("Delete Image"), "%s", question.GetString());
}

BOOL DeleteImageEverywhere(CKoDicomImageWrapper& wrapper)
{
    const CString uid = GetDicomString(wrapper, kSopInstanceUid);
    _KRMImageRecord record{};
    const BOOL inDatabase = !uid.IsEmpty() && theImageDatabase.FindImage(uid, &record);
    if (theConfiguration.m_imageDeletionPolicy == 1 && inDatabase) {
        OSPMessageBoxInfo(OSPTranslate("Delete Image"),
                          OSPTranslate("Image '%s' cannot be deleted (only newly acquired images can currently be "
                                       "deleted).  To enable deletion of images, you need to enable the 'Image "
                                       "Deletion' options in the Preferences.")
                              .GetString(),
                          uid.GetString());
        return FALSE;
    }
    const BOOL recycle = theConfiguration.m_imageDeletionAction == 0;
    const CString file =
        inDatabase ? CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid) : CString();
    OSPLastError.Empty();
    // Also takes the image out of the forwarding queues, where a capture not
    // stored yet may stand too.
    const BOOL deleted = theImageDatabase.DeleteImage(uid, recycle);
    // The database may answer success while the file stays; an image whose
    // file is still there would come back on the next rebuild.
    if (inDatabase && (!deleted || (!file.IsEmpty() && std::filesystem::exists(file.GetString())))) {
        OSPMessageBoxWarning(OSPTranslate("Delete Image"), "%s",
                             OSPLastError.IsEmpty() ? file.GetString() : OSPLastError.GetString());
        return FALSE;
    }
    RemoveFromFallbin(wrapper, recycle, FALSE);
    theAuditTrail.RecordDatasetEvent(kAuditImageDeleted, wrapper, "");
    return TRUE;
}

}  // namespace qm::pages
