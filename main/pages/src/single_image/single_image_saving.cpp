/*
 * Decides whether the changes made to an image are to be saved and carries the save through.
 * SaveSingleImageChanges lets CommitViewerAdjustments find out if there is anything to save, asks
 * the user, then updates the dataset and either derives a new instance or writes back the stored
 * one. SaveImageCommand wraps this for the explicit command and afterwards prepares the caller for
 * further editing. The pointers in SingleImageSaving lead into the caller's own fields, so the
 * working image and flags change there directly.
 */
#include "pages/single_image_saving.h"

#include <filesystem>
#include <memory>

#include "annotations/label_manager.h"
#include "annotations/undo_redo.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/failed_store_queue.h"
#include "databases/image_database.h"
#include "databases/permissions.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/revision_history.h"
#include "imaging/image.h"
#include "import_export_interface/image_retrieval.h"
#include "pages/image_standing.h"
#include "pages/retrieved_images_settings.h"
#include "pages/stored_image_write_back.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr DWORD kAuditExportImages = 5;
constexpr DWORD kAuditLabelsModified = 25;
constexpr DWORD kAuditImageModified = 26;
constexpr int32_t kCompressionForSaving = 2;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kOperatorsName = 0x00081070;

// Returns a copy of the options, so values taken from it stay the same even if the configuration
// changes while a question is on the screen.
CProgramConfigurationFields Options()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
}

// Also clears the caller's pointer, so the page cannot delete the image a second time.
void DropWorkingImage(SingleImageSaving& saving)
{
    if (saving.workingImage) {
        delete *saving.workingImage;
        *saving.workingImage = nullptr;
    }
}

// A flag the caller did not supply counts as not set.
BOOL Flag(const BOOL* flag) { return flag && *flag; }

BOOL LabelsModified(const SingleImageSaving& saving) { return saving.labels && saving.labels->IsModified(); }

// Derived saving keeps the original untouched; which images it applies to
// is the "Modified Image Saving" option's choice.
BOOL ShouldDerive(const CKoDicomImageWrapper& wrapper, int32_t option)
{
    const BOOL derived = IsDerivedImage(wrapper);
    // Option 2 derives from everything, 4 only from originals, so that a derivative is
    // overwritten, and 3 looks at the queues as well. Any other value overwrites in place.
    switch (option) {
    case 2: return TRUE;
    case 4: return !derived;
    case 3: {
        if (!derived)
            return TRUE;
        // A derivative that has not been forwarded yet may still be corrected in place.
        const CString uid = GetDicomString(wrapper, kSopInstanceUid);
        // A derivative found in either queue gives FALSE and is overwritten; one found in neither
        // counts as forwarded and gives TRUE, so a further derivative is made from it.
        return !theToStoreDatabase.IsImageQueued(uid) && !theFailedStoresDatabase.HasImage(uid);
    }
    default: return FALSE;
    }
}

BOOL WriteLabels(SingleImageSaving& saving)
{
    CKoDicomImageWrapper& wrapper = *saving.wrapper;
    theAuditTrail.RecordDatasetEvent(kAuditLabelsModified, wrapper, "Saving modified labels");
    UINT size = 0;
    const std::unique_ptr<BYTE[]> blob = saving.labels->SaveLabels(size);
    // No labels still give the blob's signature; no blob at all means it
    // could not be made, and the stored labels are kept rather than lost.
    if (!blob)
        return FALSE;
    // The buffer belongs to this function and is freed on return, after the call is done with it.
    if (!SetImageLabelData(wrapper, blob.get(), size)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save The Labels"), "%s",
                             OSPTranslate("The image's labels could not be added to the DICOM image.").GetString());
        return FALSE;
    }
    return TRUE;
}

// Deriving turns the open wrapper into the new instance, so the original would disappear from the
// open images. It is fetched from the local database again unless another entry already has its
// UID.
void KeepOriginalOpen(const SingleImageSaving& saving, const CString& originalUid)
{
    if (!saving.openImages)
        return;
    const CKoDicomImageWrapperList& list = *saving.openImages;
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i) && list.GetAt(i)->MatchesSopInstanceUid(originalUid))
            return;
    RetrieveFromLocalDatabase(GetDicomString(*saving.wrapper, 0x0020000D), GetDicomString(*saving.wrapper, 0x0020000E),
                              originalUid, *saving.openImages, FALSE);
}

// The indicator stays up until the function returns, so it also covers the rebuilding of the
// thumbnails, which is skipped if the caller gave no callback.
void Reload(SingleImageSaving& saving)
{
    COSPStatusIndicator indicator(OSPTranslate("Updating image"));
    saving.wrapper->ReloadImages(COSPStatus::GetPositionCallback(indicator.GetLevel()), TRUE);
    if (saving.rebuildThumbnails)
        saving.rebuildThumbnails();
}

// The undo history's operations as the image's one revision item; the
// audit trail's text of them.
CString RecordProcessingHistory(const SingleImageSaving& saving, CKoDicomImageWrapper& wrapper)
{
    CString auditText;
    // Without a history the text is empty, and the caller then leaves out the audit entry for the
    // operations.
    if (!saving.history)
        return auditText;
    CStringArray operations;
    saving.history->GetUndoDescriptions(operations, TRUE);
    const CString user = GetCurrentUserName();
    // Null: the first entry makes the save's one revision item.
    Ko::Dicom::Dataset revision(nullptr);
    for (INT_PTR i = 0; i < operations.GetSize(); ++i) {
        // The same revision object is passed on every turn, so the operations gather in one item.
        // Two operations described as Flip and Rotate give the text "Flip; Rotate".
        RecordImageOperation(wrapper, user, 0, operations[i], revision);
        if (!auditText.IsEmpty())
            auditText += "; ";
        auditText += operations[i];
    }
    return auditText;
}

// Modified labels go with the image always, or after the question.
void SaveLabelsIfWanted(SingleImageSaving& saving)
{
    // Value 2 stores the labels without asking, 1 asks first, and others leave them out. The
    // result of WriteLabels is not used, so a label failure does not stop the image from being
    // saved.
    const int32_t labelSaving = theConfiguration.m_imageLabelSaving;
    if (LabelsModified(saving) &&
        (labelSaving == 2 ||
         (labelSaving == 1 &&
          OSPMessageBoxYesNo(OSPTranslate("Save Image Labels"), "%s",
                             OSPTranslate("The labels have been modified.  Did you want to save the label "
                                          "modifications with the image?")
                                 .GetString()))))
        WriteLabels(saving);
}

}  // namespace

// Works as a gate: TRUE means that a change exists and may be saved. Pending viewer adjustments
// are applied only after the checks have passed, so pixels are not altered for a save that will
// not happen.
BOOL CommitViewerAdjustments(SingleImageSaving& saving, BOOL explicitSave)
{
    if (!explicitSave && theConfiguration.m_requireManualImageSave)
        return FALSE;
    // Label edits count only if label saving is switched on at all; otherwise they would raise a
    // question whose answer could not store them.
    const BOOL labelChange = theConfiguration.m_imageLabelSaving != 0 && LabelsModified(saving);
    if (!Flag(saving.datasetModified) && !Flag(saving.imageModified) && !saving.pendingBrightnessContrast &&
        !saving.pendingGamma && !labelChange)
        return FALSE;
    // For retrieved images, option 0 turns saving off. An original must also be present in the
    // image database, while a derived image may go on without an entry there.
    if (saving.retrievedSource && saving.wrapper) {
        if (Options().m_modifiedImageSaving == 0)
            return FALSE;
        const CString uid = GetDicomString(*saving.wrapper, kSopInstanceUid);
        if (!IsDerivedImage(*saving.wrapper) && !theImageDatabase.FindImage(uid, nullptr))
            return FALSE;
    }
    if ((saving.pendingBrightnessContrast || saving.pendingGamma) && saving.applyAdjustments)
        saving.applyAdjustments(saving.pendingBrightnessContrast, saving.pendingGamma);
    // Cleared even if no callback was given, so the same adjustment is not offered twice.
    saving.pendingBrightnessContrast = FALSE;
    saving.pendingGamma = FALSE;
    return TRUE;
}

// Gives up the caller's working image on each path, by deleting it or by handing it to the
// wrapper. noReload leaves out the refresh at the end, and explicitSave gets past the manual
// saving option.
SingleImageSaveResult SaveSingleImageChanges(SingleImageSaving& saving, BOOL noReload, BOOL explicitSave)
{
    CKoDicomImageWrapper* wrapper = saving.wrapper;
    if (!wrapper || !CommitViewerAdjustments(saving, explicitSave)) {
        DropWorkingImage(saving);
        return SingleImageSaveResult::NothingToSave;
    }
    // Read now because deriving gives the wrapper another identity, while the file lookup and
    // KeepOriginalOpen still need the original one.
    const CString originalUid = GetDicomString(*wrapper, kSopInstanceUid);
    if (!OSPMessageBoxYesNo(OSPTranslate("The Image Was Modified"), "%s",
                            OSPTranslate("You applied one or more changes to this image.  Did you want to save the "
                                         "changes you made to this image?\n\nPlease note that once these changes "
                                         "have been applied, they cannot be undone.")
                                .GetString())) {
        DropWorkingImage(saving);
        return SingleImageSaveResult::Declined;
    }
    const CProgramConfigurationFields options = Options();
    // Checked only for retrieved images, and only after the user has agreed, so a permission
    // question does not come up for changes that are thrown away anyway.
    if (saving.retrievedSource &&
        !CheckPermission(options.m_modifiedSavingNeedsPermission, KRM_PERM_SAVING_MODIFIED_IMAGES, FALSE)) {
        DropWorkingImage(saving);
        return SingleImageSaveResult::Declined;
    }

    const BOOL imageModified = Flag(saving.imageModified);
    COIPImage* working = saving.workingImage ? *saving.workingImage : nullptr;
    // From here the image belongs to this function and then to the wrapper, so the caller must no
    // longer reach it.
    if (saving.workingImage)
        *saving.workingImage = nullptr;
    if (imageModified && working) {
        // Without a dataset the wrapper refuses the image and does not take it.
        const BOOL taken = !!*wrapper;
        if (!taken)
            delete working;
        // If the image was not taken it has just been deleted, and the order of the test keeps
        // SetImage from being called with it. If SetImage itself fails, the wrapper already has
        // the image, so it is not deleted here.
        if (!taken || !wrapper->SetImage(working, kCompressionForSaving)) {
            // Copied at once, since building and showing the message could replace the last error.
            const CString reason = OSPLastError;
            OSPMessageBoxWarning(OSPTranslate("Unable To Save File"),
                                 OSPTranslate("The target image file could not be saved.\n\n%s").GetString(),
                                 reason.GetString());
            return SingleImageSaveResult::Failed;
        }
    } else {
        // The pixels did not change, so the copy is not needed; a null pointer is harmless here.
        delete working;
    }

    // Revision items, labels and the content date all go into the dataset, so they have to be in
    // place before it is written back.
    const CString auditText = RecordProcessingHistory(saving, *wrapper);
    SaveLabelsIfWanted(saving);

    SetContentDateTimeToNow(*wrapper);

    const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), originalUid);
    if (path.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"), "%s",
                             OSPTranslate("The target image file name could not be determined!").GetString());
        return SingleImageSaveResult::Failed;
    }
    std::error_code error;
    // The form with an error code does not throw, and a path that cannot be examined counts as
    // missing. Without a stored file there is nothing to overwrite, so the changes are not written
    // to disk and the result says so.
    if (!std::filesystem::exists(path.GetString(), error)) {
        if (!noReload)
            Reload(saving);
        return SingleImageSaveResult::NotWritten;
    }

    // Only changed pixels can lead to a new instance. With option 2 and nothing but a label
    // edited, derive is FALSE and the stored image is written back.
    const BOOL derive = imageModified && ShouldDerive(*wrapper, options.m_modifiedImageSaving);
    if (derive) {
        MakeDerivedInstance(*wrapper, FALSE, nullptr);
        SetDicomString(*wrapper, kOperatorsName, GetCurrentUserName(), TRUE);
    } else {
        // The entry follows the file: a View compares its Content Date
        // with the answers, and one left behind would take the clinic's
        // own image for a later copy to store again.
        if (!WriteBackStoredImage(*wrapper))
            return SingleImageSaveResult::Failed;
    }
    // Comes after the write, so a failed write back leaves no entry claiming a save. The first
    // entry lists the operations, if there were any, and the second tells how the image was saved.
    if (!auditText.IsEmpty())
        theAuditTrail.RecordDatasetEvent(kAuditImageModified, *wrapper, auditText);
    theAuditTrail.RecordDatasetEvent(kAuditImageModified, *wrapper,
                                     derive ? "Save derivative image" : "Save modified image");
    if (derive) {
        wrapper->modified = true;
        KeepOriginalOpen(saving, originalUid);
    }
    if (!noReload)
        Reload(saving);
    return derive ? SingleImageSaveResult::Derived : SingleImageSaveResult::Overwritten;
}

// Checks the permission and records the command before it saves, so the audit entry is there even
// if the user then declines. Passing TRUE for explicitSave lets the save run although manual
// saving is required.
SingleImageSaveResult SaveImageCommand(SingleImageSaving& saving)
{
    const BOOL guarded =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_imageExportNeedsPermission; });
    if (!CheckPermission(guarded, KRM_PERM_SAVING_MODIFIED_IMAGES, FALSE))
        return SingleImageSaveResult::Declined;
    theAuditTrail.RecordDatasetEvent(kAuditExportImages,
                                     saving.wrapper ? static_cast<const Ko::Dicom::Dataset&>(*saving.wrapper)
                                                    : Ko::Dicom::Dataset(),
                                     "Save image");
    const SingleImageSaveResult result = SaveSingleImageChanges(saving, FALSE, TRUE);
    // NotWritten is included because the changes were accepted and only the stored file was
    // missing.
    const BOOL saved = result == SingleImageSaveResult::Overwritten || result == SingleImageSaveResult::Derived ||
                       result == SingleImageSaveResult::NotWritten;
    if (saved && saving.wrapper && saving.workingImage) {
        // The saved image is the one to go on from.
        if (const COIPImage* frame = saving.wrapper->GetFrameImage(0))
            *saving.workingImage = frame->Clone(TRUE);
        // Flags, history and label mark are reset together, so leaving the page does not ask again
        // about changes that are already saved. After a declined or failed save they are left as
        // they are.
        if (saving.imageModified)
            *saving.imageModified = FALSE;
        if (saving.datasetModified)
            *saving.datasetModified = FALSE;
        if (saving.history)
            saving.history->ClearAll();
        if (saving.labels)
            saving.labels->SetModified(FALSE);
    }
    return result;
}

}  // namespace qm::pages
