#include "utility/folders.h"

#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

constexpr DWORD kClearedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

bool IsLink(const char* path)
{
    qm::platform::FileStatus status;
    return qm::platform::GetLinkStatus(path, status) && status.isLink;
}

bool IsDotName(const char* name) { return CString(name) == "." || CString(name) == ".."; }

// Removes a link found in a tree: the link goes, what it points at stays.
BOOL RemoveLink(const char* path)
{
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return RemoveDirectory(path);
    return DeleteFile(path);
}

}  // namespace

BOOL OSPCreateFolderPath(const char* path)
{
    CString text(path);
    OSPRemoveTrailingBackslashes(text);
    if (text.IsEmpty())
        return path != nullptr && OSPIsPathSeparator(path[0]) ? OSPFolderExists("/") : FALSE;
    const CString root = OSPGetRoot(text);
    CString prefix;
    CString remainder;
    if (!root.IsEmpty()) {
        prefix = root;
        remainder = text.Mid(root.GetLength() + 1);
    } else {
        int first = -1;
        for (int i = 0; i < text.GetLength() && first < 0; ++i)
            if (OSPIsPathSeparator(text[i]))
                first = i;
        prefix = first < 0 ? text : text.Left(first);
        remainder = first < 0 ? CString() : text.Mid(first + 1);
    }
    for (;;) {
        // An empty first prefix is the file-system root of an absolute path.
        // A folder that another process made between the look and the make
        // is there all the same.
        const bool present =
            prefix.IsEmpty() || OSPFolderExists(prefix) || CreateDirectory(prefix) || OSPFolderExists(prefix);
        if (!present)
            return FALSE;
        if (remainder.IsEmpty())
            return TRUE;
        int next = -1;
        for (int i = 0; i < remainder.GetLength() && next < 0; ++i)
            if (OSPIsPathSeparator(remainder[i]))
                next = i;
        prefix += "/";
        prefix += next < 0 ? remainder : remainder.Left(next);
        remainder = next < 0 ? CString() : remainder.Mid(next + 1);
    }
}

BOOL OSPDeleteFile(const char* path)
{
    if (!OSPFileExists(path))
        return TRUE;
    if (IsLink(path))
        return DeleteFile(path);
    OSPClearFileAttributes(path);
    return DeleteFile(path);
}

BOOL OSPClearReadOnly(const char* path)
{
    if (path == nullptr || *path == '\0')
        return TRUE;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0)
        return TRUE;
    return SetFileAttributes(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

BOOL OSPClearFileAttributes(const char* path)
{
    if (path == nullptr || *path == '\0')
        return TRUE;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    return SetFileAttributes(path, attributes & ~kClearedAttributes);
}

int OSPDeleteFiles(const char* folder, const char* pattern)
{
    const CString base(folder);
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(base + "/" + (pattern ? pattern : ""), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int found = 0;
    do {
        if (IsDotName(data.cFileName) || OSPIsFolderAttribute(data.dwFileAttributes))
            continue;
        ++found;
        OSPDeleteFile(base + "/" + data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return found;
}

BOOL OSPDeleteFolderTree(const char* folder, BOOL includeReadOnly)
{
    const CString base(folder);
    if (base.IsEmpty())
        return FALSE;
    // A tree named by a link: the link goes, the folder it points at stays.
    if (IsLink(base))
        return RemoveLink(base);
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(base + "/*.*", &data);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    do {
        if (IsDotName(data.cFileName))
            continue;
        const CString path = base + "/" + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            RemoveLink(path);
        } else if (OSPIsFolderAttribute(data.dwFileAttributes)) {
            OSPDeleteFolderTree(path, includeReadOnly);
        } else if (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
            if (includeReadOnly) {
                OSPClearReadOnly(path);
                OSPDeleteFile(path);
            }
        } else {
            OSPDeleteFile(path);
        }
    } while (FindNextFile(find, &data));
    FindClose(find);
    return RemoveDirectory(base);
}

BOOL OSPTestFolderWritable(const char* folder, BOOL strict)
{
    if (!OSPFolderExists(folder))
        return FALSE;
    CString path;
    path.Format("%s/~~~OSPTest~~~.DAT", folder);
    const int handle = _sopen(path, _O_CREAT | _O_TRUNC | _O_RDWR | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
    if (handle < 0) {
        OSPLastError = OSPTranslate("Unable to create RW files.");
        return FALSE;
    }
    const uint32_t zero = 0;
    const bool written = _write(handle, &zero, sizeof zero) == static_cast<int>(sizeof zero);
    const bool flushed = written && _commit(handle) == 0;
    const bool closed = _close(handle) == 0;
    if (!written || !flushed || !closed) {
        // The failed test leaves no file of its own behind.
        OSPDeleteFile(path);
        OSPLastError = OSPTranslate("Unable to perform file I/O.");
        return FALSE;
    }
    if (!OSPDeleteFile(path)) {
        OSPLastError = OSPTranslate("Unable to delete files.");
        return strict ? FALSE : TRUE;
    }
    return TRUE;
}
