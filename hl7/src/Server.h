// The listener: accepts connections on one address and serves each through
// one exchange (read a framed message, dispatch it, reply, close).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AutoResetEvent.h"
#include "Socket.h"
#include "hl7gate/Hl7Gate.h"

namespace Orvane::Hl7 {

// The part of the listener the host's handle points to.
struct Hl7Server {
    AutoResetEvent stopEvent;  // a stop's cancelled accept has completed
    std::unique_ptr<Hl7GateConfig> config;  // bindAddress and context cleared
    std::string applicationName;
    std::string facilityName;
    std::string listeningAddress;  // "address:port", IPv6 in brackets
};

class Server : public Hl7Server, public Net::Socket {
public:
    // Idle peers are dropped after this long unless HL7GATE_IDLE_TIMEOUT_MS says otherwise.
    static constexpr uint32_t kDefaultIdleTimeoutMs = 5 * 60 * 1000;
    static constexpr int kBacklog = 100;
    static constexpr int kStopWaitMs = 5000;

    // 0 and the handle, or the failing call's error code.
    static uint32_t Start(const Hl7GateConfig& config, Hl7GateHandle* handle);
    static void Stop(Hl7GateHandle handle);
    static Server* FromHandle(Hl7GateHandle handle);

    void* Context() { return userData.load(); }

private:
    Server() = default;
    ~Server() override = default;

    bool Listen(int family);

    static void OnAccept(Io::IoBase* object);
    static void OnMessage(Io::IoBase* object);
    static void OnReplySent(Io::IoBase* object);
    static void Finish(Io::IoBase* connection);
    static Server* ListenerOf(Io::IoBase* connection);
};

// Resolves host text and port for one family; an empty record when it does not resolve.
Net::AddressRecord ResolveAddress(const char* text, int family, uint16_t port);

}  // namespace Orvane::Hl7
