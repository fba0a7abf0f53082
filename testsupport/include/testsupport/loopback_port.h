// A free port on 127.0.0.1 for a peer that must be told its port before it
// listens. Only the C library and the standard library: the fuzz targets'
// loopback peers take their ports here too, without the rest of the test
// helpers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <random>
#include <stdexcept>

namespace qm::test {

// A port on 127.0.0.1 that was free a moment ago (bound, released); peers
// that cannot pick their own port take one, and retry on a clash. It lies
// below the system's range of ephemeral ports: a port the system hands out
// is soon the local port of some other process's connection (tests run many
// at once), and the peer that binds it a moment later then cannot listen.
inline int FreeLoopbackPort()
{
    static std::mt19937 pick(static_cast<std::uint32_t>(::getpid()) ^
                             static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static std::mutex guard;
    const std::lock_guard<std::mutex> lock(guard);
    for (int attempt = 0; attempt < 500; ++attempt) {
        const int candidate = 20000 + static_cast<int>(pick() % 12000);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(candidate));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free)
            return candidate;
    }
    throw std::runtime_error("no free loopback port");
}

}  // namespace qm::test
