/*
 * Runs a listening socket and takes each connection through one request and reply by way of
 * chained completion callbacks. Start resolves the address, opens the listener and queues the
 * first accept. OnAccept queues the next accept before it wraps the new socket in an Mllp filter
 * and starts a read; OnMessage dispatches the message and writes the reply; Finish closes the
 * connection. The callbacks find the server through the accepted socket's listener link, whose
 * reference keeps the server alive after Stop until that connection closes.
 */
#include "Server.h"

#include <netdb.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Hl7Dispatcher.h"
#include "Mllp.h"
#include "WinSockErrors.h"

namespace Orvane::Hl7 {

namespace {

constexpr const char* kIdleTimeoutVariable = "HL7GATE_IDLE_TIMEOUT_MS";

// The whole text must convert, or the default applies: "30000" gives 30 seconds and "0" turns the
// limit off, but "30s" stops at the 's' and falls back to 300000 ms.
uint32_t IdleTimeoutSetting() {
    const char* text = std::getenv(kIdleTimeoutVariable);
    if (text == nullptr || *text == '\0') return Server::kDefaultIdleTimeoutMs;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > UINT32_MAX) return Server::kDefaultIdleTimeoutMs;
    return static_cast<uint32_t>(value);
}

std::string AddressText(const Net::AddressRecord& record) {
    if (record.length == 0) return {};
    const asio::ip::tcp::endpoint endpoint = record.Endpoint();
    const std::string port = std::to_string(endpoint.port());
    // The brackets keep the port apart from the address's own colons: ::1 with port 2575 becomes
    // "[::1]:2575".
    if (endpoint.address().is_v6()) return "[" + endpoint.address().to_string() + "]:" + port;
    return endpoint.address().to_string() + ":" + port;
}

}  // namespace

// Null or empty text means the wildcard address of the family. Otherwise the first getaddrinfo
// result is taken. An IPv4 literal asked for as AF_INET6 does not resolve, and the empty record
// makes BindAndListen fail later with kWsaFault.
Net::AddressRecord ResolveAddress(const char* text, int family, uint16_t port) {
    if (text == nullptr || *text == '\0') {
        const asio::ip::address any = family == AF_INET6 ? asio::ip::address(asio::ip::address_v6::any())
                                                         : asio::ip::address(asio::ip::address_v4::any());
        return Net::AddressRecord::From(asio::ip::tcp::endpoint(any, port));
    }
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* results = nullptr;
    Net::AddressRecord record;
    const std::string portText = std::to_string(port);
    if (::getaddrinfo(text, portText.c_str(), &hints, &results) == 0 && results != nullptr) {
        if (results->ai_addrlen <= sizeof(record.address)) {
            record.length = results->ai_addrlen;
            std::memcpy(record.address, results->ai_addr, results->ai_addrlen);
        }
        ::freeaddrinfo(results);
    }
    return record;
}

// The handle is the address of the Hl7Server base, so the void pointer must go back to that exact
// type before the downcast to Server can adjust it.
Server* Server::FromHandle(Hl7GateHandle handle) {
    return static_cast<Server*>(static_cast<Hl7Server*>(handle));
}

// The handle is written only on success. The creation reference then belongs to the handle, and
// Stop releases it.
uint32_t Server::Start(const Hl7GateConfig& configuration, Hl7GateHandle* handle) {
    const int family = configuration.ipVersion == 6 ? AF_INET6 : AF_INET;
    Server* server = new Server();
    server->applicationName = configuration.applicationName != nullptr ? configuration.applicationName : "";
    server->facilityName = configuration.facilityName != nullptr ? configuration.facilityName : "";
    server->localAddress = ResolveAddress(configuration.bindAddress, family, configuration.port);
    server->config = std::make_unique<Hl7GateConfig>(configuration);
    server->config->bindAddress = nullptr;
    // A stored context comes with one extra reference on the object; OnAccept follows the same
    // pattern for the filter's userData.
    if (configuration.context != nullptr) {
        server->AddRef();
        server->userData.store(configuration.context);
    }
    server->config->context = nullptr;
    server->SetIdleTimeout(IdleTimeoutSetting());

    if (!server->Listen(family)) {
        // The code is read before Release, which may delete the server. A failure that left no
        // code is still returned as nonzero, because 0 means success to the caller.
        const uint32_t code = static_cast<uint32_t>(server->Error());
        server->Close();
        server->ClearUserData();
        server->Release();
        return code != 0 ? code : static_cast<uint32_t>(Net::kErrorGenFailure);
    }
    *handle = static_cast<Hl7Server*>(server);
    return 0;
}

bool Server::Listen(int family) {
    const Net::AddressRecord address = localAddress;
    if (!Create(address, Role::Listening, family)) return false;
    listeningAddress = AddressText(localAddress);
    if (!BindAndListen(kBacklog)) return false;
    return AcceptAsync(&Server::OnAccept);
}

// The wait is capped at 5 seconds. If it runs out, the pending accept still holds its own
// reference, so Release here does not delete the server under it.
void Server::Stop(Hl7GateHandle handle) {
    Server* server = FromHandle(handle);
    // The pending accept completes on a worker, finds us closed and signals.
    server->Close();
    server->stopEvent.WaitFor(std::chrono::milliseconds(kStopWaitMs));
    server->ClearUserData();
    server->Release();
}

Server* Server::ListenerOf(Io::IoBase* connection) {
    auto* socket = static_cast<Net::Socket*>(connection->Lower());
    return static_cast<Server*>(socket->listener.load());
}

// Also runs for a failed or cancelled accept. The next accept is queued first, so a slow host
// callback or read on this connection does not keep new peers waiting.
void Server::OnAccept(Io::IoBase* object) {
    auto* accepted = static_cast<Net::Socket*>(object);
    Server* server = static_cast<Server*>(accepted->listener.load());

    bool stopping = !server->IsOpen();
    if (!stopping && !server->AcceptAsync(&Server::OnAccept)) {
        // A stop that closed the socket meanwhile is not an accept error.
        stopping = !server->IsOpen();
        if (!stopping) {
            if (Hl7GateErrorCallback onAcceptError = server->config->onAcceptError) onAcceptError(server->Context());
            accepted->Close();
            accepted->Release();
            return;
        }
    }
    // Closing the accepted socket drops its reference on the server, yet the server is still valid
    // for Set: Socket::OnAccepted holds the pending accept's reference until this callback
    // returns.
    if (stopping) {
        accepted->Close();
        accepted->Release();
        server->stopEvent.Set();
        return;
    }

    if (Hl7GateConnectionCallback onConnect = server->config->onConnect) onConnect(server->Context(), accepted);
    // Checked after onConnect, so a failed accept also gives the host a matching onConnect and
    // onDisconnect.
    if (accepted->Error() != 0) {
        Finish(accepted);
        return;
    }
    Mllp* filter = new Mllp(accepted);
    filter->AddRef();
    filter->userData.store(server);
    if (filter->ReadAsync(&Server::OnMessage) != 0) Finish(filter);
}

void Server::OnMessage(Io::IoBase* object) {
    auto* filter = static_cast<Mllp*>(object);
    Server* server = ListenerOf(filter);
    if (filter->Error() != 0) {
        Finish(filter);
        return;
    }
    // The host is handed the socket beneath the filter, as in onConnect and onDisconnect, not the
    // filter itself.
    if (Hl7GateConnectionCallback onReceived = server->config->onMessageReceived)
        onReceived(server->Context(), filter->Lower());

    std::string reply;
    try {
        DispatchSettings settings;
        settings.onAdtA01 = server->config->onAdtA01;
        settings.onAdtA08 = server->config->onAdtA08;
        settings.onOtherMessage = server->config->onOtherMessage;
        settings.applicationName = server->applicationName.c_str();
        settings.facilityName = server->facilityName.c_str();
        settings.context = &server->userData;
        const Io::IoBuffer* unit = filter->InputBuffer();
        reply = Dispatch(reinterpret_cast<const char*>(unit->data), unit->size, settings);
    } catch (...) {
        // An unparseable message (or exhausted memory) ends this connection
        // only: no message callback, no reply.
        Finish(filter);
        return;
    }
    if (!reply.empty()) {
        // This buffer only points into reply, hence borrowed. Mllp::Encode copies the bytes into
        // its own buffer with three framing bytes, so a 200-byte reply goes out as 203.
        Io::IoBuffer text;
        text.data = reinterpret_cast<uint8_t*>(reply.data());
        text.size = text.capacity = static_cast<uint32_t>(reply.size());
        text.borrowed = true;
        if (filter->WriteAsync(text, &Server::OnReplySent) == 0) return;
    }
    Finish(filter);
}

void Server::OnReplySent(Io::IoBase* object) {
    Server* server = ListenerOf(object);
    if (Hl7GateConnectionCallback onReplySent = server->config->onReplySent)
        onReplySent(server->Context(), object->Lower());
    Finish(object);
}

// Takes a bare socket or a filter, since Socket::Lower returns the socket itself. onDisconnect
// must come before Close, because Close clears the listener link and drops the reference that may
// be the last one on the server.
void Server::Finish(Io::IoBase* connection) {
    Io::IoBase* socket = connection->Lower();
    if (Server* server = ListenerOf(connection)) {
        if (Hl7GateConnectionCallback onDisconnect = server->config->onDisconnect)
            onDisconnect(server->Context(), socket);
    }
    connection->Close();
    connection->ClearUserData();
    connection->Release();
}

}  // namespace Orvane::Hl7
