/*
 * Exercises the C run-time style file calls (_sopen, _read, _write, _lseek and their kin) on real
 * files, checking results, errno and the Windows last error together. Most tests go through a
 * fixture that writes and reads the file with plain streams, so the layer's own translation cannot
 * hide what is on disk. Share modes are tried within one process, between threads and across a
 * fork. The last part starts this same program again with an environment variable set, and a
 * static object's destructor in that child then saves files while statics are being destroyed.
 */
#include "platform/crt_file.h"

#include "platform/byte_range_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/win_error.h"

namespace crt_file_test {

namespace fs = std::filesystem;

class CrtFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the real
        // folder name is read from that string afterwards.
        std::string pattern = (fs::temp_directory_path() / "qm-crtfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_path = (m_folder / "data.bin").string();
    }

    void TearDown() override { fs::remove_all(m_folder); }

    // The temporary stream is closed at the end of the statement, so the bytes can be read through
    // another handle on the next line. Opening it this way also replaces earlier content.
    void WriteRaw(const std::string& bytes) { std::ofstream(m_path, std::ios::binary) << bytes; }

    // Gives the bytes as stored, carriage returns included, whatever mode the file was written in.
    std::string ReadRaw() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
    std::string m_path;
};

TEST_F(CrtFileTest, BinaryWriteSeekReadTellAndEof)
{
    int h = _sopen(m_path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    EXPECT_EQ(_write(h, "hello\nworld", 11), 11);
    EXPECT_EQ(_tell(h), 11);
    // End of file is judged by position against size: 11 of 11 bytes here, although no read has
    // been tried yet.
    EXPECT_EQ(_eof(h), 1);
    EXPECT_EQ(_lseek(h, 6, SEEK_SET), 6);
    EXPECT_EQ(_eof(h), 0);
    char buffer[16] = {};
    EXPECT_EQ(_read(h, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer), "world");
    EXPECT_EQ(_read(h, buffer, sizeof(buffer)), 0);
    // Five back from the end of 11 is 6, and one back from there is 5.
    EXPECT_EQ(_lseek(h, -5, SEEK_END), 6);
    EXPECT_EQ(_lseek(h, -1, SEEK_CUR), 5);
    EXPECT_EQ(_lseeki64(h, 0, SEEK_END), 11);
    EXPECT_EQ(_commit(h), 0);
    // The position stands at 11 when the file is cut to 5 bytes; the cut keeps "hello" and does
    // not depend on the position.
    EXPECT_EQ(_chsize(h, 5), 0);
    EXPECT_EQ(_close(h), 0);
    EXPECT_EQ(ReadRaw(), "hello");
}

TEST_F(CrtFileTest, AppendWritesAtTheEnd)
{
    WriteRaw("abc");
    int h = _sopen(m_path.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    // Append mode puts the data at the end whatever the position is. If the seek counted, the file
    // would hold "dec" instead of "abcde".
    _lseek(h, 0, SEEK_SET);
    EXPECT_EQ(_write(h, "de", 2), 2);
    EXPECT_EQ(_close(h), 0);
    EXPECT_EQ(ReadRaw(), "abcde");
}

// The data flush takes what was written and the size it grew to, as
// _commit does; an unknown handle fails as every call on one does.
TEST_F(CrtFileTest, CommitFileDataFlushesAWrittenFileAndRefusesABadHandle)
{
    const int h = _sopen(m_path.c_str(), _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    ASSERT_EQ(_write(h, "grown", 5), 5);
    EXPECT_EQ(qm::platform::CommitFileData(h), 0);
    EXPECT_EQ(ReadRaw(), "grown");
    EXPECT_EQ(_close(h), 0);
    errno = 0;
    EXPECT_EQ(qm::platform::CommitFileData(h), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The write through to the disk puts its pieces one after the other at the
// offset, empty ones included, without moving the handle's position; the
// size is the file's as written. An unknown handle fails as every call on
// one does.
TEST_F(CrtFileTest, WriteFileDataThroughPutsItsPiecesAtTheOffsetAndTheSizeFollows)
{
    WriteRaw("0123456789");
    const int h = _sopen(m_path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    EXPECT_EQ(qm::platform::SizeOfOpenFile(h), 10);
    ASSERT_EQ(_lseek(h, 2, SEEK_SET), 2);
    char ab[] = "ab";
    char nothing[] = "";
    char cde[] = "cde";
    struct iovec pieces[] = {{ab, 2}, {nothing, 0}, {cde, 3}};
    // From offset 3, "ab" fills bytes 3 and 4 and "cde" bytes 5 to 7, so 012 and 89 remain around
    // them.
    EXPECT_EQ(qm::platform::WriteFileDataThrough(h, 3, pieces, 3), 0);
    EXPECT_EQ(_tell(h), 2);
    EXPECT_EQ(ReadRaw(), "012abcde89");
    // Past the end: the file grows to the last piece's end.
    EXPECT_EQ(qm::platform::WriteFileDataThrough(h, 12, pieces, 1), 0);
    // Two bytes at offset 12 end at 14; the old size was 10, so bytes 10 and 11 are a gap that
    // reads as zeros.
    EXPECT_EQ(qm::platform::SizeOfOpenFile(h), 14);
    // The length is given because a string built from the literal alone would stop at the first
    // zero byte.
    EXPECT_EQ(ReadRaw(), std::string("012abcde89\0\0ab", 14));
    // No pieces is a success, and the array may then be null.
    EXPECT_EQ(qm::platform::WriteFileDataThrough(h, 0, nullptr, 0), 0);
    EXPECT_EQ(_close(h), 0);
    errno = 0;
    EXPECT_EQ(qm::platform::WriteFileDataThrough(h, 0, pieces, 1), -1);
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_EQ(qm::platform::SizeOfOpenFile(h), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(CrtFileTest, FailuresSetErrnoAndLastError)
{
    struct Case {
        const char* what;
        int flags;
        int expectedErrno;
        DWORD expectedLastError;
    };
    WriteRaw("x");
    // Opening a folder for reading succeeds under POSIX, so the layer has to refuse "." itself to
    // give EACCES. The last row asks for two access modes at once, which is invalid whatever the
    // file.
    const Case cases[] = {
        {"missing", _O_RDONLY | _O_BINARY, ENOENT, ERROR_FILE_NOT_FOUND},
        {"data.bin", _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, EEXIST, ERROR_FILE_EXISTS},
        {".", _O_RDONLY | _O_BINARY, EACCES, ERROR_ACCESS_DENIED},
        {"data.bin", _O_WRONLY | _O_RDWR, EINVAL, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both error values are reset for each case, so one left by the case before cannot satisfy
        // the checks.
        SetLastError(ERROR_SUCCESS);
        errno = 0;
        EXPECT_EQ(_sopen((m_folder / c.what).c_str(), c.flags, _SH_DENYNO), -1);
        EXPECT_EQ(errno, c.expectedErrno);
        EXPECT_EQ(GetLastError(), c.expectedLastError);
    }

    EXPECT_EQ(_sopen(m_path.c_str(), _O_RDONLY, 0x99), -1);
    EXPECT_EQ(errno, EINVAL);

    char byte;
    EXPECT_EQ(_read(12345, &byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(_close(12345), -1);

    int h = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    // A read-only handle fails differently by call: writing gives EBADF, changing the size gives
    // EACCES.
    EXPECT_EQ(_write(h, "y", 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(_chsize(h, 0), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(_close(h), 0);
    // A handle number that has been closed is unknown again, so closing it twice reports failure.
    EXPECT_EQ(_close(h), -1);
}

// Two opens of one file in order, and whether the second may succeed while the first is still
// open.
struct ShareCase {
    int firstAccess;
    int firstShare;
    int secondAccess;
    int secondShare;
    bool secondAllowed;
};

class CrtShareTest : public CrtFileTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(CrtShareTest, SecondOpenHonoursTheFirst)
{
    const ShareCase& c = GetParam();
    WriteRaw("data");
    int first = _sopen(m_path.c_str(), c.firstAccess | _O_BINARY, c.firstShare);
    ASSERT_GE(first, 0);
    SetLastError(ERROR_SUCCESS);
    int second = _sopen(m_path.c_str(), c.secondAccess | _O_BINARY, c.secondShare);
    if (c.secondAllowed) {
        EXPECT_GE(second, 0);
        _close(second);
    } else {
        EXPECT_EQ(second, -1);
        // A share conflict has the same errno as a permission failure; the last error is what
        // tells them apart.
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    EXPECT_EQ(_close(first), 0);
    // Closing releases the reservation.
    int again = _sopen(m_path.c_str(), c.secondAccess | _O_BINARY, c.secondShare);
    // This must succeed for the refused cases too, since the open that stood in the way is gone.
    EXPECT_GE(again, 0);
    _close(again);
}

// The second open is allowed when the first one's share mode permits its access and its own share
// mode permits the access the first already has. For example, a writer denying nothing followed by
// a reader denying writers fails, because the second would forbid what the first is doing. A
// writer denying writers followed by a reader denying nothing passes both ways.
INSTANTIATE_TEST_SUITE_P(
    Modes, CrtShareTest,
    ::testing::Values(ShareCase{_O_RDONLY, _SH_DENYNO, _O_RDONLY, _SH_DENYNO, true},
                      ShareCase{_O_RDONLY, _SH_DENYNO, _O_RDWR, _SH_DENYNO, true},
                      ShareCase{_O_WRONLY, _SH_DENYNO, _O_WRONLY, _SH_DENYNO, true},
                      ShareCase{_O_RDONLY, _SH_DENYWR, _O_RDONLY, _SH_DENYWR, true},
                      ShareCase{_O_RDONLY, _SH_DENYWR, _O_WRONLY, _SH_DENYNO, false},
                      ShareCase{_O_RDONLY, _SH_DENYWR, _O_RDWR, _SH_DENYNO, false},
                      ShareCase{_O_WRONLY, _SH_DENYNO, _O_RDONLY, _SH_DENYWR, false},
                      ShareCase{_O_WRONLY, _SH_DENYWR, _O_RDONLY, _SH_DENYNO, true},
                      ShareCase{_O_WRONLY, _SH_DENYWR, _O_WRONLY, _SH_DENYNO, false},
                      ShareCase{_O_RDONLY, _SH_DENYRD, _O_RDONLY, _SH_DENYNO, false},
                      ShareCase{_O_RDONLY, _SH_DENYRD, _O_WRONLY, _SH_DENYNO, true},
                      ShareCase{_O_RDONLY, _SH_DENYNO, _O_WRONLY, _SH_DENYRD, false},
                      ShareCase{_O_RDONLY, _SH_DENYRW, _O_RDONLY, _SH_DENYNO, false},
                      ShareCase{_O_WRONLY, _SH_DENYRW, _O_WRONLY, _SH_DENYNO, false},
                      ShareCase{_O_RDONLY, _SH_DENYNO, _O_RDONLY, _SH_DENYRW, false}));

TEST_F(CrtFileTest, RefusedOpenDoesNotTruncate)
{
    WriteRaw("keep me");
    int first = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR);
    ASSERT_GE(first, 0);
    // The share check has to come before the truncation: an open that emptied the file first would
    // lose its content even though the call is refused.
    EXPECT_EQ(_sopen(m_path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _SH_DENYNO), -1);
    _close(first);
    EXPECT_EQ(ReadRaw(), "keep me");
}

TEST_F(CrtFileTest, ShareConflictSeenFromAnotherProcess)
{
    WriteRaw("data");
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    // Two pipes keep the processes in step without sleeps: the child reports on "ready" once its
    // open has been tried, then blocks on "release" while the parent runs its checks.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child holds the file open for reading, denying writers, until told to stop.
        int h = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR);
        char token = h >= 0 ? 'y' : 'n';
        (void)!write(ready[1], &token, 1);
        (void)!read(release[0], &token, 1);
        // _exit ends the child without running the destructors and exit handlers it inherited from
        // the parent.
        _exit(h >= 0 && _close(h) == 0 ? 0 : 1);
    }
    char token = 0;
    ASSERT_EQ(read(ready[0], &token, 1), 1);
    ASSERT_EQ(token, 'y');

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(_sopen(m_path.c_str(), _O_WRONLY | _O_BINARY, _SH_DENYNO), -1);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // A reader that denies nothing is compatible with the child, which reads and denies writers.
    int reader = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(reader, 0);
    _close(reader);

    ASSERT_EQ(write(release[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The child has been waited for, so its reservation must be gone and a writer is admitted.
    int writer = _sopen(m_path.c_str(), _O_WRONLY | _O_BINARY, _SH_DENYNO);
    EXPECT_GE(writer, 0);
    _close(writer);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

TEST_F(CrtFileTest, RacingExclusiveOpensNeverBothSucceed)
{
    WriteRaw("data");
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> opened{0};
        std::atomic<bool> go{false};
        int handles[2] = {-1, -1};
        // Both threads spin until the flag is set, which brings their opens as close together as
        // possible. Each writes its own slot, and the slots are read after the joins, so they need
        // no lock.
        auto opener = [&](int slot) {
            while (!go.load()) {
            }
            handles[slot] = _sopen(m_path.c_str(), _O_RDWR | _O_BINARY, _SH_DENYRW);
            if (handles[slot] >= 0)
                opened.fetch_add(1);
        };
        std::thread a(opener, 0);
        std::thread b(opener, 1);
        go = true;
        a.join();
        b.join();
        // At most one is required, not exactly one: a round in which both opens are refused is
        // accepted.
        ASSERT_LE(opened.load(), 1) << "round " << round;
        for (int h : handles)
            if (h >= 0)
                _close(h);
    }
}

TEST_F(CrtFileTest, TextModeWritesCrLfAndReadsLf)
{
    int h = _sopen(m_path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_TEXT, _SH_DENYNO);
    ASSERT_GE(h, 0);
    // The count is in the caller's bytes: 5 are reported although the three line ends make it 8 on
    // disk.
    EXPECT_EQ(_write(h, "a\nb\n\n", 5), 5);
    EXPECT_EQ(_close(h), 0);
    EXPECT_EQ(ReadRaw(), "a\r\nb\r\n\r\n");

    h = _sopen(m_path.c_str(), _O_RDONLY | _O_TEXT, _SH_DENYNO);
    ASSERT_GE(h, 0);
    char buffer[32] = {};
    EXPECT_EQ(_read(h, buffer, sizeof(buffer)), 5);
    EXPECT_EQ(std::string(buffer), "a\nb\n\n");
    EXPECT_EQ(_close(h), 0);
}

TEST_F(CrtFileTest, TextReadTranslatesAcrossReadBoundaries)
{
    struct Case {
        std::string onDisk;
        unsigned int chunk;
        std::string expected;
    };
    // The chunk sizes make a read end right on a carriage return, when it is not yet known whether
    // a line feed follows. With "ab\r\ncd" and 3, the third byte must come out as a line feed. In
    // "\r\r\nX" the first return stays because another return follows it, and the second joins the
    // line feed. A return at the very end of the file is kept.
    const Case cases[] = {
        {"ab\r\ncd", 3, "ab\ncd"},
        {"ab\r\ncd", 1, "ab\ncd"},
        {"x\ry", 2, "x\ry"},
        {"x\r", 2, "x\r"},
        {"\r\r\nX", 1, "\r\nX"},
        {"\r\r\r\n", 1, "\r\r\n"},
        {"no newline", 4, "no newline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onDisk);
        WriteRaw(c.onDisk);
        int h = _sopen(m_path.c_str(), _O_RDONLY | _O_TEXT, _SH_DENYNO);
        ASSERT_GE(h, 0);
        std::string got;
        char buffer[8];
        int n;
        while ((n = _read(h, buffer, c.chunk)) > 0)
            got.append(buffer, static_cast<size_t>(n));
        // Tells a normal end of file from a read error, which would leave -1 and also stop the
        // loop.
        EXPECT_EQ(n, 0);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(_eof(h), 1);
        _close(h);
    }
}

TEST_F(CrtFileTest, TextReadPositionCountsHeldBackByte)
{
    WriteRaw("\rXY");
    int h = _sopen(m_path.c_str(), _O_RDONLY | _O_TEXT, _SH_DENYNO);
    ASSERT_GE(h, 0);
    char byte = 0;
    // Deciding that this return stands alone takes a look at the X behind it, so one byte is
    // delivered while two have been examined.
    ASSERT_EQ(_read(h, &byte, 1), 1);
    EXPECT_EQ(byte, '\r');
    EXPECT_EQ(_tell(h), 1);
    EXPECT_EQ(_eof(h), 0);
    // A relative seek must start from the caller's position, 1, not from where the look ahead
    // stopped; otherwise the next read would give Y.
    EXPECT_EQ(_lseek(h, 0, SEEK_CUR), 1);
    ASSERT_EQ(_read(h, &byte, 1), 1);
    EXPECT_EQ(byte, 'X');
    _close(h);
}

TEST_F(CrtFileTest, WriteToFullDeviceFails)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // On Linux this device opens normally and fails writes with ENOSPC, so a full disk can be
    // tested without filling one.
    int h = _sopen("/dev/full", _O_WRONLY | _O_BINARY, _SH_DENYNO);
    ASSERT_GE(h, 0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(_write(h, "abc", 3), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    _close(h);
}

TEST_F(CrtFileTest, FileWithoutWritePermissionStillHonoursShareModes)
{
    WriteRaw("data");
    // The owner can no longer open the file for writing, so share modes have to work from a
    // descriptor that is open for reading. The folder stays writable, which is what deleting the
    // file in TearDown needs.
    fs::permissions(m_path, fs::perms::owner_read);
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    int first = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW);
    ASSERT_GE(first, 0);
    EXPECT_EQ(_sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYNO), -1);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    _close(first);
    int second = _sopen(m_path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYWR);
    EXPECT_GE(second, 0);
    _close(second);
}

// A static object whose destructor saves a file, as a plug-in's application
// object saves its settings when the plug-in is unloaded or the program
// ends. It is constructed before the file layer's own statics (this file is
// linked first), so it is destroyed after them.
struct SavedAtExit {
    // Runs at the end of any process that contains this object, and does nothing unless the
    // variable is set. Each failing step leaves with its own exit code, 3 to 9, so the parent's
    // check shows which one broke.
    ~SavedAtExit()
    {
        const char* path = std::getenv("QM_CRT_SAVE_AT_EXIT");
        if (!path)
            return;
        // Several files open at once, as a save through a temporary file
        // and a backup has them.
        std::vector<int> others;
        // Each file is closed with its one-byte lock still held, so closing has to cope with lock
        // records this late as well.
        for (int i = 0; i < 32; ++i) {
            const std::string other = std::string(path) + ".other" + std::to_string(i);
            others.push_back(_sopen(other.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE));
            if (others.back() < 0 || !LockFile(others.back(), 0, 0, 1, 0))
                _exit(6);
        }
        for (const int other : others)
            if (_close(other) != 0)
                _exit(7);
        const int handle = _sopen(path, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _SH_DENYRW, _S_IREAD | _S_IWRITE);
        if (handle < 0)
            _exit(3);
        // Settings files are locked while they are written.
        if (!LockFile(handle, 0, 0, 5, 0))
            _exit(8);
        if (_write(handle, "saved", 5) != 5)
            _exit(4);
        if (!UnlockFile(handle, 0, 0, 5, 0))
            _exit(9);
        // Ends the process at once, so the result of the save becomes the exit code the parent
        // reads.
        _exit(_close(handle) == 0 ? 0 : 5);
    }
} savedAtExit;

// The other process: opens and closes a few files so the file layer's table
// is in use, then lets the program end normally.
TEST(CrtFileAtExitChild, DISABLED_Role)
{
    // Without the variable, as when disabled tests are run by hand, there is nothing to do.
    const char* path = std::getenv("QM_CRT_SAVE_AT_EXIT");
    if (!path)
        GTEST_SKIP();
    for (int i = 0; i < 64; ++i) {
        const std::string scratch = std::string(path) + ".scratch" + std::to_string(i);
        const int handle = _sopen(scratch.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
        ASSERT_GE(handle, 0);
        // The odd-numbered half, 32 handles, is left open on purpose, so the table still has
        // entries when the statics are destroyed.
        if (i % 2 == 0)
            _close(handle);
    }
}

TEST(CrtFileAtExit, AFileSavedWhileTheProgramsStaticsAreDestroyedIsWritten)
{
    // The process number in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("qm-crt-exit-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path path = folder / "settings.ini";
    SetEnvironmentVariable("QM_CRT_SAVE_AT_EXIT", path.c_str());
    // Freed memory filled with a pattern, so that a table already destroyed
    // is not found intact by luck.
    SetEnvironmentVariable("MALLOC_PERTURB_", "165");
    qm::platform::ChildProcess child;
    // /proc/self/exe is this test program; the filter picks the role above, which runs just
    // because disabled tests are asked for.
    const DWORD started =
        child.Start({"/proc/self/exe", "--gtest_filter=CrtFileAtExitChild.DISABLED_Role", "--gtest_also_run_disabled_tests"});
    // Cleared once the child has its copy; otherwise this process would also save files when its
    // own statics are destroyed.
    SetEnvironmentVariable("QM_CRT_SAVE_AT_EXIT", nullptr);
    SetEnvironmentVariable("MALLOC_PERTURB_", nullptr);
    ASSERT_EQ(started, static_cast<DWORD>(ERROR_SUCCESS));
    DWORD code = 0xFFFF;
    // The child must have ended before its exit code and the saved file mean anything.
    ASSERT_EQ(child.Wait(60000), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_TRUE(child.GetExitCode(code));
    EXPECT_EQ(code, 0u);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "saved");
    std::error_code ignored;
    // With an error code argument a failed clean-up does not throw, so it cannot turn a passed
    // test into a failure.
    fs::remove_all(folder, ignored);
}

}  // namespace crt_file_test
