// The facade's intake: checks, entry, patient, file, stamp and queue, then
// the engines in a fixed order (local first; a refusal there keeps the SQL
// engine from hearing of the image).
#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/image_file_saving.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/stamp_images.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

BOOL CKRMDatabase::SaveImageFile(const Ko::Dicom::Dataset& dataset, CString* sopInstanceUid, CString* filePath)
{
    if (!dataset)
        return FALSE;
    _KRMImageEntry entry;
    if (!BuildImageEntryFromDataset(dataset, &entry))
        return FALSE;
    const CString uid = KRMFieldText(entry.sopInstanceUid);
    const CString path = GetImageFilePath(m_Images, uid);
    if (sopInstanceUid)
        *sopInstanceUid = uid;
    if (filePath)
        *filePath = path;
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    thePatientsDatabase.AddOrUpdateFromImageEntry(&entry);
    if (!OSPFolderExists(folder) && !OSPCreateFolderPath(folder)) {
        OSPSetLastErrorFormatted("Unable to create target image path %s", folder.GetString());
        return FALSE;
    }
    if (!KRMSaveImageDataset(dataset, path))
        return FALSE;
    KRMWriteStampOfImageFile(path);
    if (theConfiguration.IsAutoStoreEnabled())
        theToStoreDatabase.QueueImage(dataset, nullptr, nullptr, 0);
    return TRUE;
}

BOOL CKRMDatabase::EnterImage(const Ko::Dicom::Dataset& dataset, BOOL update, CString* filePath)
{
    CString uid, path;
    if (!SaveImageFile(dataset, &uid, &path))
        return FALSE;
    if (filePath)
        *filePath = path;
    if (LocalOn()) {
        const BOOL entered = update ? m_Images.UpdateImageEntry(dataset, 0, 0) : m_Images.AddToDatabase(dataset, 0, 0);
        if (!entered)
            return FALSE;
    }
    if (SqlOn())
        return update ? m_SQL.UpdateImageEntry(uid, path) : m_SQL.AddToDatabase(uid, path);
    return TRUE;
}

BOOL CKRMDatabase::AddImage(const Ko::Dicom::Dataset& dataset, CString* filePath)
{
    return EnterImage(dataset, FALSE, filePath);
}

BOOL CKRMDatabase::UpdateImage(const Ko::Dicom::Dataset& dataset)
{
    return EnterImage(dataset, TRUE, nullptr);
}

BOOL CKRMDatabase::AddImageFromFile(const char* path)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset) {
        OSPSetLastErrorFormatted("Unable to read DICOM file '%s'", path ? path : "");
        return FALSE;
    }
    return EnterImage(dataset, FALSE, nullptr);
}
