#include "utility/shared_file.h"

#include <chrono>
#include <thread>

#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "utility/folders.h"
#include "utility/paths_status.h"

namespace {

constexpr int kSharedFileBufferSize = 51200;
// Another workstation may hold the file for a moment (while copying it, or
// with an editor); it is tried again before the load is given up.
constexpr int kOpenAttempts = 5;
constexpr int kOpenRetryMs = 200;

// The buffered file with a way to push its bytes through to the disk.
class DurableFile : public COSPBufferedFile {
public:
    DurableFile() : COSPBufferedFile(kSharedFileBufferSize) {}
    BOOL FlushToDisk() { return Flush() && _commit(m_handle) == 0; }
};

}  // namespace

void COSPSharedFile::GetFilePath(CString& path, BOOL /*forLoading*/) { GetFileName(path); }

void COSPSharedFile::OnFileMissing(BOOL& proceed) { proceed = TRUE; }

BOOL COSPSharedFile::Load()
{
    CString path;
    GetFilePath(path, TRUE);

    COSPBufferedFile file(kSharedFileBufferSize);
    for (int attempt = 0;; ++attempt) {
        if (!OSPFileExists(path)) {
            BOOL proceed = TRUE;
            OnFileMissing(proceed);
            if (!proceed)
                return FALSE;
            break;  // Read gives the defaults
        }
        if (file.OpenRead(path, _SH_DENYNO))
            break;
        if (attempt + 1 >= kOpenAttempts)
            return FALSE;  // exists but cannot be read: keep what we have
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    }
    const BOOL result = Read(file);
    file.Close();
    if (result)
        m_modifiedTime = OSPGetFileModifiedTime(path);
    return result;
}

BOOL COSPSharedFile::IsUnchanged()
{
    CString path;
    GetFileName(path);
    if (OSPFileExists(path) && OSPGetFileModifiedTime(path) == m_modifiedTime)
        return TRUE;
    return Load();
}

BOOL COSPSharedFile::Save()
{
    CString path;
    GetFilePath(path, FALSE);
    CString tempPath = path;
    tempPath += "temp";

    DurableFile file;
    if (!file.OpenWrite(tempPath, _SH_DENYNO, TRUE))
        return FALSE;
    if (!Write(file)) {
        file.Close();
        return FALSE;
    }
    const BOOL written = file.FlushToDisk();
    if (!file.Close() || !written) {
        OSPDeleteFile(tempPath);
        return FALSE;
    }
    // The rename replaces the real file in one step, read-only or not;
    // readers see the old file or the new one, never a part.
    if (!MoveFileEx(tempPath, path, MOVEFILE_REPLACE_EXISTING)) {
        OSPDeleteFile(tempPath);
        return FALSE;
    }
    m_modifiedTime = OSPGetFileModifiedTime(path);
    return TRUE;
}
