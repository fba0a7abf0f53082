// Full images for image stamps.
#include "dicom_client/full_images.h"

#include <sys/stat.h>

#include <vector>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/patients_database.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/client_image_store.h"
#include "dicom_client/server_list.h"
#include "import_export_interface/image_retrieval.h"
#include "platform/ui/cursor.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"

namespace {

// Shared by the two functions below that can be handed a null wrapper, so both report it with the
// same text.
constexpr const char* kInvalidImage = "An invalid DICOM image object was encountered";

// The message ends with the text in OSPLastError, so the step that failed has to set that text
// before this is called.
void WarnNoFullImage()
{
    OSPMessageBoxWarning("Unable To Obtain The Full Images",
                         "The full image could not be obtained for the image stamp.  Your current operation can not "
                         "be completed.  %s",
                         OSPLastError.GetString());
}

// stat follows symbolic links, so a link to a regular file counts as a file. A directory, an empty
// path or a failing stat gives false.
bool IsFile(const CString& path)
{
    struct stat info {};
    return !path.IsEmpty() && stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

// If no entry can be built from the dataset, the patients database is left as it was.
void UpdatePatientsFrom(const Ko::Dicom::Dataset& dataset)
{
    _KRMImageEntry entry{};
    if (BuildImageEntryFromDataset(dataset, &entry))
        thePatientsDatabase.AddOrUpdateFromImageEntry(&entry);
}

// This yields a path whether or not a file is there, which is why the callers pass the result
// through IsFile before using it.
CString DatabaseFileOf(const char* sopInstanceUid)
{
    return CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), sopInstanceUid);
}

}  // namespace

// The null test comes first so that IsStampOrThumbnail is not asked about an empty dataset. An
// empty dataset answers FALSE, which ReplaceStampWithFullImage takes as nothing to replace.
BOOL IsImageStamp(const Ko::Dicom::Dataset& dataset)
{
    return dataset.Get() != nullptr && IsStampOrThumbnail(dataset);
}

// The source name chooses the route: a configured server first, then the two local database
// markers. Any other name leaves the list empty and ends in a null dataset, which callers must
// test for.
Ko::Dicom::Dataset GetFullImageFromSource(const char* studyUid, const char* seriesUid, const char* sopInstanceUid,
                                          const char* source, const char* additionalFolder, BOOL flag1, BOOL flag2,
                                          BOOL flag3)
{
    if (!source || !*source) {
        OSPLastError = "Unable to determine where the image came from.";
        return Ko::Dicom::Dataset(nullptr);
    }
    CKoDicomImageWrapperList images;
    const CString name(source);
    if (const CKoDicomServerEntry* found = theDicomServers().FindByName(name)) {
        // The retrieval works on its own copy of the entry, so it does not hold a pointer into the
        // server list while it runs.
        const CKoDicomServerEntry server = *found;
        // The background worker asks too: the values are read under the
        // configuration's reader lock.
        BOOL proxy = FALSE;
        {
            // The inner block ends before the retrieval starts, so the reader lock is not held
            // during a transfer.
            const auto lock = theConfiguration.ReaderLock();
            proxy = theConfiguration.m_enableProxyRetrieval != 0 && theConfiguration.UseProxyForServer(name);
        }
        // flag1, flag2 and flag3 reach only the direct server route; the proxy and the local
        // routes do not receive them.
        if (proxy)
            RetrieveThroughProxyServer(studyUid, seriesUid, sopInstanceUid, images, server, FALSE);
        else
            RetrieveFromDICOMServer(studyUid, seriesUid, sopInstanceUid, "", images, server, FALSE, flag1, flag2,
                                    flag3);
    } else if (name.CompareNoCase("<Local Database>") == 0) {
        RetrieveFromLocalDatabase(studyUid, seriesUid, sopInstanceUid, images, FALSE);
    } else if (name.CompareNoCase("<Local Database Ex>") == 0) {
        RetrieveFromAdditionalDatabases(additionalFolder ? additionalFolder : "", studyUid, seriesUid,
                                        sopInstanceUid, images, FALSE);
    }
    if (images.GetCount() == 0 || images.GetAt(0) == nullptr)
        return Ko::Dicom::Dataset(nullptr);
    // The first wrapper alone is used, and just its dataset part is returned; its frames and flags
    // go away with the local list.
    return Ko::Dicom::Dataset(*images.GetAt(0));
}

// Tries the cheapest way first: an image already downloaded, then one that arrives during the
// wait, then a retrieval of its own from the source noted in the wrapper.
Ko::Dicom::Dataset GetFullImageForStamp(CBackgroundImageDownloader* downloader, CKoDicomImageWrapper* wrapper)
{
    if (!wrapper) {
        OSPLastError = kInvalidImage;
        return Ko::Dicom::Dataset(nullptr);
    }
    const CString uid = GetDicomString(*wrapper, 0x00080018);
    if (downloader) {
        Ko::Dicom::Dataset taken = downloader->TakeDownloaded(uid);
        if (taken.Get() != nullptr)
            return taken;
        downloader->Forget(uid);
        downloader->WaitForDownload(TRUE);
        // Asked again after the wait, so an image that arrived in the meantime is used instead of
        // being retrieved a second time.
        taken = downloader->TakeDownloaded(uid);
        if (taken.Get() != nullptr)
            return taken;
    }
    // Reached without a downloader, or when it had nothing for this UID. The elements read are the
    // study and series instance UIDs.
    return GetFullImageFromSource(GetDicomString(*wrapper, 0x0020000D), GetDicomString(*wrapper, 0x0020000E), uid,
                                  wrapper->sourceName, wrapper->sourceDetail, TRUE, FALSE, TRUE);
}

// The return value and replaced say different things. TRUE with replaced FALSE means the wrapper
// was no stamp and needed nothing; FALSE means the full image was not obtained and the wrapper is
// unchanged.
BOOL ReplaceStampWithFullImage(CBackgroundImageDownloader* downloader, CKoDicomImageWrapper* wrapper,
                               BOOL showErrors, BOOL& replaced, BOOL decodeNow)
{
    replaced = FALSE;
    if (!wrapper) {
        OSPLastError = kInvalidImage;
        if (showErrors)
            WarnNoFullImage();
        return FALSE;
    }
    if (!IsImageStamp(*wrapper))
        return TRUE;
    CWaitCursor wait;
    Ko::Dicom::Dataset full = GetFullImageForStamp(downloader, wrapper);
    if (full.Get() == nullptr) {
        if (showErrors)
            WarnNoFullImage();
        return FALSE;
    }
    // The dataset alone changes: the frames, the texts and the flags of the
    // wrapper stay (ReloadImages decodes the new pixels into the same frames).
    const bool selected = wrapper->selected;
    static_cast<Ko::Dicom::Dataset&>(*wrapper) = full;
    wrapper->selected = selected;
    // Done before the store below, so the dataset handed to the database is the one the wrapper
    // keeps.
    NormaliseAnatomicCodes(*wrapper);
    const CString uid = GetDicomString(*wrapper, 0x00080018);
    const ImageStoreContext& store = DicomClientImageStore();
    const BOOL keep = store.settings.Read([](const CProgramConfigurationFields& fields) {
        return fields.m_keepRetrievedImages != 0;
    });
    if (keep) {
        _KRMImageRecord record{};
        // An image the database already knows is not stored again; its patient data is refreshed
        // and its existing file is linked to the wrapper.
        if (theImageDatabase.FindImage(uid, &record)) {
            UpdatePatientsFrom(*wrapper);
            const CString path = DatabaseFileOf(uid);
            if (IsFile(path))
                wrapper->fileName = path;
        } else {
            ImageStoreRequest request;
            request.dataset = *wrapper;
            request.origin = ImageOrigin::Retrieval;
            const ImageStoreResult result = theImageDatabase.StoreImage(store, request);
            if (result.Stored()) {
                wrapper->fileName = result.path;
                // The queue entry goes only after a successful store. The server text comes from
                // the newly assigned dataset, not from the stamp.
                theToStoreDatabase.DeleteImageForServer(uid, GetDicomString(*wrapper, 0xC0000001));
            } else {
                // A failed store is reported but does not undo the replacement, because the
                // wrapper already holds the full image.
                OSPMessageBoxInfo("Unable To Store Image Warning", "%s", result.message.GetString());
            }
        }
    } else {
        UpdatePatientsFrom(*wrapper);
    }
    // Runs whatever the keep setting was: with it off, an image stored earlier still gets its
    // database file. If there is no such file, the previous fileName stays.
    const CString path = DatabaseFileOf(uid);
    if (IsFile(path))
        wrapper->fileName = path;
    // A caller that passes FALSE has to call ReloadImages itself, as ReplaceStampsInList does;
    // until then the frames still come from the stamp.
    if (decodeNow)
        wrapper->ReloadImages(nullptr, FALSE);
    replaced = TRUE;
    return TRUE;
}

// Stops at the first failure, but wrappers replaced before it stay replaced. anyReplaced is only
// ever set to TRUE here, so the caller must initialise it.
BOOL ReplaceStampsInList(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list, BOOL showErrors,
                         BOOL& anyReplaced)
{
    if (!list)
        return FALSE;
    // "Use multi-threading to speed up the processing of DICOM images" and
    // "Display a warning message when numerous images need to be loaded".
    struct Options {
        BOOL multiThreaded, warn;
    };
    const Options options = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return Options{f.m_multiThreadedDicomProcessing != 0, f.m_warnWhenManyImagesLoad != 0};
    });
    const BOOL decodeNow = !options.multiThreaded;
    // Ten images pass without a question, eleven ask. Refusing happens before the loop, so no
    // wrapper has been changed by then.
    if (options.warn && list->GetCount() > 10) {
        if (!OSPMessageBoxYesNo("Multiple Image Download Warning",
                                "Warning: The operation you are attempting requires downloading of %lu images.  This "
                                "may take some time complete.  Did you want to download the images and continue?",
                                static_cast<unsigned long>(list->GetCount()))) {
            OSPLastError = "Too many images were selected and the user cancelled the operation";
            return FALSE;
        }
    }
    BOOL result = TRUE;
    std::vector<CKoDicomImageWrapper*> replacedWrappers;
    for (INT_PTR i = 0; i < list->GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list->GetAt(i);
        BOOL replaced = FALSE;
        const BOOL ok = ReplaceStampWithFullImage(downloader, wrapper, showErrors, replaced, decodeNow);
        if (replaced) {
            anyReplaced = TRUE;
            replacedWrappers.push_back(wrapper);
        }
        if (!ok) {
            // With immediate decoding nothing is left to do. Otherwise the loop is merely left, so
            // that earlier replacements are still decoded: if the third of five fails, the first
            // two are reloaded and the result is FALSE.
            if (decodeNow)
                return FALSE;
            result = FALSE;
            break;
        }
    }
    // The pages' threaded image extraction is not in the program yet: each
    // replaced wrapper is decoded once, after all replacements.
    if (!decodeNow)
        for (CKoDicomImageWrapper* wrapper : replacedWrappers)
            wrapper->ReloadImages(nullptr, FALSE);
    return result;
}

BOOL ReplaceStampsOfSeries(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list,
                           const char* studyUid, const char* seriesUid, BOOL showErrors, BOOL& anyReplaced)
{
    if (!list) {
        OSPLastError = "An invalid DICOM image list object was encountered";
        if (showErrors)
            WarnNoFullImage();
        return FALSE;
    }
    CKoDicomImageWrapperList series;
    list->SelectBySeries(series, studyUid, seriesUid, 0);
    const BOOL result = ReplaceStampsInList(downloader, &series, showErrors, anyReplaced);
    series.RemoveAll();
    return result;
}

BOOL GetFullImagesForStamps(CBackgroundImageDownloader* downloader, CKoDicomImageWrapperList* list,
                            BOOL selectedOnly, BOOL allWhenNoneSelected, BOOL selectedFramesCount, BOOL showErrors,
                            BOOL& anyReplaced)
{
    if (!list) {
        OSPLastError = "An invalid DICOM image list was encountered";
        if (showErrors)
            WarnNoFullImage();
        return FALSE;
    }
    // Looks at the whole list, not just the stamps: a selected full image also counts as a
    // selection and switches off the allWhenNoneSelected fallback.
    const bool anythingSelected = list->GetFirstSelectedWrapper() != nullptr;
    CKoDicomImageWrapperList stamps;
    for (INT_PTR i = 0; i < list->GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list->GetAt(i);
        // Null wrappers are skipped here, whereas ReplaceStampWithFullImage would treat one as a
        // failure and end the run.
        if (!wrapper || !IsImageStamp(*wrapper))
            continue;
        bool take = !selectedOnly || wrapper->selected;
        if (!take && selectedFramesCount && wrapper->GetFirstSelectedFrame() != nullptr)
            take = true;
        if (!take && allWhenNoneSelected && !anythingSelected)
            take = true;
        if (take)
            stamps.Add(wrapper);
    }
    // If nothing qualified, the empty list gives TRUE and leaves anyReplaced untouched.
    const BOOL result = ReplaceStampsInList(downloader, &stamps, showErrors, anyReplaced);
    // The wrappers belong to the caller's list; this local list borrowed the pointers and lets go
    // of them here.
    stamps.RemoveAll();
    return result;
}
