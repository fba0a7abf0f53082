/*
 * Stores an edited image again and tells the operator what went wrong. WriteBackStoredImage stores
 * the wrapper, hands the result to TellStoreOfChangedImage for the warnings, and then queues the
 * image when automatic storing is on. An unwritten file ends the work with FALSE; a failed
 * database entry or queue entry brings a warning, but the result stays TRUE.
 */
#include "pages/stored_image_write_back.h"

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "pages/pages_image_store.h"
#include "shell/main_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

void KeepAsOperatorsImage(const char* sopInstanceUid)
{
    if (IQuillmossKRMDlg* dialog = QMGetMainDialog())
        dialog->KeepTemporaryRetrievedImage(sopInstanceUid);
}

BOOL TellStoreOfChangedImage(const CKoDicomImageWrapper& wrapper, const ImageStoreResult& result, bool fileRequired)
{
    // With fileRequired false an unwritten file does not end the function here, and Stored() alone
    // decides whether a warning appears.
    if (fileRequired && !result.fileWritten) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"),
                             OSPTranslate("The target image file could not be saved.\n\n%s").GetString(),
                             result.message.GetString());
        return FALSE;
    }
    if (!result.Stored())
        OSPMessageBoxWarning(OSPTranslate("Unable To Update Database Entry"), "%s",
                             OSPTranslate("The corresponding database entry could not be updated.  You may be "
                                          "required to update the patient database manually before the changes "
                                          "will taken effect.")
                                 .GetString());
    // Reached after a failed database update too. The temporary string lives until the end of this
    // statement, so its pointer is good just for the call.
    KeepAsOperatorsImage(GetDicomString(wrapper, 0x00080018));
    return TRUE;
}

BOOL WriteBackStoredImage(CKoDicomImageWrapper& wrapper)
{
    ImageStoreRequest request;
    request.dataset = wrapper;
    request.origin = ImageOrigin::EditedImage;
    // Queued below, where a record that cannot be made has its own warning.
    request.forwarding = ImageForwarding::Never;
    const ImageStoreContext& store = qm::pages::PagesImageStore();
    if (!TellStoreOfChangedImage(wrapper, theImageDatabase.StoreImage(store, request), true))
        return FALSE;
    // The image is queued after its file has been written, and a failure here does not undo the
    // storing.
    if (store.settings.IsAutoStoreEnabled() && !store.forwardingQueue.QueueImage(wrapper, nullptr, nullptr, 0))
        OSPMessageBoxWarning(OSPTranslate("Unable To Schedule Modified Image To Be Stored"), "%s",
                             OSPTranslate("The image could not be added to the list of images that is to be "
                                          "stored.  This image entry will have to be added manually.")
                                 .GetString());
    return TRUE;
}

}  // namespace qm::pages
