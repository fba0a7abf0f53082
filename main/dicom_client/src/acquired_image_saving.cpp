/*
 * Tries to keep a new image in one place after another: the image database, then the fall bin,
 * then a file the operator picks. A later place is tried only when the earlier one did not take
 * the image, and the first success ends the walk. The database's refusal text still reaches the
 * caller when a later place succeeds.
 */
#include "dicom_client/acquired_image_saving.h"

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/unsaved_image_question.h"
#include "utility/last_error.h"

namespace {

BOOL WriteDataset(const Ko::Dicom::Dataset& dataset, const char* path)
{
    CKoDicomImageWrapper wrapper;
    wrapper.Attach(dataset);
    return wrapper.SaveAs(path);
}

}  // namespace

BOOL SaveImageToFallbinFolder(const Ko::Dicom::Dataset& dataset, const CProgramConfiguration& settings)
{
    const bool enabled =
        settings.Read([](const CProgramConfigurationFields& f) { return f.m_autoSaveToFallBin != 0; });
    // Switched off counts as not saved, so SaveAcquiredImageToImagingPaths goes on to ask the
    // operator.
    if (!enabled)
        return FALSE;
    // The fall bin writes the copy whole under a temporary name and links it
    // under its UID name (or the first free "DICOM" name) exclusively.
    return SaveToFallbin(dataset);
}

BOOL AskWhereToSaveImage(const Ko::Dicom::Dataset& dataset)
{
    const CString offered =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_lastImageSaveAsPath; });
    const CString path = GetUnsavedImageQuestion().ChooseFileForUnsavedImage(offered);
    if (path.IsEmpty())
        return FALSE;
    // Remembered before the write, so the chosen path is offered next time even if this write
    // fails.
    theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_lastImageSaveAsPath = path; });
    return WriteDataset(dataset, path);
}

BOOL SaveAcquiredImageToImagingPaths(const ImageStoreContext& store, const ImageStoreRequest& request,
                                     CString* storedPath, CString* storeMessage)
{
    const Ko::Dicom::Dataset& dataset = request.dataset;
    // A wrapper that never got an image holds a dataset without values.
    if (!dataset || IsDatasetEmpty(dataset, TRUE))
        return FALSE;
    const ImageStoreResult stored = theImageDatabase.StoreImage(store, request);
    if (stored.Stored()) {
        // Filled only when the database took the image; after the fall bin or a chosen file the
        // caller's string is left as it was.
        if (storedPath)
            *storedPath = stored.path;
        return TRUE;
    }
    OSPLastError = stored.message;
    if (storeMessage)
        *storeMessage = stored.message;
    if (SaveImageToFallbinFolder(dataset, store.settings))
        return TRUE;
    return AskWhereToSaveImage(dataset);
}
