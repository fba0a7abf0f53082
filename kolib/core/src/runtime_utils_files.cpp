#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/codepage.h"
#include "platform/replace_file.h"
#include "platform/win_error.h"
#include "runtime_utils.h"
#include "time_helpers.h"

namespace Vu {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Get() const noexcept { return m_fd; }

private:
    int m_fd;
};

// Repeated reads until `length` bytes, the end of the file, or a failure;
// returns the count read and the errno of a failed read (0 otherwise).
size_t ReadLoop(int fd, uint8_t* buffer, size_t length, int& failure)
{
    size_t done = 0;
    failure = 0;
    while (done < length) {
        const ssize_t n = read(fd, buffer + done, length - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return done;
}

}  // namespace

Bytes ReadWholeFile(const std::string& path)
{
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        RaiseErrno(errno);
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0)
        RaiseErrno(errno);
    if (S_ISDIR(info.st_mode))
        RaiseWin32(ERROR_ACCESS_DENIED);  // as opening a folder for reading fails
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > kLargestWholeFile)
        RaiseWin32(ERROR_FILE_TOO_LARGE);
    Bytes bytes(static_cast<size_t>(size));
    int failure = 0;
    bytes.resize(ReadLoop(fd.Get(), bytes.data(), bytes.size(), failure));
    // A read that fails partway must not pass for a shorter file.
    if (failure != 0)
        RaiseErrno(failure);
    return bytes;
}

Bytes ReadWholeFile(std::u16string_view path)
{
    return ReadWholeFile(qm::platform::Utf16ToUtf8(path));
}

void WriteWholeFile(const std::string& path, const void* bytes, size_t length)
{
    // A failure keeps the old file; the replacement reaches the disk first.
    if (!qm::platform::ReplaceFileContents(path, bytes, length))
        RaiseErrno(errno);
}

void WriteWholeFile(std::u16string_view path, const void* bytes, size_t length)
{
    WriteWholeFile(qm::platform::Utf16ToUtf8(path), bytes, length);
}

uint32_t ReadFromFile(MappedFile& file, void* buffer, uint32_t length)
{
    int failure = 0;
    const size_t n = ReadLoop(file.file, static_cast<uint8_t*>(buffer), length, failure);
    if (n == 0 && failure != 0)
        RaiseErrno(failure);
    return static_cast<uint32_t>(n);
}

}  // namespace Vu
