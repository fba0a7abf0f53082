/*
 * Keeps a spare copy of images in a folder of DICOM files, so that an image not yet stored in the
 * database can be recovered at a later start. SaveToFallbin writes the copy, RemoveFromFallbin
 * takes it away again, and RecoverFallbinImages stores what was left behind. The file name links
 * the steps: an image with a usable UID is kept as UID.DIC and can be found again from its
 * dataset, while others get a numbered DICOM name that only the folder scan finds. Capture threads
 * and other processes may work in the folder at the same time, so SaveToFallbin claims names by
 * hard link.
 */
#include "dicom_client/fall_bin.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "Ko/DicomFile.h"
#include "Ko/Path.h"
#include "configuration/program_configuration.h"
#include "databases/audit_trail_interface.h"
#include "databases/image_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/uid_generation.h"
#include "dicom_client/client_image_store.h"
#include "dicom_client/unsaved_image_question.h"
#include "utility/file_operations.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kSopInstanceUid = 0x00080018;
constexpr uint32_t kModality = 0x00080060;
constexpr DWORD kFallbinRecoveryEvent = 10;

CString FileNameForUid(const char* folder, const char* uid)
{
    CString path;
    path.Format("%s/%s.DIC", folder, uid);
    return path;
}

// Number 1 gives DICOM.DIC, 2 gives DICOM_2.DIC and 3 gives DICOM_3.DIC; DICOM_1.DIC does not
// occur.
CString UniqueCandidate(const char* folder, int number)
{
    CString path;
    if (number < 2)
        path.Format("%s/DICOM.DIC", folder);
    else
        path.Format("%s/DICOM_%d.DIC", folder, number);
    return path;
}

// An empty result means that the folder is absent even after GetFallbinFolder has tried to create
// it.
CString FallbinFolderIfPresent()
{
    const CString folder = GetFallbinFolder();
    return OSPFolderExists(folder) ? folder : CString();
}

// The copy goes to a name no scan looks at, is flushed there by the
// library's writer, and only then gets its final name.
CString WriteTemporaryCopy(const char* folder, const Ko::Dicom::Dataset& dataset)
{
    // The process id keeps processes apart and the atomic counter keeps threads apart, so two
    // saves at once do not write to the same temporary file.
    static std::atomic<unsigned> counter{0};
    CString temporary;
    temporary.Format("%s/.~fallbin-%ld-%u.tmp", folder, static_cast<long>(getpid()), counter.fetch_add(1));
    // A failed write may leave part of a file, which is removed before the empty name reports the
    // failure.
    if (Ko_WriteDicomFile(dataset.Get(), Ko::Path(temporary.GetString()).Get()) != 0) {
        ::unlink(temporary);
        return CString();
    }
    return temporary;
}

// Links the written copy under the name; false with EEXIST when the name
// is taken (by another thread, process or an earlier save).
bool LinkExclusively(const CString& temporary, const CString& target, int& error)
{
    if (::link(temporary, target) == 0)
        return true;
    // Saved at once, because the caller's later unlink may change errno before the error is
    // reported.
    error = errno;
    return false;
}

void SetSaveError()
{
    CString message;
    message.Format(OSPTranslate("The corresponding image file could not be saved. %s."),
                   GetKoLastErrorMessage().GetString());
    OSPLastError = message;
}

// The audit trail takes the image's patient and UID with the modality.
void RecordRecoveryEvent(const Ko::Dicom::Dataset& dataset)
{
    theAuditTrail.RecordDatasetEvent(kFallbinRecoveryEvent, dataset, GetDicomString(dataset, kModality));
}

}  // namespace

// Returns the folder for the current configuration, below the configured base, and creates it if
// needed. The path comes back even when it could not be created, so callers that need the folder
// must test for it.
CString GetFallbinFolder()
{
    const CString base = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_fallBinFolder; });
    CString folder;
    folder.Format("%s/%s", OSPExpandPathVariables(base).GetString(), theConfiguration.GetConfigurationName().GetString());
    // Capture threads may make the folders at the same moment; a thread
    // whose step of the path was taken by another goes on from there.
    bool present = OSPFolderExists(folder);
    for (int attempt = 0; !present && attempt < 3; ++attempt)
        present = OSPCreateFolderPath(folder) || OSPFolderExists(folder);
    // The saving road runs below the windows; the pages warn the operator.
    if (!present)
        GetUnsavedImageQuestion().WarnFallbinFolderNotCreated(folder);
    return folder;
}

// Accepts 1 to 64 characters, digits and dots only, which keeps path separators out of the file
// name. "1.2.840" passes, while "1.2/3", an empty text and null do not.
BOOL IsFallbinFileUid(const char* uid)
{
    if (!uid)
        return FALSE;
    const size_t length = std::strlen(uid);
    if (length == 0 || length > 64)
        return FALSE;
    return std::strspn(uid, "0123456789.") == length && std::strcmp(uid, ".") != 0 && std::strcmp(uid, "..") != 0;
}

// A usable UID gives its name whether or not that file exists; otherwise the first free numbered
// name is returned. Nothing is created, so the name is not reserved for the caller.
CString MakeFallbinFileName(const char* folder, const char* uid)
{
    if (IsFallbinFileUid(uid))
        return FileNameForUid(folder, uid);
    for (int number = 1;; ++number) {
        const CString candidate = UniqueCandidate(folder, number);
        if (!OSPFileExists(candidate))
            return candidate;
    }
}

CString GetFallbinFilePath(const char* folder, const Ko::Dicom::Dataset& dataset)
{
    return MakeFallbinFileName(folder, GetDicomString(dataset, kSopInstanceUid));
}

// Writes the copy under a temporary name, links it to its final name and removes the temporary
// one, so a scan for *.DIC does not meet a half-written file. TRUE also covers an image that is
// already there under its UID, which is not written again.
BOOL SaveToFallbin(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    const CString folder = FallbinFolderIfPresent();
    if (folder.IsEmpty())
        return FALSE;
    const CString uid = GetDicomString(dataset, kSopInstanceUid);
    const bool named = IsFallbinFileUid(uid);
    if (named && OSPFileExists(FileNameForUid(folder, uid)))
        return TRUE;
    const CString temporary = WriteTemporaryCopy(folder, dataset);
    if (temporary.IsEmpty()) {
        SetSaveError();
        return FALSE;
    }
    BOOL saved = FALSE;
    int error = 0;
    if (named) {
        // A copy that another thread linked meanwhile is the same image.
        saved = LinkExclusively(temporary, FileNameForUid(folder, uid), error) || error == EEXIST;
    } else {
        // Tries the names in turn until one is free: with DICOM.DIC and DICOM_2.DIC taken, the
        // copy becomes DICOM_3.DIC. Errors other than a taken name end the loop, since the next
        // number would not cure them.
        for (int number = 1; !saved; ++number) {
            if (LinkExclusively(temporary, UniqueCandidate(folder, number), error))
                saved = TRUE;
            else if (error != EEXIST)
                break;
        }
    }
    ::unlink(temporary);
    if (!saved) {
        OSPLastError.Format(OSPTranslate("The corresponding image file could not be saved. %s."), std::strerror(error));
        return FALSE;
    }
    return TRUE;
}

// Removes the copy that belongs to the dataset's UID. TRUE also means that there was nothing to
// remove, while a null dataset or an absent folder gives FALSE. With checkDatabase set, and the
// check enabled in the configuration, the copy stays unless the database file exists and is not
// empty, since it could be the last copy of the image.
BOOL RemoveFromFallbin(const Ko::Dicom::Dataset& dataset, BOOL toRecycleBin, BOOL checkDatabase)
{
    if (!dataset)
        return FALSE;
    const CString folder = FallbinFolderIfPresent();
    if (folder.IsEmpty())
        return FALSE;
    const CString uid = GetDicomString(dataset, kSopInstanceUid);
    // Only a UID-named copy belongs to one dataset; the unique names are
    // never found again by their dataset.
    if (!IsFallbinFileUid(uid))
        return TRUE;
    const CString file = FileNameForUid(folder, uid);
    if (!OSPFileExists(file))
        return TRUE;
    const BOOL redundancy = theConfiguration.Read([](const CProgramConfigurationFields& f) {
        return f.m_fallBinRedundancyChecks != 0;
    });
    if (checkDatabase && redundancy) {
        const CString path = CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), uid);
        if (path.IsEmpty() || !OSPFileExists(path) || OSPGetFileSize(path) == 0) {
            OSPMessageBoxWarning(
                OSPTranslate("The Image File May Not Have Been Saved Correctly To The Database!!!"),
                OSPTranslate("Warning!  It is possible that an image file could not be saved to the database folder "
                             "correctly!!!  Typically, this error is displayed if some external influence is "
                             "affecting file save operations to the target folder (e.g. heavily used server drives, "
                             "extreme user security settings and/or anti-virus interference).\n\nThe image \xE2\x80\x98%s"
                             "\xE2\x80\x99 will not be removed from the Fall Bin since there is a possibility that the "
                             "file was not saved to the database correctly. You will be prompted with Fall Bin prompts "
                             "for this image the next time you go to the main application screen of this program.\n\n"
                             "If you continue to see these warnings, please consult with your IT professional or call "
                             "Orvane technical support."),
                uid.GetString());
            return FALSE;
        }
    }
    if (toRecycleBin)
        return OSPRecycleFile(file, nullptr);
    return OSPDeleteFile(file);
}

// A failure does not stop the loop, so the remaining images are still removed; the result is TRUE
// only if each one succeeded. An empty list gives TRUE.
BOOL RemoveListFromFallbin(const CKoDicomImageWrapperList* list, BOOL toRecycleBin, BOOL checkDatabase)
{
    if (!list)
        return FALSE;
    BOOL all = TRUE;
    for (INT_PTR i = 0; i < list->GetCount(); ++i) {
        const CKoDicomImageWrapper* wrapper = list->GetAt(i);
        if (!wrapper || !RemoveFromFallbin(*wrapper, toRecycleBin, checkDatabase))
            all = FALSE;
    }
    return all;
}

// Lets the copy follow an image whose UID changes, as a later removal looks for the file under the
// new UID. Call it while the dataset still carries the old UID, because that is how the current
// file is found.
BOOL RenameInFallbin(const Ko::Dicom::Dataset& dataset, const char* newUid)
{
    if (!dataset)
        return FALSE;
    const CString folder = GetFallbinFolder();
    const CString uid = GetDicomString(dataset, kSopInstanceUid);
    if (!IsFallbinFileUid(uid))
        return FALSE;
    const CString current = FileNameForUid(folder, uid);
    if (!OSPFileExists(current))
        return FALSE;
    if (IsFallbinFileUid(newUid))
        return ::rename(current, FileNameForUid(folder, newUid)) == 0;
    // A new UID that cannot name a file takes a unique name, taken
    // exclusively as every other unique name is.
    for (int number = 1;; ++number) {
        int error = 0;
        // The link gives the file its second name before unlink takes the first, so the image has
        // a name throughout.
        if (LinkExclusively(current, UniqueCandidate(folder, number), error))
            return ::unlink(current) == 0;
        if (error != EEXIST)
            return FALSE;
    }
}

// Tells whether the folder exists and can be written to. The write problem gets its own message
// here; a folder that could not be created has already been reported by GetFallbinFolder.
BOOL CheckFallbinFolder()
{
    const CString folder = GetFallbinFolder();
    if (!OSPFolderExists(folder))
        return FALSE;
    if (OSPTestFolderWritable(folder, TRUE))
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Fall Bin Directory Warning"),
                         OSPTranslate("There were file I/O problems with the Fall Bin directory '%s' (%s). Please be "
                                      "sure that you have the proper read/write permissions.  Note that an invalid "
                                      "Fall Bin specification could result in lost images in the event of an abnormal "
                                      "program termination."),
                         folder.GetString(), OSPLastError.GetString());
    return FALSE;
}

BOOL FallbinHasFiles()
{
    CStringArray files;
    return OSPFindFiles(GetFallbinFolder(), "*.DIC", files, FALSE, TRUE) > 0;
}

// Offers to store the files left in the fall bin, one by one. A file is deleted only after its
// image is stored; unreadable or refused ones are counted, stay in the folder and are found again
// by the next scan.
void RecoverFallbinImages()
{
    CStringArray files;
    const INT_PTR count = OSPFindFiles(GetFallbinFolder(), "*.DIC", files, FALSE, TRUE);
    if (count <= 0)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Fall Bin Images Exist"),
                            OSPTranslate("%lu file(s) exist in the fall bin.  Do you want to store these images now? "
                                         "\n\nIf you click on 'No' you will be prompted to store the images again the "
                                         "next time the application is started."),
                            static_cast<unsigned long>(count)))
        return;
    struct Settings {
        BOOL generateUids;
        CString baseUid;
    };
    const ImageStoreContext& store = DicomClientImageStore();
    // The UID settings are read once, so one run treats its files alike even if the configuration
    // changes meanwhile.
    const Settings settings = store.settings.Read([](const CProgramConfigurationFields& f) {
        return Settings{f.m_externalUidGeneration != 0, f.m_dicomBaseUid};
    });
    COSPStatusIndicator progress(OSPTranslate("Processing"));
    unsigned long failures = 0;
    for (INT_PTR i = 0; i < count; ++i) {
        // The position is the share finished before this file: the second of four files shows
        // 0.25.
        progress.SetPosition(static_cast<double>(i) / static_cast<double>(count));
        const CString& file = files[i];
        const Ko::Dicom::Dataset dataset{Ko::Path(file.GetString())};
        if (!dataset) {
            OSPLastError.Format(OSPTranslate("The file could not be read: %s"), GetKoLastErrorMessage().GetString());
            ++failures;
            continue;
        }
        if (settings.generateUids) {
            const CString uid = GenerateUidWithRoot(settings.baseUid);
            // The image keeps its own UID unless the UID server was reached.
            if (WasUidServerReached())
                SetDicomString(dataset, kSopInstanceUid, uid, TRUE);
        }
        // Recorded after the UID is settled, so the audit entry names the image as it will be
        // stored. It comes before the store, so it notes the attempt even if the store then fails.
        RecordRecoveryEvent(dataset);
        ImageStoreRequest request;
        request.dataset = dataset;
        request.origin = ImageOrigin::FallBinRecovery;
        if (theImageDatabase.StoreImage(store, request).Stored())
            OSPDeleteFile(file);
        else
            ++failures;
    }
    progress.End();
    if (failures > 0) {
        OSPMessageBoxWarning(OSPTranslate("Error Saving Files"),
                             OSPTranslate("%lu file(s) could not be processed from the fall bin directory.  These "
                                          "files will be processed again the next time the application is run."),
                             failures);
    }
}
