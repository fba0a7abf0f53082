/*
 * Saves, lists and restores backups with no state kept between calls: what exists is read from the
 * folder each time. Saving goes from header to duplicate check to free name to copy. Restoring
 * reads the header, saves the installed file by the same route, then copies into a temporary file
 * and renames that onto the target. Both directions share the block copy and count a failed close
 * as a failed write. Failures come back as FALSE without a reason.
 */
#include "downgrade/abu_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "platform/crt_file.h"
#include "platform/file_times.h"
#include "utility/buffered_file.h"
#include "utility/folders.h"
#include "utility/folders_scan.h"
#include "utility/paths_status.h"
#include "utility/version_info.h"

namespace {

// "x/a.ABU" gives "x", "a.ABU" gives "." and "/a.ABU" gives "/", so the result is never empty for
// these and can stand before a slash.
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

// A handle of the run-time layer, whose share modes hold among our own
// processes; it is the file descriptor itself. Closed once; a failed close
// can mean lost data and is reported.
class ShareHandle {
public:
    ShareHandle(const char* path, int flags, int share) : m_fd(_sopen(path, flags, share)) {}
    ~ShareHandle() { Close(); }
    ShareHandle(const ShareHandle&) = delete;
    ShareHandle& operator=(const ShareHandle&) = delete;
    int Fd() const { return m_fd; }
    bool IsOpen() const { return m_fd != -1; }
    // A second call, such as the destructor's after an explicit close, finds -1 and reports
    // success, so the first call's result is the one to keep.
    bool Close()
    {
        if (m_fd == -1)
            return true;
        const bool closed = _close(m_fd) == 0;
        // Forgotten even after a failed close, because the number may soon belong to another open
        // file.
        m_fd = -1;
        return closed;
    }

private:
    int m_fd;
};

// A short write counts as a failure; the rest is not tried again.
bool WriteAll(int fd, const void* bytes, unsigned count)
{
    return _write(fd, bytes, count) == static_cast<int>(count);
}

bool ReadAll(int fd, void* bytes, unsigned count)
{
    return _read(fd, bytes, count) == static_cast<int>(count);
}

// Copies exactly `size` bytes from the position of one binary handle to the
// position of the other in blocks of kABUCopyBlock bytes: a read that ends
// before the size is reached, or a block that cannot be written completely,
// fails the copy.
bool CopyContent(int from, int to, uint32_t size)
{
    // A failed allocation becomes an ordinary false here instead of an exception, so the callers
    // still reach their clean-up.
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[kABUCopyBlock]);
    if (!block)
        return false;
    uint32_t left = size;
    while (left > 0) {
        // 2,097,159 bytes go as two blocks of 1,048,576 and a last one of 7.
        const unsigned want = left < kABUCopyBlock ? left : kABUCopyBlock;
        const int got = _read(from, block.get(), want);
        // 0 means the file ended too early, a negative number an error. A size of 0 never gets
        // here and succeeds.
        if (got <= 0)
            return false;
        if (!WriteAll(to, block.get(), static_cast<unsigned>(got)))
            return false;
        // A read may bring less than was wanted; the loop goes on with the rest. It never brings
        // more, so the subtraction cannot wrap.
        left -= static_cast<uint32_t>(got);
    }
    return true;
}

bool SyncPath(const char* path, bool folder)
{
    const int fd = open(path, (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // EINVAL comes from objects that do not support fsync at all, which is not counted as a
    // failure.
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return synced;
}

}  // namespace

CString ABUHeaderFileName(const tagABUFileHeader& header)
{
    // The limit is 255, so a field of 256 letters without a zero gives the first 255 and nothing
    // behind the field is read.
    return CString(header.fileName, static_cast<int>(strnlen(header.fileName, sizeof header.fileName - 1)));
}

BOOL IsPlainABUFileName(const char* name)
{
    if (name == nullptr || *name == '\0')
        return FALSE;
    // RestoreBackup appends this name to the application folder, so any separator could lead out
    // of it. Backslash and colon are refused although Linux allows them in names.
    if (std::strpbrk(name, "\\/:") != nullptr)
        return FALSE;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

BOOL ReadABUHeader(const char* backupPath, tagABUFileHeader& header)
{
    // Cleared first, so a file that cannot be opened leaves zeros rather than the caller's old
    // values.
    std::memset(&header, 0, sizeof header);
    COSPBufferedFile file(0);
    if (!file.OpenRead(backupPath, _SH_DENYNO))
        return FALSE;
    const int got = file.ReadDirect(&header, sizeof header);
    file.Close();
    // 283 bytes fail and 284 pass, even with no content behind them. The size field is not
    // compared with the file here; a shortfall shows only during the copy.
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
        // Only what follows the last dot counts: "two.abu" is taken, "Main.ABU.bak" is not.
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
    // The zeros also fill the name field behind the name and stay as the times when these cannot
    // be read.
    std::memset(&header, 0, sizeof header);
    struct stat info {};
    // stat follows links, so a link to a regular file is described by that file's size; folders
    // and devices are refused.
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
    // At most 255 bytes are copied, which leaves the last zero in place as terminator.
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
        // With a version only the numbers decide; time and content are not compared. Without one,
        // the modification time stands in for it.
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
    // Only the last extension goes, so "Main.exe" and "Main.dll" both want Main.ABU and the second
    // becomes Main_2.ABU. The header's full name keeps them apart.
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
    // TRUE here means that a copy exists, not that one was written; RestoreBackup relies on just
    // that.
    if (HasEqualBackup(backupsFolder, header))
        return TRUE;
    const CString backupPath = MakeBackupPath(filePath, backupsFolder);
    if (!OSPFolderExists(backupsFolder) && !OSPCreateFolderPath(backupsFolder))
        return FALSE;
    // Opened before the backup is created, so a source that cannot be opened leaves no empty
    // backup behind.
    ShareHandle source(filePath, _O_BINARY | _O_RDONLY, _SH_DENYWR);
    if (!source.IsOpen())
        return FALSE;
    ShareHandle backup(backupPath, _O_BINARY | _O_WRONLY | _O_CREAT | _O_TRUNC, _SH_DENYWR);
    if (!backup.IsOpen())
        return FALSE;
    bool written =
        WriteAll(backup.Fd(), &header, sizeof header) && CopyContent(source.Fd(), backup.Fd(), header.size);
    // A failed close can mean lost data: that is a failed backup too.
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
    // True also for a link that leads to a regular file: the content behind it is saved and its
    // permissions are used. A dangling link exists but has nothing to save.
    const bool regularTarget = targetExists && stat(target, &followed) == 0 && S_ISREG(followed.st_mode);
    // This copy stays in the folder even when a later step of the restore fails.
    if (regularTarget && !BackupFile(target, FolderOf(CString(backupPath))))
        return FALSE;

    ShareHandle backup(backupPath, _O_BINARY | _O_RDONLY, _SH_DENYWR);
    if (!backup.IsOpen())
        return FALSE;
    tagABUFileHeader again;
    // The handle now denies writing, so an equal header means that the name and size checked above
    // belong to this content. The read also moves the position to byte 284, where CopyContent
    // starts.
    if (!ReadAll(backup.Fd(), &again, sizeof again) || std::memcmp(&again, &header, sizeof header) != 0)
        return FALSE;
    // A new file is executable when the content is a program: its first bytes
    // are read here, before the copy, rather than from the copy afterwards.
    unsigned char magic[4] = {};
    // pread takes its own offset and leaves the handle's position alone. The size test makes sure
    // that the four bytes belong to the content.
    const bool program = pread(backup.Fd(), magic, sizeof magic, sizeof header) == sizeof magic &&
                         header.size >= sizeof magic && std::memcmp(magic, "\x7F" "ELF", 4) == 0;

    // A short name of its own: the target's name may already be as long as a name can be.
    std::string temporary = std::string(applicationFolder) + "/.verback-XXXXXX";
    // Created in the application folder itself, because rename works only within one file system.
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    close(fd);
    bool copied = false;
    {
        ShareHandle output(temporary.c_str(), _O_BINARY | _O_WRONLY | _O_CREAT | _O_TRUNC, _SH_DENYWR);
        // The content is on the disk before the file takes the target's place.
        copied = output.IsOpen() && CopyContent(backup.Fd(), output.Fd(), header.size) &&
                 (fsync(output.Fd()) == 0 || errno == EINVAL);
        copied = output.Close() && copied;
    }
    backup.Close();

    // Needed in every case, as mkstemp creates the file for its owner alone.
    const mode_t mode = regularTarget ? (followed.st_mode & 07777) : (program ? 0755 : 0644);
    copied = copied && chmod(temporary.c_str(), mode) == 0;
    // Set after the last write, which would change the modification time again.
    if (copied && header.modificationTime != 0)
        copied = SetFileTimes(temporary.c_str(), header.creationTime, header.modificationTime,
                              header.modificationTime) != FALSE;
    if (copied)
        copied = rename(temporary.c_str(), target) == 0;
    if (!copied) {
        unlink(temporary.c_str());
        return FALSE;
    }
    // The new file is already in place, so a failure here does not alter the result.
    SyncPath(applicationFolder, true);
    return TRUE;
}
