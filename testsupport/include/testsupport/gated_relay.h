// A TCP relay on 127.0.0.1 that holds every connection it accepts until it is
// opened, then passes the bytes both ways to a target port. Put between a
// server's sub-operation association and our listener, it keeps a C-MOVE
// running for as long as a test needs, so that whatever else calls the
// listener meanwhile does so during the move and not by luck of timing.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::test {

class GatedRelay {
public:
    explicit GatedRelay(int target) : m_target(target)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_listener, 8) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] { Accept(); });
    }
    ~GatedRelay()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_acceptor.joinable())
            m_acceptor.join();
        for (std::thread& relay : m_relays)
            relay.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    GatedRelay(const GatedRelay&) = delete;
    GatedRelay& operator=(const GatedRelay&) = delete;

    // 0 when it could not listen.
    int Port() const { return m_port; }
    // Waits until a connection has arrived (and is being held).
    bool WaitForCaller(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, limit, [this] { return m_callers > 0; });
    }
    // Lets every held connection through, and those still to come.
    void Open()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_open = true;
        }
        m_changed.notify_all();
    }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    void Accept()
    {
        for (;;) {
            const int caller = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller < 0)
                return;
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_stopping) {
                ::close(caller);
                return;
            }
            ++m_callers;
            m_relays.emplace_back([this, caller] { Relay(caller); });
            m_changed.notify_all();
        }
    }

    void Relay(int caller)
    {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [this] { return m_open || m_stopping; });
            if (m_stopping) {
                ::close(caller);
                return;
            }
        }
        const int target = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in address = Loopback(m_target);
        if (target < 0 || ::connect(target, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            ::close(caller);
            if (target >= 0)
                ::close(target);
            return;
        }
        // Each direction ends at its end of file, passed on as a half close;
        // the relay ends when both have, or when the test is done with it.
        pollfd ends[2] = {{caller, POLLIN, 0}, {target, POLLIN, 0}};
        bool open[2] = {true, true};
        char buffer[16384];
        while ((open[0] || open[1]) && !m_stopping) {
            if (::poll(ends, 2, 200) < 0)
                break;
            for (int side = 0; side < 2; ++side) {
                if (!open[side] || !(ends[side].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t got = ::read(ends[side].fd, buffer, sizeof(buffer));
                const int other = ends[1 - side].fd;
                bool written = got > 0;
                for (ssize_t done = 0; written && done < got;) {
                    const ssize_t put = ::send(other, buffer + done, static_cast<size_t>(got - done), MSG_NOSIGNAL);
                    written = put > 0;
                    done += put > 0 ? put : 0;
                }
                if (!written) {
                    open[side] = false;
                    ends[side].events = 0;
                    ::shutdown(other, SHUT_WR);
                }
            }
        }
        ::close(caller);
        ::close(target);
    }

    int m_target;
    int m_port = 0;
    int m_listener = -1;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_callers = 0;
    bool m_open = false;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptor;
    std::vector<std::thread> m_relays;
};

}  // namespace qm::test
