// The one intake of images: every step in its fixed order, each announced
// to the test hook before it runs.
#include "databases/image_store.h"

#include <atomic>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/image_file_saving.h"
#include "databases/image_store_notes.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/apply_image_compression.h"
#include "dicom_adapters/stamp_images.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

std::atomic<ImageStoreStepHook> g_stepHook{nullptr};

constexpr UINT kStampSide = 192;

ImageStoreResult StoreRefused(ImageStoreResult result)
{
    result.status = ImageStoreStatus::Refused;
    result.message = OSPLastError;
    return result;
}

ImageStoreResult StoreFailed(ImageStoreResult result)
{
    result.status = ImageStoreStatus::Failed;
    result.message = OSPLastError;
    return result;
}

BOOL EnsureImageFolderOf(const char* path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    if (OSPFolderExists(folder) || OSPCreateFolderPath(folder))
        return TRUE;
    OSPSetLastErrorFormatted("Unable to create target image path %s", folder.GetString());
    return FALSE;
}

// A stamp of an earlier version of the image never outlives it: when no
// stamp can be made (an image without pixels), none is left.
void WriteStampOfDataset(const Ko::Dicom::Dataset& dataset, const char* path)
{
    const CString stamp = GetStampImagePath(path);
    OSPDeleteFile(stamp);
    const CString kept = OSPLastError;
    SaveStampImage(dataset, stamp, kStampSide);
    OSPLastError = kept;
}

}  // namespace

void SetImageStoreStepHook(ImageStoreStepHook hook)
{
    g_stepHook.store(hook);
}

void AnnounceImageStoreStep(const char* step, const char* sopInstanceUid)
{
    if (ImageStoreStepHook hook = g_stepHook.load())
        hook(step, sopInstanceUid);
}

ImageStoreResult StoreImageInEngines(CKRMDatabaseImages& images, BOOL localOn, CSQLInterface* sql,
                                     const ImageStoreRequest& request, uint32_t wordA, uint32_t wordB)
{
    ImageStoreResult result;
    const Ko::Dicom::Dataset& dataset = request.dataset;
    if (!dataset) {
        result.status = ImageStoreStatus::Refused;
        result.message = OSPTranslate("There is no image to store.");
        return result;
    }
    if (request.updateCompression)
        ApplyImageCompression(dataset);

    AnnounceImageStoreStep(image_store_step::kEntry, "");
    _KRMImageEntry entry;
    if (!BuildImageEntryFromDataset(dataset, &entry))
        return StoreRefused(result);
    entry.reservedA = wordA;
    entry.reservedB = wordB;
    const CString uid = KRMFieldText(entry.sopInstanceUid);
    result.sopInstanceUid = uid;
    result.studyInstanceUid = KRMFieldText(entry.studyInstanceUid);
    result.seriesInstanceUid = KRMFieldText(entry.seriesInstanceUid);
    result.path = images.GetImagePath(uid);
    if (localOn && !images.IsOpen()) {
        OSPLastError = OSPTranslate(CKRMDatabaseImages::kOfflineText);
        return StoreFailed(result);
    }
    if (request.mode == ImageStoreMode::ReplaceOnly) {
        const BOOL known = localOn ? images.GetImageEntry_ByImageUID(uid, nullptr, TRUE) != -1
                                   : sql != nullptr && sql->GetImageEntryByImageUID(uid, nullptr, 0);
        if (!known) {
            OSPLastError = OSPTranslate("The specified image does not exist");
            return StoreRefused(result);
        }
    }

    AnnounceImageStoreStep(image_store_step::kPatient, uid);
    thePatientsDatabase.AddOrUpdateFromImageEntry(&entry);

    const CString notePath = ImageIntakeNotePath(ImageStoreNotesFolder(images.GetDatabaseFolder()), uid);
    if (!EnsureImageFolderOf(result.path) || !EnsureImageFolderOf(notePath))
        return StoreFailed(result);
    // From here until the queue step is done the note tells a later start
    // what this run still had to do.
    AnnounceImageStoreStep(image_store_step::kNote, uid);
    ImageStoreNote note = MakeImageStoreNote();
    note.queueForForwarding =
        request.forwarding == ImageForwarding::AsConfigured && theConfiguration.IsAutoStoreEnabled();
    note.servers = request.extraServers;
    if (!WriteImageStoreNote(notePath, note))
        return StoreFailed(result);
    auto fail = [&] {
        // Nothing after the file: the old file (or none) stands; a written
        // file keeps its note for the start-up to give it its entry.
        if (!OSPFileExists(result.path))
            OSPDeleteFile(notePath);
        return StoreFailed(result);
    };

    AnnounceImageStoreStep(image_store_step::kFile, uid);
    if (!KRMSaveImageDataset(dataset, result.path))
        return fail();
    result.fileWritten = TRUE;

    AnnounceImageStoreStep(image_store_step::kStamp, uid);
    WriteStampOfDataset(dataset, result.path);

    AnnounceImageStoreStep(image_store_step::kRecord, uid);
    BOOL replaced = FALSE;
    if (localOn && images.EnterEntry(entry, &replaced) == -1)
        return fail();

    AnnounceImageStoreStep(image_store_step::kSql, uid);
    if (sql != nullptr) {
        if (!localOn)
            replaced = sql->GetImageEntryByImageUID(uid, nullptr, 0);
        const BOOL entered = replaced ? sql->UpdateImageEntry(uid, result.path) : sql->AddToDatabase(uid, result.path);
        if (!entered)
            return fail();
    }

    AnnounceImageStoreStep(image_store_step::kQueue, uid);
    if (note.queueForForwarding)
        theToStoreDatabase.QueueImage(dataset, nullptr, nullptr, 0);
    for (const CString& server : note.servers)
        theToStoreDatabase.QueueImage(dataset, server, "", 0);

    AnnounceImageStoreStep(image_store_step::kDone, uid);
    OSPDeleteFile(notePath);
    result.status = replaced ? ImageStoreStatus::Replaced : ImageStoreStatus::Added;
    return result;
}

ImageStoreResult CKRMDatabase::StoreImage(const ImageStoreRequest& request)
{
    return StoreImageInEngines(m_Images, LocalOn(), SqlOn() ? &m_SQL : nullptr, request, 0, 0);
}

BOOL CKRMDatabase::AddImage(const Ko::Dicom::Dataset& dataset, CString* filePath)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    const ImageStoreResult result = StoreImage(request);
    if (filePath && !result.path.IsEmpty())
        *filePath = result.path;
    return result.Stored();
}

BOOL CKRMDatabase::UpdateImage(const Ko::Dicom::Dataset& dataset)
{
    ImageStoreRequest request;
    request.dataset = dataset;
    request.mode = ImageStoreMode::ReplaceOnly;
    return StoreImage(request).Stored();
}

BOOL CKRMDatabase::AddImageFromFile(const char* path)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset) {
        OSPSetLastErrorFormatted("Unable to read DICOM file '%s'", path ? path : "");
        return FALSE;
    }
    return AddImage(dataset, nullptr);
}
