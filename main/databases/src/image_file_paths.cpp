#include "databases/image_file_paths.h"

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "utility/paths_status.h"

namespace {

constexpr uint32_t kSopInstanceUid = 0x00080018;

// A retrieved dataset's UID names a file: only the characters a UID may
// hold keep it inside the images folder ("../" never reaches the path).
bool IsFileNameUid(const CString& uid)
{
    if (uid.IsEmpty() || uid.GetLength() > 64 || uid == "." || uid == "..")
        return false;
    for (int i = 0; i < uid.GetLength(); ++i)
        if (!((uid[i] >= '0' && uid[i] <= '9') || uid[i] == '.'))
            return false;
    return true;
}

}  // namespace

void ResolveImageFilePath(CKoDicomImageWrapper* wrapper, CKRMDatabase& database)
{
    if (!wrapper || !*wrapper)
        return;
    const CString uid = GetDicomString(*wrapper, kSopInstanceUid);
    if (!IsFileNameUid(uid))
        return;
    const CString path = CKRMDatabase::GetImageFilePath(database.GetLocalImages(), uid);
    if (!path.IsEmpty() && OSPFileExists(path))
        wrapper->fileName = path;
}

void ResolveImageFilePaths(CKoDicomImageWrapperList& list, CKRMDatabase& database)
{
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        ResolveImageFilePath(list.GetAt(i), database);
}
