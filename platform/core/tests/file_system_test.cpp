/*
 * Exercises the Win32-style file calls on a POSIX system, along with the helpers for name
 * patterns, file times and mount tables. The fixture gives a test its own temporary folder, in
 * which Make creates files and Path turns short names into full ones. Outcomes are often checked
 * from outside, through stat or std::filesystem, so that a call is not merely compared with
 * itself. After a failing call GetLastError is read at once, because a later call may replace the
 * code.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win_error.h"

namespace file_system_test {

namespace fs = std::filesystem;

// Each test gets a new, empty folder, so exact listings and entry counts see nothing but what the
// test itself made.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "qm-filesystem-XXXXXX").string();
        // mkdtemp writes the chosen name over the six X in place, which is why the string is not
        // const and is read again afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override
    {
        // With an error code remove_all reports failure without throwing, so an incomplete cleanup
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string Path(const std::string& name) const { return (m_root / name).string(); }
    std::string Make(const std::string& name, const std::string& bytes = "x")
    {
        // The temporary stream is closed at the end of this statement, so the bytes are written
        // before the path is returned. An existing file is overwritten.
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the names in the order the search delivers them, unsorted, so that tests can check
    // that order; attributes[i] belongs to names[i].
    std::vector<std::string> List(const std::string& pattern, std::vector<DWORD>* attributes = nullptr)
    {
        std::vector<std::string> names;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(Path(pattern).c_str(), &data);
        // A search that cannot start and one without a match both give an empty list here; tests
        // that need the error code call FindFirstFile directly.
        if (find == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFile has already filled in the first entry, so it must be taken before
        // FindNextFile overwrites it.
        do {
            names.push_back(data.cFileName);
            if (attributes)
                attributes->push_back(data.dwFileAttributes);
        } while (FindNextFile(find, &data));
        // FindNextFile returns false both at the end and on a failure; only the code tells them
        // apart, and it is read before FindClose can change it.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        return names;
    }

    fs::path m_root;
};

TEST(FindPatternTest, FollowsTheWindowsNameRules)
{
    const struct {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"scan.dcm", "*.dcm", true},
        {"SCAN.DCM", "*.dcm", true},  // without case
        {"scan.dcmx", "*.dcm", false},
        {"a.b.dcm", "*.dcm", true},
        {"x.dcm.bak", "*.dcm", false},
        {"noext", "*.*", true},  // every name
        {"noext", "*", true},
        {"noext", "*.", true},  // names without a dot
        {"has.dot", "*.", false},
        {"report", "report.*", true},  // the dot may meet the end of the name
        {"report.txt", "report.*", true},
        {"reports", "report.*", false},
        {"ab.txt", "a?.txt", true},
        {"a.txt", "a?.txt", true},  // "?" before a dot may match nothing
        {"abc.txt", "a?.txt", false},
        {"a.b", "a?b", false},  // "?" never matches a dot
        {"ab", "a??", true},
        {"IMG0001.DCM", "IMG????.DCM", true},
        {"IMG01.DCM", "IMG????.DCM", true},
        {"IMG00001.DCM", "IMG????.DCM", false},
        {"Log_2024_01.LOG", "Log_*.LOG", true},
        {".", "*", true},
        {"..", "*.*", true},
        {"exact", "EXACT", true},
        {"exact", "exac", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm::platform::MatchesFindPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST_F(FileSystemTest, ListsDotEntriesFirstThenNamesWithoutCase)
{
    Make("b.dcm");
    Make("A.dcm");
    Make("c.txt");
    Make(".hidden");
    fs::create_directory(Path("Sub"));
    std::vector<DWORD> attributes;
    // The order ignores case: by plain byte values "Sub" would come before "b.dcm". The files are
    // created in another order, so a listing in creation order would fail too.
    EXPECT_EQ(List("*", &attributes), (std::vector<std::string>{".", "..", ".hidden", "A.dcm", "b.dcm", "c.txt", "Sub"}));
    EXPECT_TRUE(attributes[0] & FILE_ATTRIBUTE_DIRECTORY);
    // A leading dot makes a name hidden, and regular files also carry the archive flag; the folder
    // below does not.
    EXPECT_EQ(attributes[2], FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(attributes[3], FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(attributes[6], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(List("*.DCM"), (std::vector<std::string>{"A.dcm", "b.dcm"}));
    EXPECT_EQ(List("c.txt"), (std::vector<std::string>{"c.txt"}));
}

TEST_F(FileSystemTest, FindReportsSizesTimesAndErrors)
{
    Make("five", "12345");
    // The first entry is the access time, the second the modification time; they differ so that
    // swapped fields would be noticed.
    const struct timespec times[2] = {{1000, 0}, {1600000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("five").c_str(), times, 0), 0);
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(Path("five").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(qm::platform::UnixSecondsFromFileTime(data.ftLastWriteTime), 1600000000);
    EXPECT_EQ(qm::platform::UnixSecondsFromFileTime(data.ftLastAccessTime), 1000);
    // A pattern without wildcards names one entry, so the search is over after the first.
    EXPECT_FALSE(FindNextFile(find, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    // The handle is spent: closing it again or searching on must fail with an error, so closed
    // handles have to be recognised.
    EXPECT_FALSE(FindClose(find));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFile(find, &data));

    // A folder without a matching name and a folder that does not exist give different codes.
    EXPECT_EQ(FindFirstFile(Path("none.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile(Path("missing/*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(FileSystemTest, LinksAreReparsePointsAndFolderLinksAlsoFolders)
{
    fs::create_directory(Path("target"));
    Make("file");
    fs::create_directory_symlink(Path("target"), Path("dirlink"));
    fs::create_symlink(Path("file"), Path("filelink"));
    fs::create_symlink(Path("gone"), Path("dangling"));
    // A link takes its kind from its target and adds the reparse flag; a dangling link has no
    // target to ask and carries that flag alone.
    EXPECT_EQ(GetFileAttributes(Path("dirlink").c_str()), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributes(Path("filelink").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributes(Path("dangling").c_str()), FILE_ATTRIBUTE_REPARSE_POINT);
    EXPECT_EQ(GetFileAttributes(Path("missing").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // Removing a folder link removes the link, never the folder's contents.
    Make("target/keep");
    EXPECT_TRUE(RemoveDirectory(Path("dirlink").c_str()));
    // symlink_status looks at the link itself; exists on the plain path would follow it to the
    // target folder.
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("dirlink"))));
    EXPECT_TRUE(fs::exists(Path("target/keep")));
    // A link to a file counts as a file: RemoveDirectory refuses it, and DeleteFile removes the
    // link but not its target.
    EXPECT_FALSE(RemoveDirectory(Path("filelink").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(DeleteFile(Path("filelink").c_str()));
    EXPECT_TRUE(fs::exists(Path("file")));
    EXPECT_TRUE(DeleteFile(Path("dangling").c_str()));
}

TEST_F(FileSystemTest, ReadOnlyIsTheOwnersWritePermission)
{
    const std::string file = Make("f");
    // The mode is set explicitly, since that of a new file depends on the umask. Read-only takes
    // all write bits away (0664 to 0444), and clearing it gives back only the owner's (0644), not
    // the group's.
    chmod(file.c_str(), 0664);
    EXPECT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_READONLY));
    struct stat info {};
    stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(GetFileAttributes(file.c_str()), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // POSIX unlink asks for write permission on the folder, not on the file, so this refusal needs
    // a check of the file's own mode.
    EXPECT_FALSE(DeleteFile(file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_TRUE(DeleteFile(file.c_str()));
    EXPECT_FALSE(SetFileAttributes(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(GetFileAttributesEx(m_root.c_str(), &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(GetFileAttributesEx(file.c_str(), &data));
}

TEST_F(FileSystemTest, FoldersAreMadeAndRemovedWithWin32Errors)
{
    EXPECT_TRUE(CreateDirectory(Path("d").c_str()));
    EXPECT_FALSE(CreateDirectory(Path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Only the last folder of a path is created; the missing parent "x" is an error.
    EXPECT_FALSE(CreateDirectory(Path("x/y").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    Make("d/f");
    EXPECT_FALSE(RemoveDirectory(Path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // Using the call for the wrong kind has its own codes: access denied for DeleteFile on a
    // folder, ERROR_DIRECTORY for RemoveDirectory on a file.
    EXPECT_FALSE(DeleteFile(Path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(RemoveDirectory(Path("d/f").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_TRUE(DeleteFile(Path("d/f").c_str()));
    EXPECT_TRUE(RemoveDirectory(Path("d").c_str()));
    EXPECT_FALSE(DeleteFile(Path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, CopyKeepsBytesPermissionsAndTime)
{
    // The length 9 is needed because the first byte is zero; without it the string would end there
    // and be empty.
    const std::string source = Make("src", std::string("\0\1\2binary", 9));
    chmod(source.c_str(), 0750);
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, source.c_str(), times, 0);
    // TRUE as the last argument means failing when the destination exists.
    ASSERT_TRUE(CopyFile(source.c_str(), Path("dst").c_str(), TRUE));
    EXPECT_EQ(Read(Path("dst")), Read(source));
    struct stat info {};
    stat(Path("dst").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1500000000);

    Make("other", "other");
    EXPECT_FALSE(CopyFile(source.c_str(), Path("other").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(Path("other")), "other");
    EXPECT_TRUE(CopyFile(source.c_str(), Path("other").c_str(), FALSE));
    EXPECT_EQ(Read(Path("other")), Read(source));

    // Permission to replace does not extend to a write-protected destination.
    chmod(Path("other").c_str(), 0444);
    EXPECT_FALSE(CopyFile(source.c_str(), Path("other").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(CopyFile(Path("missing").c_str(), Path("new").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFile(source.c_str(), Path("no/such/folder").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // No temporary copies stay behind.
    EXPECT_EQ(List("*.*").size(), 5u);  // ".", "..", dst, other, src
}

TEST_F(FileSystemTest, MoveRefusesAnExistingNameUnlessAskedToReplace)
{
    Make("a", "a");
    Make("b", "b");
    // Without flags an existing destination is refused, and its content must survive the attempt.
    EXPECT_FALSE(MoveFileEx(Path("a").c_str(), Path("b").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read(Path("b")), "b");
    EXPECT_TRUE(MoveFileEx(Path("a").c_str(), Path("b").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Read(Path("b")), "a");
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_TRUE(MoveFile(Path("b").c_str(), Path("c").c_str()));
    EXPECT_FALSE(MoveFile(Path("b").c_str(), Path("d").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileSystemTest, MovesAcrossVolumesOnlyByCopyWhenAllowed)
{
    struct stat here {}, shm {};
    // Different device numbers mean different file systems. On a single one a plain rename would
    // succeed and the test would prove nothing.
    if (stat(m_root.c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second volume at hand";
    std::string pattern = "/dev/shm/qm-move-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string far = pattern + "/moved";
    Make("m", "moving");
    // A rename cannot cross file systems, so the move fails unless the caller allows copying the
    // file and removing the source.
    EXPECT_FALSE(MoveFileEx(Path("m").c_str(), far.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_TRUE(MoveFileEx(Path("m").c_str(), far.c_str(), MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(Read(far), "moving");
    EXPECT_FALSE(fs::exists(Path("m")));
    // This folder lies outside m_root, so TearDown does not reach it.
    fs::remove_all(pattern);
}

TEST(FileTimeTest, ConvertsAroundTheUnixEpoch)
{
    const FILETIME epoch = qm::platform::FileTimeFromUnix(0);
    // FILETIME counts steps of 100 ns from 1601; 1970 is 11644473600 seconds later, times
    // 10,000,000 steps per second.
    EXPECT_EQ((static_cast<uint64_t>(epoch.dwHighDateTime) << 32) | epoch.dwLowDateTime, 116444736000000000ULL);
    // The samples go beyond 32-bit seconds and before 1970. With 999999999 ns added, the way back
    // has to round down: second -1 lies one step before the epoch and must not become 0.
    const int64_t samples[] = {0, 1, 1700000000, 5000000000LL, -1, -86400};
    for (const int64_t seconds : samples)
        EXPECT_EQ(qm::platform::UnixSecondsFromFileTime(qm::platform::FileTimeFromUnix(seconds, 999999999)), seconds);
}

TEST_F(FileSystemTest, VolumeAndFreeSpace)
{
    char name[MAX_PATH] = {};
    char type[64] = {};
    DWORD serial = 0, longest = 0, flags = 0;
    ASSERT_TRUE(GetVolumeInformation(m_root.c_str(), name, sizeof name, &serial, &longest, &flags, type, sizeof type));
    EXPECT_EQ(name[0], '/');
    EXPECT_NE(type[0], '\0');
    EXPECT_GE(longest, 255u);
    DWORD sameSerial = 0;
    Make("f");
    // Outputs the caller does not want may be null. The serial belongs to the volume, so a file
    // and its folder share it.
    ASSERT_TRUE(GetVolumeInformation(Path("f").c_str(), nullptr, 0, &sameSerial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(serial, sameSerial);
    // One byte cannot hold even "/" and its terminator.
    char tiny[1];
    EXPECT_FALSE(GetVolumeInformation(m_root.c_str(), tiny, sizeof tiny, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    uint64_t available = 0, total = 0, free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx(m_root.c_str(), &available, &total, &free));
    EXPECT_GT(total, 0u);
    // What the caller may use can be less than what is free, as file systems may reserve space.
    EXPECT_LE(available, free);
    EXPECT_LE(free, total);
    EXPECT_FALSE(GetDiskFreeSpaceEx(Path("missing").c_str(), &available, nullptr, nullptr));
}

TEST(MountTableTest, FindsTheMountAndTheNetworkFormOfAPath)
{
    // The lines have the form of Linux's /proc/self/mountinfo: the mount point is the fifth field,
    // the type and source follow the lone "-". Spaces are written as \040, and the last line has
    // no such fields and must be skipped.
    const std::string table =
        "22 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
        "30 22 0:40 / /qm-test-mnt/images rw - cifs //pacs/Images rw\n"
        "31 22 0:41 / /qm-test-mnt/nfs\\040share rw - nfs4 store:/export/dicom rw\n"
        "32 30 0:42 / /qm-test-mnt/images/local rw - tmpfs tmpfs rw\n"
        "garbage line\n";
    const auto mounts = qm::platform::ParseMountTable(table);
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[2].mountPoint, "/qm-test-mnt/nfs share");
    EXPECT_EQ(mounts[1].fileSystemType, "cifs");
    EXPECT_EQ(mounts[1].source, "//pacs/Images");

    EXPECT_EQ(qm::platform::FindMount("/qm-test-mnt/images/p1/a.dcm", mounts)->mountPoint, "/qm-test-mnt/images");
    // The path lies below "/", the images mount and the mount nested in it; the longest mount
    // point wins.
    EXPECT_EQ(qm::platform::FindMount("/qm-test-mnt/images/local/x", mounts)->fileSystemType, "tmpfs");
    // Mount points match by whole path components, so "imagesX" is not inside "images".
    EXPECT_EQ(qm::platform::FindMount("/qm-test-mnt/imagesX/x", mounts)->mountPoint, "/");

    // The mount's source takes the place of the mount point: "//pacs/Images" plus the rest
    // "/p1/a.dcm".
    EXPECT_STREQ(qm::platform::NetworkPathOf("/qm-test-mnt/images/p1/a.dcm", mounts), "//pacs/Images/p1/a.dcm");
    EXPECT_STREQ(qm::platform::NetworkPathOf("/qm-test-mnt/images", mounts), "//pacs/Images");
    // An NFS source "host:/path" is rewritten to the "//host/path" form.
    EXPECT_STREQ(qm::platform::NetworkPathOf("/qm-test-mnt/nfs share/s/1.dcm", mounts), "//store/export/dicom/s/1.dcm");
    // The nested tmpfs is local although it sits inside a network share, so there is no network
    // path.
    EXPECT_STREQ(qm::platform::NetworkPathOf("/qm-test-mnt/images/local/x", mounts), "");
    EXPECT_STREQ(qm::platform::NetworkPathOf("/etc/hosts", mounts), "");
    EXPECT_TRUE(qm::platform::IsNetworkFileSystem("smb3"));
    EXPECT_FALSE(qm::platform::IsNetworkFileSystem("ext4"));

    // The real table names a mount for every path.
    EXPECT_TRUE(qm::platform::FindMount("/").has_value());
}

}  // namespace file_system_test
