#include "databases/image_file_saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Ko/DicomFile.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/stamp_images.h"
#include "platform/data_folders.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

BOOL WriteDataset(const Ko::Dicom::Dataset& dataset, const char* path)
{
    const Ko::Path target(path);
    return target.Get() != nullptr && SUCCEEDED(Ko_WriteDicomFile(dataset.Get(), target.Get()));
}

// An fsync of the file or folder at the path; FALSE when it cannot be
// opened or flushed.
BOOL FlushPath(const char* path, int flags)
{
    const int descriptor = open(path, O_RDONLY | O_CLOEXEC | flags);
    if (descriptor < 0)
        return FALSE;
    const BOOL flushed = fsync(descriptor) == 0;
    close(descriptor);
    return flushed;
}

BOOL FlushFolderOf(const char* path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    return FlushPath(folder.IsEmpty() ? "." : folder.GetString(), O_DIRECTORY);
}

void SetSaveError()
{
    OSPSetLastErrorFormatted("The corresponding image file could not be saved. %s. Please retry the operation at a "
                             "later time.",
                             GetKoLastErrorMessage().GetString());
}

void SetFlushError(const char* path)
{
    const int error = errno;
    OSPSetLastErrorFormatted("The corresponding image file could not be saved. The file '%s' could not be flushed to "
                             "the disk (OSerr = %d). Please retry the operation at a later time.",
                             path, error);
}

}  // namespace

CString KRMCreateExclusiveTempFile(const char* folder)
{
    for (int number = 0; number < 100000; ++number) {
        CString path;
        if (number == 0)
            path.Format("%s/~~TempSave.DIC", folder);
        else
            path.Format("%s/~~TempSave_%d.DIC", folder, number);
        const int descriptor = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0) {
            close(descriptor);
            return path;
        }
        if (errno != EEXIST)
            return CString();
    }
    return CString();
}

BOOL KRMSaveImageDataset(const Ko::Dicom::Dataset& dataset, const char* path, BOOL* direct, int writtenAhead)
{
    if (direct)
        *direct = FALSE;
    // A link, or a file someone else may write, where the image goes is
    // neither written through nor replaced: the store fails naming it.
    if (const std::string refusal = qm::platform::DataFileRefusal(path); !refusal.empty()) {
        if (writtenAhead >= 0)
            close(writtenAhead);
        OSPSetLastErrorFormatted("The corresponding image file could not be saved. %s", refusal.c_str());
        return FALSE;
    }
    // The image is on the disk under its name when this returns: a new file
    // is named before the writer's flush, which takes the folder's entry
    // with it; a file renamed over an old one needs the folder flushed after
    // the rename, or a power loss could bring the old one back.
    const BOOL replacing = OSPFileExists(path);
    const BOOL named = writtenAhead >= 0 && SUCCEEDED(Ko_NameDicomFile(writtenAhead, Ko::Path(path).Get()));
    if (named || WriteDataset(dataset, path)) {
        if (replacing && !FlushFolderOf(path)) {
            SetFlushError(path);
            return FALSE;
        }
        if (direct)
            *direct = TRUE;
        return TRUE;
    }
    const CString temporary = KRMCreateExclusiveTempFile(OSPGetTempFolder());
    if (temporary.IsEmpty() || !WriteDataset(dataset, temporary)) {
        SetSaveError();
        if (!temporary.IsEmpty())
            OSPDeleteFile(temporary);
        return FALSE;
    }
    if (!CopyFile(temporary, path, TRUE)) {
        const DWORD error = GetLastError();
        OSPSetLastErrorFormatted("The corresponding image file could not be saved. The file could not be copied to "
                                 "the target database (OSerr = %lu). Please retry the operation at a later time.",
                                 static_cast<unsigned long>(error));
        OSPDeleteFile(temporary);
        return FALSE;
    }
    OSPDeleteFile(temporary);
    if (!FlushPath(path, 0) || !FlushFolderOf(path)) {
        SetFlushError(path);
        return FALSE;
    }
    return TRUE;
}

BOOL KRMWriteStampOfImageFile(const char* imagePath)
{
    OSPDeleteFile(GetStampImagePath(imagePath));
    return LoadStampImage(imagePath, TRUE, 192).Get() != nullptr;
}
