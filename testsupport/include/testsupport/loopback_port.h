// A free port on 127.0.0.1 for a peer that must be told its port before it
// listens. Only the C library and the standard library: the fuzz targets'
// loopback peers take their ports here too, without the rest of the test
// helpers.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>

namespace qm::test {

// The ports handed out lately by any test process of the machine: one slot
// of the time it was handed out (the system-wide monotonic clock, in
// milliseconds) for each port of the range, in a file every process locks
// while it picks. Tests run many at once, each in a process of its own, and a
// port that one of them picked but does not listen on yet looks free to the
// others; without the slots two of them pick the same port now and then and
// one cannot listen. A process that cannot open the file picks without it.
class RecentLoopbackPorts {
public:
    static constexpr int kFirst = 20000;
    static constexpr int kCount = 12000;
    // Long enough for a test to start its peer and be done with the port.
    static constexpr std::int64_t kHeldMs = 120000;

    RecentLoopbackPorts()
    {
        m_fd = ::open("/tmp/qm-test-loopback-ports", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (m_fd < 0)
            return;
        // The second local user of the tests picks through the same file.
        struct stat status {};
        if (::fstat(m_fd, &status) == 0 && status.st_uid == ::geteuid())
            ::fchmod(m_fd, 0666);
        if (::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RecentLoopbackPorts()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // the lock goes with it
    }
    RecentLoopbackPorts(const RecentLoopbackPorts&) = delete;
    RecentLoopbackPorts& operator=(const RecentLoopbackPorts&) = delete;

    // Whether another pick took the port within the time it is held.
    bool Held(int port, std::int64_t nowMs) const
    {
        std::int64_t at = 0;
        if (m_fd < 0 || ::pread(m_fd, &at, sizeof at, Offset(port)) != static_cast<ssize_t>(sizeof at))
            return false;
        return at > 0 && nowMs >= at && nowMs - at < kHeldMs;
    }
    void Take(int port, std::int64_t nowMs) const
    {
        if (m_fd >= 0 && ::pwrite(m_fd, &nowMs, sizeof nowMs, Offset(port)) != static_cast<ssize_t>(sizeof nowMs))
            return;  // picked all the same, only not remembered
    }

private:
    static off_t Offset(int port) { return static_cast<off_t>(port - kFirst) * static_cast<off_t>(sizeof(std::int64_t)); }
    int m_fd = -1;
};

// A port on 127.0.0.1 that was free a moment ago (bound, released) and that
// no test process of the machine picked lately; peers that cannot pick their
// own port take one, and retry on a clash. It lies below the system's range
// of ephemeral ports: a port the system hands out is soon the local port of
// some other process's connection (tests run many at once), and the peer that
// binds it a moment later then cannot listen.
inline int FreeLoopbackPort()
{
    static std::mt19937 pick(static_cast<std::uint32_t>(::getpid()) ^
                             static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    const RecentLoopbackPorts recent;
    const std::int64_t nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const int candidate =
            RecentLoopbackPorts::kFirst + static_cast<int>(pick() % static_cast<std::uint32_t>(RecentLoopbackPorts::kCount));
        if (recent.Held(candidate, nowMs))
            continue;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(candidate));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) {
            recent.Take(candidate, nowMs);
            return candidate;
        }
    }
    throw std::runtime_error("no free loopback port");
}

}  // namespace qm::test
