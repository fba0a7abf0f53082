/*
 * Stores the modified images of a list, takes them out of the fall bin and queues them for the
 * chosen storage servers. A failed save ends the run with FALSE, while failed queueing is gathered
 * and shown once at the end. The modified flag is cleared as soon as an image is stored, so a call
 * repeated after a failure goes on with those still unsaved. FinishCapture is reached on the
 * successful ways out.
 */
#include "pages/modified_image_saving.h"

#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/fall_bin.h"
#include "pages/image_standing.h"
#include "pages/pages_image_store.h"
#include "shell/application_command_line.h"
#include "dicom_client/acquired_image_saving.h"
#include "capture/capture_session.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

constexpr DWORD kAuditCaptureImages = 10;
constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kModality = 0x00080060;

BOOL FallbinEnabled()
{
    return theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_autoSaveToFallBin != 0; });
}

// The capture is over once its images are all stored: the technicians'
// check, the bridged caller's answer and the dialog's unsaved flag.
void FinishCapture(const ModifiedImageSaving& saving)
{
    if (theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_captureIntegrityChecks != 0; }))
        OSPGetCaptureSession().CheckFallbinLeftovers();
    if (theCommandLine.IsBridgedCapturePending())
        theCommandLine.SetResult("Success");
    if (saving.clearUnsaved)
        saving.clearUnsaved();
}

BOOL ForwardingPrevented(const CKoDicomImageWrapper& wrapper)
{
    // Copied in one read, so that both settings below come from the same state of the
    // configuration.
    const CProgramConfigurationFields f = theConfiguration.Read([](const CProgramConfigurationFields& c) { return c; });
    if (f.m_preventForwardingGhosted && IsGhostedImage(wrapper))
        return TRUE;
    return f.m_preventForwardingRetaken && IsRetakenImage(wrapper);
}

}  // namespace

BOOL SaveModifiedImages(CKoDicomImageWrapperList& images, const ModifiedImageSaving& saving)
{
    // With nothing to save, the fall bin is still cleared of these images, and the capture is
    // ended if the session counts any image.
    if (!images.IsAnyModified()) {
        if (FallbinEnabled())
            RemoveListFromFallbin(&images, FALSE, FALSE);
        if (OSPGetCaptureSession().GetImagesInCapture() > 0)
            FinishCapture(saving);
        return TRUE;
    }

    COSPStatusIndicator indicator(OSPTranslate("Saving Images"));
    CString queueFailures;
    const INT_PTR count = images.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        indicator.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        CKoDicomImageWrapper* wrapper = images.GetAt(i);
        // Stamps and thumbnails are passed over even when modified, and their flag stays set.
        if (!wrapper || !wrapper->modified || IsStampOrThumbnail(*wrapper))
            continue;
        theAuditTrail.RecordDatasetEvent(kAuditCaptureImages, *wrapper, GetDicomString(*wrapper, kModality));
        const BOOL prevented = ForwardingPrevented(*wrapper);
        ImageStoreRequest request;
        request.dataset = *wrapper;
        request.origin = ImageOrigin::EditedImage;
        if (prevented)
            request.forwarding = ImageForwarding::Never;
        CString stored;
        if (!SaveAcquiredImageToImagingPaths(qm::pages::PagesImageStore(), request, &stored)) {
            // Copied before the translation and the message box, so that no later error can
            // replace the text.
            const CString reason = OSPLastError;
            OSPMessageBoxWarning(OSPTranslate("Unable To Save Images!!!"),
                                 OSPTranslate("The acquired images could not be saved!  %s").GetString(),
                                 reason.GetString());
            // Images stored before this one stay stored. FinishCapture is not run, so the dialog
            // keeps its unsaved flag.
            return FALSE;
        }
        // The fall bin's copy goes once the image is stored, not before: a failed save leaves it
        // there.
        if (FallbinEnabled())
            RemoveFromFallbin(*wrapper, FALSE, TRUE);
        wrapper->modified = false;
        wrapper->fileName = stored;
        const CString uid = GetDicomString(*wrapper, kSopInstanceUid);
        // An image that must not be forwarded gets an empty server list here, besides the Never
        // given to the store request above.
        for (const CString& server : prevented ? std::vector<CString>{} : saving.storageServers) {
            // The queue's own reason stays in OSPLastError; the operator
            // still has to learn that this image will not reach the server.
            if (!theToStoreDatabase.QueueImage(*wrapper, server, nullptr, 0))
                queueFailures.AppendFormat("\n%s -> %s", uid.GetString(), server.GetString());
        }
    }
    indicator.SetPosition(1.0);
    if (!queueFailures.IsEmpty())
        OSPMessageBoxWarning(OSPTranslate("Unable To Schedule Images To Be Stored"), "%s%s",
                             OSPTranslate("These images could not be added to the list of images that are to be "
                                          "stored on the chosen servers; they will have to be sent manually:")
                                 .GetString(),
                             queueFailures.GetString());
    // Reached with queue failures too, since the images themselves are stored by then.
    FinishCapture(saving);
    indicator.End();
    return TRUE;
}

}  // namespace qm::pages
