#include "databases/image_file_saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "Ko/DicomFile.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/stamp_images.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

BOOL WriteDataset(const Ko::Dicom::Dataset& dataset, const char* path)
{
    const Ko::Path target(path);
    return target.Get() != nullptr && SUCCEEDED(Ko_WriteDicomFile(dataset.Get(), target.Get()));
}

void SetSaveError()
{
    OSPSetLastErrorFormatted("The corresponding image file could not be saved. %s. Please retry the operation at a "
                             "later time.",
                             GetKoLastErrorMessage().GetString());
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

BOOL KRMSaveImageDataset(const Ko::Dicom::Dataset& dataset, const char* path, BOOL* direct)
{
    if (direct)
        *direct = FALSE;
    if (WriteDataset(dataset, path)) {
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
    return TRUE;
}

BOOL KRMWriteStampOfImageFile(const char* imagePath)
{
    OSPDeleteFile(GetStampImagePath(imagePath));
    return LoadStampImage(imagePath, TRUE, 192).Get() != nullptr;
}
