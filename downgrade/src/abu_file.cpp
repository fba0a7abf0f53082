#include "downgrade/abu_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/file_times.h"
#include "utility/buffered_file.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/paths_status.h"
#include "utility/version_info.h"

namespace {

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : (slash == 0 ? CString("/") : path.Left(slash));
}

CString NameOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Copies exactly `size` bytes between the open files in blocks of at most
// 2,048 bytes; a read that ends early or a short write fails.
bool CopyBlocks(COSPBufferedFile& from, COSPBufferedFile& to, uint32_t size)
{
    unsigned char block[kABUCopyBlock];
    uint32_t left = size;
    while (left > 0) {
        const unsigned want = left < kABUCopyBlock ? left : kABUCopyBlock;
        const int got = from.ReadBytes(block, want);
        if (got <= 0)
            return false;
        if (to.WriteBytes(block, static_cast<unsigned>(got)) != got)
            return false;
        left -= static_cast<uint32_t>(got);
    }
    return true;
}

bool SyncPath(const char* path, bool folder)
{
    const int fd = open(path, (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

}  // namespace

CString ABUHeaderFileName(const tagABUFileHeader& header)
{
    return CString(header.fileName, static_cast<int>(strnlen(header.fileName, sizeof header.fileName - 1)));
}

BOOL IsPlainABUFileName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return FALSE;
    if (std::strpbrk(name, "\\/:") != nullptr)
        return FALSE;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

BOOL ReadABUHeader(const char* backupPath, tagABUFileHeader& header)
{
    std::memset(&header, 0, sizeof header);
    COSPBufferedFile file(0);
    if (!file.OpenRead(backupPath, _SH_DENYNO))
        return FALSE;
    const int got = file.ReadDirect(&header, sizeof header);
    file.Close();
    return got == static_cast<int>(sizeof header);
}

void FindABUFiles(const char* folder, CStringArray& list)
{
    CStringArray all;
    OSPFindFiles(folder, "*.*", all, FALSE, TRUE);
    list.RemoveAll();
    for (INT_PTR i = 0; i < all.GetSize(); ++i) {
        const CString name = NameOf(all[i]);
        const int dot = name.ReverseFind('.');
        if (dot >= 0 && name.Mid(dot + 1).CompareNoCase("ABU") == 0)
            list.Add(all[i]);
    }
}

void GetABUVersionNumbers(const char* path, uint32_t& major, uint32_t& minor, uint32_t& build)
{
    DWORD first = 0, second = 0, third = 0, fourth = 0;
    OSPGetFileVersionNumbers(path, first, second, third, fourth);
    // The version reader puts the last of exactly three numbers fourth.
    major = first;
    minor = second;
    build = fourth;
}

BOOL MakeABUHeader(const char* path, uint32_t now, tagABUFileHeader& header)
{
    std::memset(&header, 0, sizeof header);
    struct stat info {};
    if (path == nullptr || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return FALSE;
    if (static_cast<uint64_t>(info.st_size) > UINT32_MAX)
        return FALSE;
    GetABUVersionNumbers(path, header.versionMajor, header.versionMinor, header.versionBuild);
    int64_t modified = 0, created = 0;
    if (OSPGetFileTimes(path, &modified, &created, nullptr)) {
        header.creationTime = static_cast<uint32_t>(created);
        header.modificationTime = static_cast<uint32_t>(modified);
    }
    header.size = static_cast<uint32_t>(info.st_size);
    header.backupTime = now;
    const CString name = NameOf(path);
    std::memcpy(header.fileName, name.GetString(), std::min<size_t>(name.GetLength(), sizeof header.fileName - 1));
    return TRUE;
}

BOOL HasEqualBackup(const char* backupsFolder, const tagABUFileHeader& header)
{
    CStringArray files;
    FindABUFiles(backupsFolder, files);
    const CString name = ABUHeaderFileName(header);
    for (INT_PTR i = 0; i < files.GetSize(); ++i) {
        tagABUFileHeader other;
        if (!ReadABUHeader(files[i], other) || ABUHeaderFileName(other).CompareNoCase(name) != 0)
            continue;
        if (header.versionMajor != 0) {
            if (other.versionMajor == header.versionMajor && other.versionMinor == header.versionMinor &&
                other.versionBuild == header.versionBuild)
                return TRUE;
        } else if (other.modificationTime == header.modificationTime) {
            return TRUE;
        }
    }
    return FALSE;
}

CString MakeBackupPath(const char* filePath, const char* backupsFolder)
{
    CString title = NameOf(filePath);
    const int dot = title.ReverseFind('.');
    if (dot >= 0)
        title = title.Left(dot);
    CString path;
    path.Format("%s/%s.ABU", backupsFolder, title.GetString());
    for (unsigned long n = 2; OSPStatFileExists(path); ++n)
        path.Format("%s/%s_%lu.ABU", backupsFolder, title.GetString(), n);
    return path;
}

BOOL BackupFile(const char* filePath, const char* backupsFolder)
{
    tagABUFileHeader header;
    if (!MakeABUHeader(filePath, static_cast<uint32_t>(std::time(nullptr)), header))
        return FALSE;
    if (HasEqualBackup(backupsFolder, header))
        return TRUE;
    const CString backupPath = MakeBackupPath(filePath, backupsFolder);
    if (!OSPFolderExists(backupsFolder) && !OSPCreateFolderPath(backupsFolder))
        return FALSE;
    COSPBufferedFile source(kABUBufferSize);
    if (!source.OpenRead(filePath, _SH_DENYWR))
        return FALSE;
    COSPBufferedFile backup(kABUBufferSize);
    if (!backup.OpenWrite(backupPath, _SH_DENYWR, TRUE))
        return FALSE;
    bool written = backup.WriteBytes(&header, sizeof header) == static_cast<int>(sizeof header) &&
                   CopyBlocks(source, backup, header.size);
    // The last buffer-full goes out on close; losing it is a failed backup.
    written = backup.Close() && written;
    source.Close();
    if (!written) {
        OSPDeleteFile(backupPath);
        return FALSE;
    }
    return TRUE;
}

BOOL RestoreBackup(const char* backupPath, const char* applicationFolder)
{
    tagABUFileHeader header;
    if (!ReadABUHeader(backupPath, header))
        return FALSE;
    const CString name = ABUHeaderFileName(header);
    if (!IsPlainABUFileName(name))
        return FALSE;
    CString target;
    target.Format("%s/%s", applicationFolder, name.GetString());

    // The file there now is saved first; without that copy nothing is replaced.
    struct stat entry {};
    const bool targetExists = lstat(target, &entry) == 0;
    struct stat followed {};
    const bool regularTarget = targetExists && stat(target, &followed) == 0 && S_ISREG(followed.st_mode);
    if (regularTarget && !BackupFile(target, FolderOf(CString(backupPath))))
        return FALSE;

    COSPBufferedFile backup(kABUBufferSize);
    if (!backup.OpenRead(backupPath, _SH_DENYWR))
        return FALSE;
    tagABUFileHeader again;
    if (backup.ReadBytes(&again, sizeof again) != static_cast<int>(sizeof again) ||
        std::memcmp(&again, &header, sizeof header) != 0)
        return FALSE;

    // A short name of its own: the target's name may already be as long as a name can be.
    std::string temporary = std::string(applicationFolder) + "/.verback-XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    close(fd);
    COSPBufferedFile output(kABUBufferSize);
    bool copied = output.OpenWrite(temporary.c_str(), _SH_DENYWR, TRUE) && CopyBlocks(backup, output, header.size);
    copied = output.Close() && copied;
    backup.Close();

    mode_t mode = 0644;
    if (regularTarget) {
        mode = followed.st_mode & 07777;
    } else {
        unsigned char magic[4] = {};
        const int in = open(temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (in >= 0) {
            if (read(in, magic, sizeof magic) == 4 && std::memcmp(magic, "\x7F" "ELF", 4) == 0)
                mode = 0755;
            close(in);
        }
    }
    copied = copied && SyncPath(temporary.c_str(), false) && chmod(temporary.c_str(), mode) == 0;
    if (copied && header.modificationTime != 0)
        copied = SetFileTimes(temporary.c_str(), header.creationTime, header.modificationTime,
                              header.modificationTime) != FALSE;
    if (copied)
        copied = rename(temporary.c_str(), target) == 0;
    if (!copied) {
        unlink(temporary.c_str());
        return FALSE;
    }
    SyncPath(applicationFolder, true);
    return TRUE;
}
