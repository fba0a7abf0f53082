#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "kocore/error.h"
#include "platform/known_folders.h"
#include "uid.h"

namespace Vu {
namespace {

std::mutex g_issueLock;
int64_t g_lastIssued = 0;  // this process's own floor, should the guard file be lost

// Holds an open-file-description lock on the whole guard file, falling back to
// a process lock where the kernel has no such locks (threads are serialised
// by g_issueLock either way).
class GuardFile {
public:
    explicit GuardFile(const std::string& path)
    {
        m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return;
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        int status;
        while ((status = fcntl(m_fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
        }
        if (status != 0 && errno == EINVAL) {
            lock = {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            while ((status = fcntl(m_fd, F_SETLKW, &lock)) != 0 && errno == EINTR) {
            }
        }
        if (status != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~GuardFile()
    {
        if (m_fd >= 0)
            close(m_fd);  // closing drops the lock
    }
    bool IsOpen() const noexcept { return m_fd >= 0; }

    int64_t ReadLast() const
    {
        uint8_t bytes[8] = {};
        if (pread(m_fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
            return 0;
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = value << 8 | bytes[i];
        // A value no clock can reach is damage, not an issued time.
        if (value > Vu::kMaxDateTimeTicks / Ko::DateTime::TicksPerMillisecond)
            return 0;
        return static_cast<int64_t>(value);
    }
    bool WriteLast(int64_t value) const
    {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
        return pwrite(m_fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof bytes);
    }

private:
    int m_fd = -1;
};

void ClockRecordCause(const std::string& text)
{
    SetErrorFromException(std::make_exception_ptr(std::runtime_error(text)));
}

}  // namespace

std::string UidClock::GuardPath()
{
    return qm::platform::DataRoot() + "/DicomUidClock.DAT";
}

int64_t UidClock::Issue(int64_t now)
{
    std::lock_guard<std::mutex> hold(g_issueLock);
    const std::string path = GuardPath();
    qm::platform::CreateFolderPath(qm::platform::DataRoot());
    GuardFile guard(path);
    int64_t last = g_lastIssued;
    if (guard.IsOpen())
        last = std::max(last, guard.ReadLast());
    const int64_t issued = now > last ? now : last + 1;
    if (!guard.IsOpen() || !guard.WriteLast(issued))
        ClockRecordCause("The UID clock guard \"" + path +
                    "\" cannot be used; UIDs are kept apart within this process only");
    g_lastIssued = issued;
    return issued;
}

}  // namespace Vu
