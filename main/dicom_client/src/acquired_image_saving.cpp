#include "dicom_client/acquired_image_saving.h"

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_client/fall_bin.h"
#include "platform/ui/file_dialog.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kExplorerStyle = 0x00080000;

BOOL WriteDataset(const Ko::Dicom::Dataset& dataset, const char* path)
{
    CKoDicomImageWrapper wrapper;
    wrapper.Attach(dataset);
    return wrapper.SaveAs(path);
}

}  // namespace

BOOL SaveImageToFallbinFolder(const Ko::Dicom::Dataset& dataset)
{
    const bool enabled =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_autoSaveToFallBin != 0; });
    if (!enabled)
        return FALSE;
    // The fall bin writes the copy whole under a temporary name and links it
    // under its UID name (or the first free "DICOM" name) exclusively.
    return SaveToFallbin(dataset);
}

BOOL AskWhereToSaveImage(const Ko::Dicom::Dataset& dataset)
{
    OSPMessageBoxWarning(OSPTranslate("Unable To Save Image"), "%s",
                         OSPTranslate("The image could not be saved to any of the imaging paths.  Please specify "
                                      "where this file should be saved.")
                             .GetString());
    for (;;) {
        const CString initial =
            theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_lastImageSaveAsPath; });
        CFileDialog dialog(FALSE, "DIC", initial, OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | kExplorerStyle,
                           OSPTranslate("All Files (*.*)|*.*|Dicom Images (*.dcm, *.dic)|*.dcm; *.dic||"));
        if (dialog.DoModal() == IDOK && !dialog.GetPathName().IsEmpty()) {
            const CString path = dialog.GetPathName();
            theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_lastImageSaveAsPath = path; });
            return WriteDataset(dataset, path);
        }
        if (OSPMessageBoxYesNo(OSPTranslate("Discard The Image?"), "%s",
                               OSPTranslate("If you cancel this operation then the image will be discarded.  Are "
                                            "you sure you want to discard this image?")
                                   .GetString()))
            return FALSE;
    }
}

BOOL SaveAcquiredImageToImagingPaths(const ImageStoreContext& store, const ImageStoreRequest& request,
                                     CString* storedPath)
{
    const Ko::Dicom::Dataset& dataset = request.dataset;
    // A wrapper that never got an image holds a dataset without values.
    if (!dataset || IsDatasetEmpty(dataset, TRUE))
        return FALSE;
    const ImageStoreResult stored = theImageDatabase.StoreImage(store, request);
    if (stored.Stored()) {
        if (storedPath)
            *storedPath = stored.path;
        return TRUE;
    }
    OSPLastError = stored.message;
    if (SaveImageToFallbinFolder(dataset))
        return TRUE;
    return AskWhereToSaveImage(dataset);
}
