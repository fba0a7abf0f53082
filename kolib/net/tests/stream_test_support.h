// Streams in the tests: loopback addresses, callbacks that record what they
// saw, and peers on ports chosen at run time.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>

#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "net_test_helpers.h"
#include "stream.h"

namespace ko_net_test {

inline Vu::SocketAddress Loopback(int port)
{
    Vu::SocketAddress address{};
    address.v4.sin_family = AF_INET;
    address.v4.sin_port = htons(static_cast<uint16_t>(port));
    address.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

inline int PortOf(const Vu::SocketAddress& address) { return ntohs(address.v4.sin_port); }

// Every callback as one line: "sent 65536", "connected", ...
class Recorder : public ko::net::socket_callbacks, public ko::net::ssl_callbacks {
public:
    void on_connecting(ko::net::stream&) override { Add("connecting"); }
    void on_connected(ko::net::stream&) override { Add("connected"); }
    void on_accepting(ko::net::stream&, ko::net::stream&) override { Add("accepting"); }
    void on_accepted(ko::net::stream&, ko::net::stream&, ko::io_buffer& b) override { Add("accepted " + std::to_string(b.size)); }
    void on_receiving(ko::net::stream&, ko::io_buffer&) override { Add("receiving"); }
    void on_received(ko::net::stream&, ko::io_buffer& b) override { Add("received " + std::to_string(b.size)); }
    void on_sending(ko::net::stream&, ko::io_buffer&) override { Add("sending"); }
    void on_sent(ko::net::stream&, ko::io_buffer& b) override { Add("sent " + std::to_string(b.size - b.position)); }
    void on_closing(ko::net::stream&) override { Add("closing"); }
    void on_closed(ko::net::stream&) override { Add("closed"); }
    void on_handshaking(ko::net::stream&, ko::net::ssl_state&) override { Add("handshaking"); }
    void on_handshake_done(ko::net::stream&, ko::net::ssl_state&) override { Add("handshake done"); }
    void on_shutting_down(ko::net::stream&, ko::net::ssl_state&) override { Add("shutting down"); }
    void on_shutdown_done(ko::net::stream&, ko::net::ssl_state&) override { Add("shutdown done"); }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    // The events that start with the prefix.
    std::vector<std::string> Only(const std::string& prefix)
    {
        std::vector<std::string> found;
        for (const std::string& e : Events())
            if (e.rfind(prefix, 0) == 0)
                found.push_back(e);
        return found;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.clear();
    }

private:
    void Add(std::string e)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(e));
    }
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

inline ko::net::stream_ptr NewStream(const std::shared_ptr<Recorder>& recorder)
{
    ko::net::stream_ptr s = ko::net::stream::create();
    s->callbacks = recorder;
    s->tls.callbacks = recorder;
    return s;
}

// The code of the system error a sequence raised, 0 when it succeeded.
template <class Task>
long CodeOf(Task&& work)
{
    try {
        ko::sync_wait(std::forward<Task>(work));
        return 0;
    } catch (const std::system_error& e) {
        return e.code().value();
    }
}

// Everything the receive chain holds, taken out of it.
inline std::string TakeReceived(ko::net::stream& s)
{
    std::string text;
    const ko::chunk_buffer::chunk* chunks = s.receive_chain.chunks();
    for (std::size_t i = 0; i < s.receive_chain.content_chunk_count(); ++i)
        text.append(reinterpret_cast<const char*>(chunks[i].data), chunks[i].size);
    s.receive_chain.erase_front(text.size());
    return text;
}

// Receives until `count` bytes arrived (or the stream fails).
inline std::string ReceiveBytes(const ko::net::stream_ptr& s, std::size_t count)
{
    std::string text;
    while (text.size() < count) {
        ko::sync_wait(ko::net::receive(s));
        text += TakeReceived(*s);
    }
    return text;
}

// A peer listening on a port it was given; started again on another port
// when the first one was taken meanwhile.
inline std::unique_ptr<qm::test::PeerProcess> StartListeningPeer(
    const std::function<std::vector<std::string>(int port)>& command, int& port)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        auto peer = std::make_unique<qm::test::PeerProcess>(command(port));
        if (peer->WaitForPort(port))
            return peer;
    }
    return nullptr;
}

}  // namespace ko_net_test
